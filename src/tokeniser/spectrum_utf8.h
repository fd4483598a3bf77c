// The UTF-8 characters a modern editor writes for Spectrum characters that
// plain ASCII lacks: the pound sign, the copyright sign and the quadrant
// block graphics. The listing reader takes them in; the lister can write
// them back.
#pragma once

#include <cstddef>
#include <cstdint>

struct SpectrumUtf8 {
  char32_t codePoint;
  uint8_t code;  // the Spectrum character
};

// Blocks: 0x80 + 1 (top right) + 2 (top left) + 4 (bottom right) +
// 8 (bottom left).
constexpr SpectrumUtf8 kSpectrumUtf8[] = {
    {U'\u00A3', 0x60}, {U'\u00A9', 0x7F},
    {U'\u259D', 0x81}, {U'\u2598', 0x82}, {U'\u2580', 0x83}, {U'\u2597', 0x84},
    {U'\u2590', 0x85}, {U'\u259A', 0x86}, {U'\u259C', 0x87}, {U'\u2596', 0x88},
    {U'\u259E', 0x89}, {U'\u258C', 0x8A}, {U'\u259B', 0x8B}, {U'\u2584', 0x8C},
    {U'\u259F', 0x8D}, {U'\u2599', 0x8E}, {U'\u2588', 0x8F},
};
static_assert(sizeof kSpectrumUtf8 / sizeof kSpectrumUtf8[0] == 17);

// The Spectrum character of the UTF-8 sequence at text, with its length in
// bytes; 0 when the sequence is none of the table's.
inline int MatchSpectrumUtf8(const unsigned char* text, uint8_t& code) {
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
  for (const SpectrumUtf8& entry : kSpectrumUtf8) {
    if (entry.codePoint == point) {
      code = entry.code;
      return length;
    }
  }
  return 0;
}
