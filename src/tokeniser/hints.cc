#include "tokeniser/hints.h"

#include <cstdio>
#include <cstring>

#include "base/char_class.h"
#include "tokeniser/token_table.h"

namespace {

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

// The word of letters that begins at `at`, in capitals.
std::string WordAt(const std::string& line, size_t at) {
  std::string word;
  while (at < line.size() && IsLetter(static_cast<unsigned char>(line[at]))) {
    word += Upper(line[at++]);
  }
  return word;
}

// Spellings other BASICs and other habits use for a Spectrum keyword.
struct Spelling {
  const char* written;
  const char* keyword;
};
constexpr Spelling kSpellings[] = {
    {"GOTO", "GO TO"},          {"GOSUB", "GO SUB"},
    {"RANDOMISE", "RANDOMIZE"}, {"RANDOMIZ", "RANDOMIZE"},
    {"DEFFN", "DEF FN"},        {"RANDOM", "RANDOMIZE"},
};

// The keyword whose name the text at `at` spells in other letter case, if
// any: "print" for PRINT, "go to" for GO TO.
const char* KeywordInOtherCase(const std::string& line, size_t at) {
  const char* best = nullptr;
  size_t bestLength = 0;
  for (int code = 0xA3; code <= 0xFF; ++code) {
    const char* name = TokenTable[static_cast<size_t>(code)].name;
    size_t length = std::strlen(name);
    if (length <= bestLength || !IsLetter(static_cast<unsigned char>(name[0]))) continue;
    if (line.size() - at < length) continue;
    bool same = true, exact = true;
    for (size_t i = 0; i < length && same; ++i) {
      same = Upper(line[at + i]) == name[i];
      exact = exact && line[at + i] == name[i];
    }
    if (!same || exact) continue;
    // "printer" is no PRINT: the keyword's last letter may not run on.
    if (IsLetter(static_cast<unsigned char>(name[length - 1])) && at + length < line.size() &&
        IsLetter(static_cast<unsigned char>(line[at + length]))) {
      continue;
    }
    best = name;
    bestLength = length;
  }
  return best;
}

// "'é' (U+00E9)" for a whole UTF-8 character at `at`; empty otherwise.
std::string Utf8CharacterAt(const std::string& line, size_t at) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(line.data()) + at;
  size_t left = line.size() - at;
  int length = 0;
  char32_t point = 0;
  if ((p[0] & 0xE0) == 0xC0) {
    length = 2;
    point = p[0] & 0x1F;
  } else if ((p[0] & 0xF0) == 0xE0) {
    length = 3;
    point = p[0] & 0x0F;
  } else if ((p[0] & 0xF8) == 0xF0) {
    length = 4;
    point = p[0] & 0x07;
  } else {
    return "";
  }
  if (left < static_cast<size_t>(length)) return "";
  for (int i = 1; i < length; ++i) {
    if ((p[i] & 0xC0) != 0x80) return "";
    point = (point << 6) | (p[i] & 0x3F);
  }
  char code[16];
  std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(point));
  std::string shown = "'";
  shown.append(line, at, static_cast<size_t>(length)).append("' (").append(code).append(")");
  return shown;
}

}  // namespace

std::vector<std::string> HintsFor(const RunState& run, const std::string& message,
                                  const std::string& line, size_t column) {
  std::vector<std::string> hints;
  if (message.find("Missing line number") != std::string::npos && !line.empty()) {
    if (line[0] == '\t') {
      hints.push_back("the line starts with a tab; the line number must come first");
    } else if (line[0] == '#') {
      hints.push_back("a line starting with '#' is no comment in a listing");
    }
  }
  if (column == 0 || column > line.size()) return hints;
  size_t at = column - 1;
  if (message.find("contains a bad character") != std::string::npos) {
    std::string character = Utf8CharacterAt(line, at);
    if (!character.empty()) hints.push_back(character.append(" has no Spectrum character"));
    return hints;
  }
  std::string word = WordAt(line, at);
  for (const Spelling& s : kSpellings) {
    if (word == s.written) {
      hints.push_back(std::string("write ").append(s.keyword).append(" for the Spectrum keyword"));
      return hints;
    }
  }
  if (!run.settings.caseIndependent) {
    if (const char* keyword = KeywordInOtherCase(line, at)) {
      hints.push_back(std::string("keywords are written in capitals (")
                          .append(keyword)
                          .append("), or convert with -c"));
    }
  }
  return hints;
}
