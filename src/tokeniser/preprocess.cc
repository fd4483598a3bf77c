#include "tokeniser/preprocess.h"

#include <climits>
#include <cstring>
#include <string>

#include "driver/report.h"
#include "driver/run_state.h"

namespace {

std::string workLine;

// True when text begins with " REM " or ":REM ", letters in any case.
bool StartsRemMode(const char* text) {
  if (text[0] != ' ' && text[0] != ':') return false;
  const char* word = "REM";
  for (int i = 0; i < 3; ++i) {
    if ((text[1 + i] & ~0x20) != word[i]) return false;
  }
  return text[4] == ' ';
}

}  // namespace

const char* WorkLine() { return workLine.c_str(); }

int ParseLineNumber(const char*& cursor) {
  cursor = workLine.c_str();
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

int PreprocessLine(const char* rawLine, int sourceLineCount,
                   const char*& cursor) {
  // Each raw character gives at most one, so the raw length bounds WorkLine.
  workLine.resize(std::strlen(rawLine));
  char* out = workLine.data();
  bool inString = false, remMode = false, lastWasSpace = false;
  bool lineGood = true;
  unsigned char stopper = 0;
  for (const char* p = rawLine; *p != '\0'; ++p) {
    unsigned char c = static_cast<unsigned char>(*p);
    if (c == '\t') {
      *out++ = '\x06';
      continue;
    }
    if (c < 32 || c > 126) {
      lineGood = false;
      stopper = c;
      break;
    }
    if (remMode) {
      *out++ = static_cast<char>(c);
    } else if (inString) {
      *out++ = static_cast<char>(c);
      inString = c != '"';
    } else if ((c == ' ' || c == ':') && StartsRemMode(p)) {
      // The blank or colon before REM is kept as it is.
      remMode = true;
      *out++ = static_cast<char>(c);
    } else if (c == ' ') {
      // runs of blanks outside strings and REM shrink to one
      if (!lastWasSpace) *out++ = ' ';
      lastWasSpace = true;
    } else {
      *out++ = static_cast<char>(c);
      lastWasSpace = false;
      inString = c == '"';
    }
  }
  workLine.resize(static_cast<size_t>(out - workLine.data()));
  // A line simply ends at its CR or LF.
  if (!lineGood && (stopper == '\r' || stopper == '\n')) lineGood = true;

  int number = ParseLineNumber(cursor);
  const char* kind = number < 0 ? "ASCII" : "BASIC";
  int shown = number < 0 ? sourceLineCount : number;
  int result = number;
  if (!lineGood) {
    ReportError("ERROR - %s line %d contains a bad character (code %02Xh)\n",
                kind, shown, stopper);
    result = -1;
  } else if (inString) {
    ReportError("ERROR - %s line %d misses terminating quote\n", kind, shown);
    result = -1;
  } else if (number < 0 && *cursor == '\0') {
    ReportWarning("WARNING - Skipping empty ASCII line %d\n", sourceLineCount);
    return -2;
  } else if (number < 0) {
    ReportError("ERROR - Missing line number in ASCII line %d\n",
                sourceLineCount);
    result = -1;
  } else {
    int previous = conversionState.previousLineNumber;
    if (previous >= 0 && number < previous) {
      ReportError(
          "ERROR - Line number %d is smaller than previous line number %d\n",
          number, previous);
      result = -1;
    } else {
      if (number == previous) {
        ReportWarning("WARNING - Duplicate use of line number %d\n", number);
      }
      if (*cursor == '\0') {
        ReportError("ERROR - Line %d contains no statements!\n", number);
        result = -1;
      }
    }
  }
  conversionState.previousLineNumber = number;
  return result;
}
