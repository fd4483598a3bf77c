/*
 * Turns escapes in braces within a listing into Spectrum character codes appended to a line body.
 * ExpandBraceSequence tries the fixed forms in turn and leaves colour and position controls to
 * MatchControl, while ExpandControlEscape accepts those controls alone. Both move the cursor past
 * the escape only on success; when they return 0, the caller still has the '{' in front of it.
 */
#include "tokeniser/brace_escape.h"

#include <cstring>

#include "base/report.h"

namespace {

unsigned char Upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 32)
                                : static_cast<unsigned char>(c);
}

// Compares the word's own letters only, in any case.
bool StartsWithWord(const char* text, const char* word) {
  for (; *word; ++text, ++word) {
    if (Upper(*text) != static_cast<unsigned char>(*word)) return false;
  }
  return true;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  unsigned char u = Upper(c);
  if (u >= 'A' && u <= 'F') return u - 'A' + 10;
  return -1;
}

void SkipSpaces(const char*& p) {
  while (*p == ' ') ++p;
}

// Wraps at 256, so 300 gives 44. Without digits it gives 0 and p stays put, so "{INK}" means INK
// 0.
uint8_t ReadByteNumber(const char*& p) {
  unsigned value = 0;
  for (; *p >= '0' && *p <= '9'; ++p) value = (value * 10 + (*p - '0')) % 256;
  return static_cast<uint8_t>(value);
}

struct ControlWord {
  const char* word;
  uint8_t code;
  bool twoNumbers;
};

constexpr ControlWord kControlWords[] = {
    {"INK", 16, false},     {"PAPER", 17, false}, {"FLASH", 18, false},
    {"BRIGHT", 19, false},  {"INVERSE", 20, false}, {"OVER", 21, false},
    {"AT", 22, true},       {"TAB", 23, true},
};

// Form 8 on the text behind the '{'. Returns the end past the '}' or null;
// bytes[0..count) receives the control and its numbers.
const char* MatchControl(const char* text, uint8_t bytes[3], int& count) {
  for (const ControlWord& w : kControlWords) {
    if (!StartsWithWord(text, w.word)) continue;
    const char* p = text + std::strlen(w.word);
    SkipSpaces(p);
    bytes[0] = w.code;
    bytes[1] = ReadByteNumber(p);
    count = 2;
    if (w.twoNumbers) {
      // AT and TAB need both numbers: "{AT 5,10}" gives 22, 5, 10, while "{AT 5}" is no match.
      if (*p != ',') return nullptr;
      ++p;
      SkipSpaces(p);
      bytes[2] = ReadByteNumber(p);
      count = 3;
    }
    // Spaces are skipped before a number but not after it, so "{INK 2 }" does not match.
    return *p == '}' ? p + 1 : nullptr;
  }
  return nullptr;
}

}  // namespace

// Returns 1 when an escape was expanded, 0 when the text is left for the caller, and -1 after an
// error message.
int ExpandBraceSequence(RunState& run, int lineNumber, const char*& cursor, LineBody& body,
                        bool skipSpacesAfter) {
  if (*cursor != '{') return 0;
  const char* text = cursor + 1;
  uint8_t bytes[3];
  int count = 1;
  const char* end = nullptr;
  bool mayskip = skipSpacesAfter;
  if (StartsWithWord(text, "CODE") && text[4] == '}') {
    bytes[0] = 0xAF;
    end = text + 5;
    // Spaces behind the CODE and CAT keywords are kept, whatever the caller asked for.
    mayskip = false;
  } else if (StartsWithWord(text, "CAT") && text[3] == '}') {
    bytes[0] = 0xCF;
    end = text + 4;
    mayskip = false;
  } else if (StartsWithWord(text, "(C)") && text[3] == '}') {
    bytes[0] = 0x7F;
    end = text + 4;
  } else if ((text[0] == '+' || text[0] == '-') && text[1] >= '1' &&
             text[1] <= '8' && text[2] == '}') {
    // Block graphics: 8 becomes 0, and '+' inverts the three bits within the upper half. So "{-1}"
    // gives 0x81, "{+1}" 0x8E, "{-8}" 0x80 and "{+8}" 0x8F.
    int d = (text[1] - '0') % 8;
    bytes[0] = static_cast<uint8_t>(text[0] == '+' ? 0x88 + (d ^ 7) : 0x80 + d);
    end = text + 3;
  } else if (Upper(text[0]) >= 'A' && Upper(text[0]) <= 'U' && text[1] == '}') {
    unsigned char letter = Upper(text[0]);
    // These two letters depend on the machine: mode 0 refuses them, and any other mode becomes 1.
    if (letter == 'T' || letter == 'U') {
      if (run.requirements.machineMode == 0) {
        ReportError(run,
            "ERROR - Line %d contains UDGs 'T' and/or 'U'\n"
            "but the program was already marked 128K\n",
            lineNumber);
        return -1;
      }
      run.requirements.machineMode = 1;
    }
    // 'A' (0x41) becomes 0x90 and 'U' 0xA4. The closing brace right behind the letter keeps "{A}"
    // apart from the hex form "{AF}".
    bytes[0] = static_cast<uint8_t>(letter + 0x4F);
    end = text + 2;
  } else if (HexValue(text[0]) >= 0 && HexValue(text[1]) >= 0 &&
             text[2] == '}') {
    bytes[0] = static_cast<uint8_t>(HexValue(text[0]) * 16 + HexValue(text[1]));
    end = text + 3;
  } else {
    end = MatchControl(text, bytes, count);
  }
  if (end == nullptr) {
    // Without a closing brace the '{' is taken as plain text and gives no warning.
    if (const char* close = std::strchr(text, '}')) {
      ReportWarning(run, "WARNING - Unexpandable sequence \"%.*s\" in line %d\n",
                    static_cast<int>(close - cursor + 1), cursor, lineNumber);
    }
    return 0;
  }
  body.insert(body.end(), bytes, bytes + count);
  if (mayskip) SkipSpaces(end);
  cursor = end;
  return 1;
}

// Gives no warning on a mismatch, and skips the spaces behind a control without being asked.
int ExpandControlEscape(const char*& cursor, LineBody& body) {
  if (*cursor != '{') return 0;
  uint8_t bytes[3];
  int count = 0;
  const char* end = MatchControl(cursor + 1, bytes, count);
  if (end == nullptr) return 0;
  body.insert(body.end(), bytes, bytes + count);
  SkipSpaces(end);
  cursor = end;
  return 1;
}
