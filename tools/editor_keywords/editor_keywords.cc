/*
 * Turns the token table into the regular expressions that editor syntax files need. The codes from
 * FIRST_KEYWORD to 255 are sorted into four groups, each name becomes a pattern, and each group
 * becomes one line with its patterns joined as alternatives. The Vim and TextMate writers share
 * the grouping and the pattern builder and differ in regex dialect and wrapping. REM stays out of
 * the groups; both writers add it last, as a rule that also covers the rest of the line.
 */
#include "editor_keywords/editor_keywords.h"

#include <algorithm>
#include <cstring>

#include "tokeniser/token_table.h"

namespace {

// The values index the vector in EditorKeywordGroups, so both must keep the same order; the
// static_assert there checks the count alone.
enum Group { STATEMENT, FUNCTION, OTHER_WORD, OPERATOR, GROUP_COUNT };

// DATA and the colour words are statements that may also stand inside one;
// they are coloured as statements. OR, AND and the comparisons are the
// only other words with a priority in their class string.
Group GroupOf(const TokenEntry& entry) {
  switch (entry.kind) {
    case KIND_STATEMENT:
    case KIND_DUAL:
      return STATEMENT;
    case KIND_NUMERIC_FUNCTION:
    case KIND_STRING_FUNCTION:
      return FUNCTION;
    case KIND_OTHER:
      return entry.syntax[0] != 0 ? OPERATOR : OTHER_WORD;
    default:
      return OTHER_WORD;
  }
}

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Longest first, so that an alternation tries INKEY$ before INK and IN.
bool LongerFirst(const std::string& a, const std::string& b) {
  // Equal lengths fall back to alphabetical order, so the output does not depend on the order of
  // the table.
  return a.size() != b.size() ? a.size() > b.size() : a < b;
}

std::string JsonEscaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  return out;
}

std::string NamePattern(const std::string& name, const char* blanks, const char* dollar,
                        const char* noLetterAfter) {
  std::string pattern;
  for (char c : name) {
    if (c == ' ') {
      pattern += blanks;
    } else if (c == '$') {
      pattern += dollar;
    } else {
      pattern += c;
    }
  }
  // The name must not be empty, or back() is undefined. PRINT gets the look-ahead and so does not
  // match in PRINTER; INKEY$ ends in no letter and gets none.
  if (IsLetter(name.back())) pattern += noLetterAfter;
  return pattern;
}

}  // namespace

std::vector<KeywordGroup> EditorKeywordGroups() {
  std::vector<KeywordGroup> groups = {
      {"tambrixStatement", "statement", "keyword.control.statement.tambrix", {}},
      {"tambrixFunction", "function", "support.function.tambrix", {}},
      {"tambrixKeyword", "other-keyword", "keyword.other.tambrix", {}},
      {"tambrixOperator", "operator", "keyword.operator.tambrix", {}},
  };
  static_assert(GROUP_COUNT == 4);
  for (int code = FIRST_KEYWORD; code < 256; ++code) {
    if (code == TOKEN_REM) continue;
    const TokenEntry& entry = TokenTable[code];
    groups[GroupOf(entry)].names.push_back(entry.name);
  }
  for (KeywordGroup& group : groups) {
    std::sort(group.names.begin(), group.names.end(), LongerFirst);
  }
  return groups;
}

std::string VimNamePattern(const std::string& name) {
  // "GO TO" becomes GO \+TO\a\@! here.
  return NamePattern(name, " \\+", "\\$", "\\a\\@!");
}

std::string OnigurumaNamePattern(const std::string& name) {
  return NamePattern(name, " +", "\\$", "(?![A-Za-z])");
}

std::vector<std::string> VimKeywordLines() {
  std::vector<std::string> lines;
  for (const KeywordGroup& group : EditorKeywordGroups()) {
    std::string alternation;
    for (const std::string& name : group.names) {
      if (!alternation.empty()) alternation += "\\|";
      alternation += VimNamePattern(name);
    }
    lines.push_back(std::string("syn match ") + group.vimGroup + " /\\%(" + alternation + "\\)/");
  }
  lines.push_back("syn region tambrixRemText matchgroup=tambrixRem start=/" +
                  VimNamePattern(TokenTable[TOKEN_REM].name) +
                  "/ end=/$/ oneline keepend contains=tambrixEscape");
  return lines;
}

std::vector<std::string> TextMateKeywordLines() {
  std::vector<std::string> lines;
  for (const KeywordGroup& group : EditorKeywordGroups()) {
    std::string alternation;
    for (const std::string& name : group.names) {
      if (!alternation.empty()) alternation += "|";
      alternation += OnigurumaNamePattern(name);
    }
    lines.push_back(std::string("    \"") + group.textMateRule + "\": {\"name\": \"" +
                    group.textMateScope + "\", \"match\": \"" +
                    JsonEscaped("(?:" + alternation + ")") + "\"},");
  }
  // These parentheses form capture 1, which beginCaptures below colours as a statement.
  std::string rem = "(";
  rem += OnigurumaNamePattern(TokenTable[TOKEN_REM].name);
  rem += ")";
  // Like the group lines, this one ends in a comma, so another entry must follow it in the JSON
  // file.
  lines.push_back(
      "    \"rem\": {\"begin\": \"" + JsonEscaped(rem) +
      "\", \"beginCaptures\": {\"1\": {\"name\": \"keyword.control.statement.tambrix\"}}, "
      "\"end\": \"$\", \"contentName\": \"comment.line.rem.tambrix\", "
      "\"patterns\": [{\"include\": \"#escape\"}]},");
  return lines;
}
