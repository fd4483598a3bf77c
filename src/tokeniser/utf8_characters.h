// The UTF-8 characters a modern editor writes for Spectrum characters that
// plain ASCII lacks: the pound sign, the copyright sign and the quadrant
// block graphics. The listing reader takes them in; the lister can write
// them back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct Utf8Character {
  char32_t codePoint;
  uint8_t code;  // the Spectrum character
};

// Blocks: 0x80 + 1 (top right) + 2 (top left) + 4 (bottom right) +
// 8 (bottom left).
constexpr Utf8Character kUtf8Characters[] = {
    {U'\u00A3', 0x60}, {U'\u00A9', 0x7F},
    {U'\u259D', 0x81}, {U'\u2598', 0x82}, {U'\u2580', 0x83}, {U'\u2597', 0x84},
    {U'\u2590', 0x85}, {U'\u259A', 0x86}, {U'\u259C', 0x87}, {U'\u2596', 0x88},
    {U'\u259E', 0x89}, {U'\u258C', 0x8A}, {U'\u259B', 0x8B}, {U'\u2584', 0x8C},
    {U'\u259F', 0x8D}, {U'\u2599', 0x8E}, {U'\u2588', 0x8F},
};
static_assert(sizeof kUtf8Characters / sizeof kUtf8Characters[0] == 17);

// The Spectrum character of the UTF-8 sequence at text, with its length in
// bytes; 0 when the sequence is none of the table's.
inline int MatchUtf8Character(const unsigned char* text, uint8_t& code) {
  char32_t point;
  int length;
  if (text[0] == 0xC2 && (text[1] & 0xC0) == 0x80) {
    point = text[1] & 0x3F;
    point |= 0x80;
    length = 2;
  } else if (text[0] == 0xE2 && (text[1] & 0xC0) == 0x80 && (text[2] & 0xC0) == 0x80) {
    point = 0x2000 | ((text[1] & 0x3F) << 6) | (text[2] & 0x3F);
    length = 3;
  } else {
    return 0;
  }
  for (const Utf8Character& entry : kUtf8Characters) {
    if (entry.codePoint == point) {
      code = entry.code;
      return length;
    }
  }
  return 0;
}

// The UTF-8 form of Spectrum character `code`; "" for a code the table
// does not hold.
inline std::string Utf8CharacterFor(uint8_t code) {
  for (const Utf8Character& entry : kUtf8Characters) {
    if (entry.code != code) continue;
    char32_t point = entry.codePoint;
    std::string text;
    if (point >= 0x800) {
      text += static_cast<char>(0xE0 | (point >> 12));
      text += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
    } else {
      text += static_cast<char>(0xC0 | (point >> 6));
    }
    text += static_cast<char>(0x80 | (point & 0x3F));
    return text;
  }
  return "";
}
