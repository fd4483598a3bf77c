#include "tokeniser/keyword.h"

#include <array>
#include <cstring>

#include "base/report.h"
#include "base/char_class.h"
#include "tokeniser/token_table.h"

namespace {

unsigned char FoldCase(unsigned char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 32) : c;
}

// Keyword codes bucketed by the first character of their name (upper case),
// each bucket in ascending code order, so a scan of one bucket sees the
// candidates in the same order as a scan of the whole table.
// Every name has at least two characters, so a set of the second
// characters of each bucket turns most name starts away at once.
struct KeywordIndex {
  std::array<std::array<uint8_t, 16>, 256> codes{};
  std::array<uint8_t, 256> count{};
  std::array<uint8_t, 256> length{};
  std::array<std::array<bool, 256>, 256> second{};
};

KeywordIndex BuildIndex() {
  KeywordIndex index;
  for (int code = FIRST_KEYWORD; code < 256; ++code) {
    const char* name = TokenTable[code].name;
    unsigned char first = static_cast<unsigned char>(name[0]);
    index.codes[first][index.count[first]++] = static_cast<uint8_t>(code);
    index.length[code] = static_cast<uint8_t>(std::strlen(name));
    index.second[first][static_cast<unsigned char>(name[1])] = true;
  }
  return index;
}

const KeywordIndex kIndex = BuildIndex();

bool NameMatches(const char* text, uint8_t code, bool fold) {
  const char* name = TokenTable[code].name;
  int n = kIndex.length[code];
  for (int i = 0; i < n; ++i) {
    unsigned char have = static_cast<unsigned char>(text[i]);
    unsigned char want = static_cast<unsigned char>(name[i]);
    if (fold) have = FoldCase(have);  // names are upper case already
    if (have != want) return false;   // the terminating zero never matches
  }
  return true;
}

}  // namespace

int MatchKeyword(RunState& run, int lineNumber, bool statementStart, const char*& cursor,
                 uint8_t& token) {
  const char* text = cursor;
  int length = 0;
  if (*text == ':') {
    token = ':';
    length = 1;
  } else {
    bool fold = run.settings.caseIndependent;
    unsigned char first = static_cast<unsigned char>(*text);
    if (fold) first = FoldCase(first);
    unsigned char second = static_cast<unsigned char>(text[1]);
    if (fold) second = FoldCase(second);
    // text[1] exists: text[0] is not the terminator, or the bucket is empty.
    int candidates = kIndex.second[first][second] ? kIndex.count[first] : 0;
    for (int i = 0; i < candidates; ++i) {
      uint8_t code = kIndex.codes[first][i];
      int n = kIndex.length[code];
      if (n > length && NameMatches(text, code, fold)) {
        token = code;
        length = n;
      }
    }
    if (length == 0) return 0;
  }
  if (IsLetter(static_cast<unsigned char>(text[length - 1])) &&
      IsLetter(static_cast<unsigned char>(text[length]))) {
    return 0;
  }
  text += length;
  while (*text == ' ') ++text;
  cursor = text;
  if (token == TOKEN_SPECTRUM || token == TOKEN_PLAY) {
    if (run.requirements.machineMode == -1) {
      run.requirements.machineMode = 0;
    } else if (run.requirements.machineMode == 1) {
      ReportError(run,
          "ERROR - Line %d contains a 128K keyword, but the program\n"
          "also uses UDGs 'T' and/or 'U'\n",
          lineNumber);
      return -2;
    }
  }
  if (!statementStart && TokenTable[token].kind == KIND_STATEMENT) return -1;
  return 1;
}
