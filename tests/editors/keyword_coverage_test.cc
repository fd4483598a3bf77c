// The editor files against the token table: every keyword has its group,
// and the files hold the keyword lines the table gives today.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "editor_keywords/editor_keywords.h"
#include "support/run_binary.h"
#include "tokeniser/token_table.h"

namespace {

// Holds three views of the keywords against each other: the token table, the groups and pattern
// lines that the editor_keywords functions return, and the text of the two editor files named
// here. The first four tests stay in memory and check the groups for coverage, highlight group and
// order, and the two pattern functions for their spelling. The next two read the editor files
// through one shared helper that looks for each keyword's pattern and then for each generated
// line. The last runs the generator binary and compares its output with the same line functions.
const std::string kVimSyntax = TAMBRIX_SOURCE_DIR "/editors/vim/syntax/tambrix.vim";
const std::string kGrammar =
    TAMBRIX_SOURCE_DIR "/editors/vscode/syntaxes/tambrix.tmLanguage.json";

TEST(EditorKeywords, EveryKeywordOfTheTableHasExactlyOneGroup) {
  std::map<std::string, int> seen;
  for (const KeywordGroup& group : EditorKeywordGroups()) {
    for (const std::string& name : group.names) ++seen[name];
  }
  // No group may list REM as well, or its count would reach 2 and the loop below would fail.
  ++seen[TokenTable[TOKEN_REM].name];  // its own rule
  for (int code = FIRST_KEYWORD; code < 256; ++code) {
    // A keyword without a group reads as 0, since operator[] adds the absent name; a name held by
    // two groups reads as 2.
    EXPECT_EQ(seen[TokenTable[code].name], 1) << TokenTable[code].name;
  }
  // By now the map holds every table name, so a larger size betrays a group name that the table
  // does not know.
  EXPECT_EQ(seen.size(), static_cast<size_t>(256 - FIRST_KEYWORD));
}

TEST(EditorKeywords, GroupsFollowTheKindsOfTheTable) {
  struct Case {
    const char* name;
    const char* vimGroup;
  };
  const Case cases[] = {
      {"PRINT", "tambrixStatement"},   {"GO TO", "tambrixStatement"},
      {"OPEN #", "tambrixStatement"},  {"DEF FN", "tambrixStatement"},
      {"INK", "tambrixStatement"},     {"DATA", "tambrixStatement"},
      {"SPECTRUM", "tambrixStatement"}, {"INKEY$", "tambrixFunction"},
      {"FN", "tambrixFunction"},       {"NOT", "tambrixFunction"},
      {"BIN", "tambrixFunction"},      {"AT", "tambrixKeyword"},
      {"THEN", "tambrixKeyword"},      {"STEP", "tambrixKeyword"},
      {"AND", "tambrixOperator"},      {"<>", "tambrixOperator"},
  };
  // A name without a group gives an empty string here and so fails against its expected group.
  std::map<std::string, std::string> groupOf;
  for (const KeywordGroup& group : EditorKeywordGroups()) {
    for (const std::string& name : group.names) groupOf[name] = group.vimGroup;
  }
  for (const Case& c : cases) EXPECT_EQ(groupOf[c.name], c.vimGroup) << c.name;
}

// An alternation takes the first alternative that fits: with "<" ahead of "<=", the text "<="
// would match only as "<". Names of equal length may stand in either order.
TEST(EditorKeywords, LongerNamesComeFirstWithinAGroup) {
  for (const KeywordGroup& group : EditorKeywordGroups()) {
    for (size_t i = 1; i < group.names.size(); ++i) {
      EXPECT_GE(group.names[i - 1].size(), group.names[i].size()) << group.vimGroup;
    }
  }
}

TEST(EditorKeywords, NamePatternsFollowTheTokenisersRules) {
  struct Case {
    const char* name;
    const char* vim;
    const char* oniguruma;
  };
  // A name ending in a letter must not be followed by another, so PRINTER is not PRINT; names
  // ending in $, # or = need no such guard. A space in a name stands for one or more spaces.
  const Case cases[] = {
      {"PRINT", "PRINT\\a\\@!", "PRINT(?![A-Za-z])"},
      {"GO SUB", "GO \\+SUB\\a\\@!", "GO +SUB(?![A-Za-z])"},
      {"INKEY$", "INKEY\\$", "INKEY\\$"},
      {"OPEN #", "OPEN \\+#", "OPEN +#"},
      {"<=", "<=", "<="},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(VimNamePattern(c.name), c.vim);
    EXPECT_EQ(OnigurumaNamePattern(c.name), c.oniguruma);
  }
}

// True when the alternation in text holds the pattern as one alternative.
bool HoldsAlternative(const std::string& text, const std::string& pattern, const char* open,
                      const char* bar, const char* close) {
  // The four pairs cover a first, middle, last and sole alternative. Delimiters on both sides keep
  // "<" from being found in "(?:<=|<>)".
  for (const char* before : {open, bar}) {
    for (const char* after : {bar, close}) {
      if (text.find(before + pattern + after) != std::string::npos) return true;
    }
  }
  return false;
}

std::string JsonEscaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    // The pattern INKEY\$ stands as INKEY\\$ inside a JSON string.
    if (c == '\\') out += '\\';
    out += c;
  }
  return out;
}

// A file that lacks a generated line is told with the keywords it misses
// and the line it should hold, ready to paste.
void ExpectFileHoldsLines(const std::string& path, const std::vector<std::string>& lines,
                          bool vim) {
  std::string text = ReadFile(path);
  // Leaves the helper at once, so an unreadable or empty file gives one failure and not one for
  // each line.
  ASSERT_FALSE(text.empty()) << path;
  std::string missing;
  for (const KeywordGroup& group : EditorKeywordGroups()) {
    for (const std::string& name : group.names) {
      bool held = vim ? HoldsAlternative(text, VimNamePattern(name), "\\%(", "\\|", "\\)")
                      : HoldsAlternative(text, JsonEscaped(OnigurumaNamePattern(name)), "(?:",
                                         "|", ")");
      if (!held) missing += " " + name;
    }
  }
  EXPECT_EQ(missing, "") << path << " lacks keywords";
  for (const std::string& line : lines) {
    // The newline makes the match reach the end of the file's line, while text before it, such as
    // indentation, is accepted.
    EXPECT_NE(text.find(line + "\n"), std::string::npos)
        << path << " lacks the line below; tambrix-editor-keywords "
        << (vim ? "vim" : "textmate") << " prints all of them:\n"
        << line;
  }
}

TEST(EditorKeywords, VimSyntaxHoldsTheKeywordLinesOfTheTable) {
  ExpectFileHoldsLines(kVimSyntax, VimKeywordLines(), true);
}

TEST(EditorKeywords, GrammarHoldsTheKeywordLinesOfTheTable) {
  ExpectFileHoldsLines(kGrammar, TextMateKeywordLines(), false);
}

TEST(EditorKeywords, GeneratorPrintsTheSameLines) {
  struct Case {
    const char* argument;
    std::vector<std::string> lines;
  };
  const Case cases[] = {{"vim", VimKeywordLines()}, {"textmate", TextMateKeywordLines()}};
  for (const Case& c : cases) {
    std::string out, err;
    int status = RunInFolder("/tmp", TAMBRIX_EDITOR_KEYWORDS_BINARY, {c.argument}, out, err);
    EXPECT_EQ(status, 0) << c.argument;
    std::string expected;
    for (const std::string& line : c.lines) expected += line + "\n";
    EXPECT_EQ(out, expected) << c.argument;
    EXPECT_EQ(err, "");
  }
  std::string out, err;
  EXPECT_EQ(RunInFolder("/tmp", TAMBRIX_EDITOR_KEYWORDS_BINARY, {}, out, err), 1);
  EXPECT_EQ(err, "Usage: tambrix-editor-keywords vim|textmate\n");
}

}  // namespace
