#include "lister/readable.h"

#include <cstdio>

#include "tokeniser/token_table.h"

namespace {

// The ROM prints a leading blank for the keywords from BIN (0xC4) on that
// begin with a letter; the ones before it, RND to NOT, are functions that
// follow what they act on, and <=, >= and <> stand between their operands.
bool LeadingBlank(uint8_t code) {
  return (code >= TOKEN_BIN || code < 0xA5) && TokenTable[code].name[0] >= 'A';
}

std::string Hex(uint8_t b) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "{%02X}", b);
  return buf;
}

// A character as tambrix reads it back, where plain text cannot carry it.
std::string Character(uint8_t b) {
  if (b >= 32 && b < 127 && b != '{') return std::string(1, static_cast<char>(b));
  if (b == 127) return "{(C)}";
  if (b >= 0x90 && b <= 0xA2) return std::string("{") + static_cast<char>('A' + b - 0x90) + "}";
  return Hex(b);
}

std::string Control(const uint8_t* p, size_t operands) {
  static const char* const kWords[] = {"INK", "PAPER", "FLASH", "BRIGHT",
                                       "INVERSE", "OVER", "AT", "TAB"};
  std::string text = "{";
  text += kWords[p[0] - 16];
  text += ' ';
  text += std::to_string(p[1]);
  if (operands == 2) {
    text += ',';
    text += std::to_string(p[2]);
  }
  text += '}';
  return text;
}

}  // namespace

std::string ReadableLine(int lineNumber, const uint8_t* body, size_t size) {
  if (size > 0 && body[size - 1] == END_OF_LINE) --size;
  std::string text = std::to_string(lineNumber);
  bool afterBlank = false;  // the ROM prints no second blank
  bool inString = false, inRem = false;
  auto put = [&](const std::string& s) {
    text += s;
    afterBlank = !s.empty() && s.back() == ' ';
  };
  // The line number is followed by a blank as the first keyword gives it.
  afterBlank = false;
  for (size_t i = 0; i < size; ++i) {
    uint8_t b = body[i];
    if (!inString && !inRem && b == NUMBER_MARKER && i + 5 < size + 1) {
      i += 5;  // the hidden form
      continue;
    }
    if (ControlOperands(b) > 0 &&
        i + static_cast<size_t>(ControlOperands(b)) < size) {
      put(Control(body + i, static_cast<size_t>(ControlOperands(b))));
      i += static_cast<size_t>(ControlOperands(b));
      continue;
    }
    // LIST shows a keyword's code as the keyword wherever it stands.
    if (b >= FIRST_KEYWORD) {
      std::string name = TokenTable[b].name;
      if (LeadingBlank(b) && !afterBlank) name.insert(0, 1, ' ');
      char last = name.back();
      if ((last >= 'A' && last <= 'Z') || last == '$') name += ' ';
      put(name);
      if (b == TOKEN_REM) inRem = true;
      continue;
    }
    if (b == '"' && !inRem) inString = !inString;
    put(Character(b));
  }
  while (text.size() > 1 && text.back() == ' ') text.pop_back();
  return text;
}
