#include "tokeniser/preprocess.h"

#include <array>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "base/report.h"
#include "tokeniser/utf8_characters.h"

namespace {

// How the pre-processing pass sees each byte.
enum : uint8_t { PLAIN, END, TAB, BAD, UTF8, BLANK, COLON, QUOTE };

constexpr std::array<uint8_t, 256> MakeClasses() {
  std::array<uint8_t, 256> k{};
  for (int c = 0; c < 256; ++c) k[c] = (c < 32 || c > 126) ? BAD : PLAIN;
  k[0] = END;
  k['\t'] = TAB;
  k[' '] = BLANK;
  k[':'] = COLON;
  k['"'] = QUOTE;
  k[0xC2] = UTF8;  // lead bytes of the characters in kUtf8Characters
  k[0xE2] = UTF8;
  return k;
}

constexpr std::array<uint8_t, 256> kClass = MakeClasses();

// True when text begins with " REM " or ":REM ", letters in any case.
bool StartsRemMode(const char* text) {
  if (text[0] != ' ' && text[0] != ':') return false;
  const char* word = "REM";
  for (int i = 0; i < 3; ++i) {
    if ((text[1 + i] & ~0x20) != word[i]) return false;
  }
  return text[4] == ' ';
}

// What the cleaning pass found.
struct Cleaned {
  bool lineGood = true;
  unsigned char stopper = 0;
  size_t stopperAt = 0;    // offset of the bad character
  bool inString = false;
  size_t openQuoteAt = 0;  // offset of the quote of an unended string
};

template <bool Track>
Cleaned Clean(const char* rawLine, std::string& workLine, std::vector<uint32_t>* map) {
  // A raw character gives at most one, a UTF-8 sequence of two or three at
  // most four, so twice the raw length bounds WorkLine; the buffer only ever
  // grows.
  size_t rawLength = std::strlen(rawLine);
  if (workLine.size() < 2 * rawLength + 1) workLine.resize(2 * rawLength + 1);
  const unsigned char* const raw = reinterpret_cast<const unsigned char*>(rawLine);
  const unsigned char* p = raw;
  char* out = workLine.data();
  // One work character made from the raw one at `from`; with Track, also
  // where it came from. Two instances, so the plain run pays nothing.
  auto put = [&](const unsigned char* from, char c) {
    *out++ = c;
    if constexpr (Track) map->push_back(static_cast<uint32_t>(from - raw));
  };
  if constexpr (Track) map->clear();
  enum class Mode { STATEMENT, STRING, REM } mode = Mode::STATEMENT;
  bool lastWasSpace = false;
  Cleaned result;
  for (bool more = true; more;) {
    unsigned char c = *p;
    uint8_t k = kClass[c];
    if (k == PLAIN || (mode != Mode::STATEMENT && k != QUOTE && k >= BLANK)) {
      // the bulk of every line: copied as it is
      put(p, static_cast<char>(c));
      ++p;
      if (mode == Mode::STATEMENT) lastWasSpace = false;
      continue;
    }
    switch (k) {
      case END:
        more = false;
        break;
      case TAB:
        put(p, '\x06');
        ++p;
        break;
      case UTF8: {
        // Read as the escape that writes the same byte, so it follows that
        // escape's rules wherever it stands; the pound sign is '`' itself.
        uint8_t code;
        int length = MatchUtf8Character(p, code);
        if (length == 0) {
          result.lineGood = false;
          result.stopper = c;
          result.stopperAt = static_cast<size_t>(p - raw);
          more = false;
          break;
        }
        if (code == '`') {
          put(p, '`');
        } else {
          static const char kHex[] = "0123456789ABCDEF";
          put(p, '{');
          put(p, kHex[code >> 4]);
          put(p, kHex[code & 15]);
          put(p, '}');
        }
        p += length;
        if (mode == Mode::STATEMENT) lastWasSpace = false;
        break;
      }
      case BAD:
        result.lineGood = false;
        result.stopper = c;
        result.stopperAt = static_cast<size_t>(p - raw);
        more = false;
        break;
      case QUOTE:
        put(p, '"');
        if (mode == Mode::STATEMENT) {
          lastWasSpace = false;
          mode = Mode::STRING;
          result.openQuoteAt = static_cast<size_t>(p - raw);
        } else if (mode == Mode::STRING) {
          mode = Mode::STATEMENT;
        }
        ++p;
        break;
      default:  // a blank or a colon in statement text
        if (StartsRemMode(reinterpret_cast<const char*>(p))) {
          // The blank or colon before REM is kept as it is.
          mode = Mode::REM;
          put(p, static_cast<char>(c));
        } else if (c == ':') {
          put(p, ':');
          lastWasSpace = false;
        } else {
          // runs of blanks outside strings and REM shrink to one
          if (!lastWasSpace) put(p, ' ');
          lastWasSpace = true;
        }
        ++p;
        break;
    }
  }
  // The end of the text stands where the line stopped.
  put(p, '\0');
  result.inString = mode == Mode::STRING;
  // A line simply ends at its CR or LF.
  if (!result.lineGood && (result.stopper == '\r' || result.stopper == '\n')) {
    result.lineGood = true;
  }
  return result;
}

}  // namespace

int ParseLineNumber(const char* text, const char*& cursor) {
  cursor = text;
  while (*cursor == ' ') ++cursor;
  if (*cursor < '0' || *cursor > '9') return -1;
  long long number = 0;
  while (*cursor >= '0' && *cursor <= '9') {
    // Saturate rather than wrap: a huge number must stay too large.
    number = number * 10 + (*cursor - '0');
    if (number > INT_MAX) number = INT_MAX;
    ++cursor;
  }
  while (*cursor == ' ') ++cursor;
  return static_cast<int>(number);
}

int PreprocessLine(RunState& run, const char* rawLine, int sourceLineCount,
                   std::string& workLine, const char*& cursor,
                   std::vector<uint32_t>* workToRaw) {
  Cleaned cleaned = workToRaw ? Clean<true>(rawLine, workLine, workToRaw)
                              : Clean<false>(rawLine, workLine, nullptr);

  int number = ParseLineNumber(workLine.c_str(), cursor);
  const char* kind = number < 0 ? "ASCII" : "BASIC";
  int shown = number < 0 ? sourceLineCount : number;
  int result = number;
  if (!cleaned.lineGood) {
    SetSpot(run, Spot::RAW, cleaned.stopperAt);
    ReportError(run, "ERROR - %s line %d contains a bad character (code %02Xh)\n",
                kind, shown, cleaned.stopper);
    result = -1;
  } else if (cleaned.inString) {
    SetSpot(run, Spot::RAW, cleaned.openQuoteAt);
    ReportError(run, "ERROR - %s line %d misses terminating quote\n", kind, shown);
    result = -1;
  } else if (number < 0 && *cursor == '\0') {
    SetSpot(run, Spot::RAW, 0);
    ReportWarning(run, "WARNING - Skipping empty ASCII line %d\n", sourceLineCount);
    return -2;
  } else if (number < 0) {
    SetWorkSpot(run, cursor);
    ReportError(run, "ERROR - Missing line number in ASCII line %d\n",
                sourceLineCount);
    result = -1;
  } else {
    // About the number itself, where the first digit stands.
    const char* digits = workLine.c_str();
    while (*digits == ' ') ++digits;
    SetWorkSpot(run, digits);
    int previous = run.conversion.previousLineNumber;
    if (previous >= 0 && number < previous) {
      ReportError(run,
          "ERROR - Line number %d is smaller than previous line number %d\n",
          number, previous);
      result = -1;
    } else {
      if (number == previous) {
        ReportWarning(run, "WARNING - Duplicate use of line number %d\n", number);
      }
      if (*cursor == '\0') {
        SetWorkSpot(run, cursor);
        ReportError(run, "ERROR - Line %d contains no statements!\n", number);
        result = -1;
      }
    }
  }
  run.conversion.previousLineNumber = number;
  return result;
}
