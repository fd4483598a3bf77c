// The editor files run by the editors' own engines over one sample listing:
// Vim, headless, names the highlight group at each position of a table, and
// VS Code's tokenizer (vscode-textmate with vscode-oniguruma) the scopes at
// the same positions; Vim picks the file type.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "editors/editor_tools.h"
#include "support/run_binary.h"

namespace {

const std::string kSourceDir = TAMBRIX_SOURCE_DIR;
const std::string kSample = kSourceDir + "/tests/editors/sample.bas";
const std::string kVimFiles = kSourceDir + "/editors/vim";
const std::string kVsCode = kSourceDir + "/editors/vscode";

// One place in the sample with what each of the two engines must say about it. text ties the row
// to the sample and may run on past the item: the engines are asked about its first character
// alone.
struct Position {
  int line, column;  // 1-based; the column in bytes
  const char* text;  // what the sample holds there
  const char* vimGroup;
  const char* scopes;  // below source.tambrix, outermost first
};

constexpr const char* kLineNumber = "entity.name.label.line-number.tambrix";
constexpr const char* kStatement = "keyword.control.statement.tambrix";
constexpr const char* kFunction = "support.function.tambrix";
constexpr const char* kOther = "keyword.other.tambrix";
constexpr const char* kOperator = "keyword.operator.tambrix";
constexpr const char* kName = "variable.other.tambrix";
constexpr const char* kNumber = "constant.numeric.tambrix";
constexpr const char* kString = "string.quoted.double.tambrix";
constexpr const char* kRemText = "comment.line.rem.tambrix";
// An escape lies inside a string or a remark, so it carries two scopes joined by one blank. They
// are compared as one text with the rest of a tokenize.js line, so the blank counts.
constexpr const char* kStringEscape =
    "string.quoted.double.tambrix constant.character.escape.tambrix";
constexpr const char* kRemEscape = "comment.line.rem.tambrix constant.character.escape.tambrix";

const Position kPositions[] = {
    {1, 1, "10 REM", "tambrixLineNumber", kLineNumber},
    {1, 4, "REM Sample", "tambrixRem", kStatement},
    {1, 8, "Sample", "tambrixRemText", kRemText},
    {1, 16, "{INK 2}red", "tambrixEscape", kRemEscape},
    {1, 23, "red", "tambrixRemText", kRemText},
    {1, 35, "not a string", "tambrixRemText", kRemText},
    {2, 4, "BORDER", "tambrixStatement", kStatement},
    {2, 11, "1:", "tambrixNumber", kNumber},
    {2, 23, "INK 0", "tambrixStatement", kStatement},
    {2, 30, "CLS", "tambrixStatement", kStatement},
    // A keyword is never looked for inside a name.
    {3, 8, "xTO1", "tambrixName", kName},
    {3, 9, "TO1", "tambrixName", kName},
    {3, 24, "GO TO", "tambrixString", kString},
    {3, 30, "{INK 2}x", "tambrixEscape", kStringEscape},
    {3, 47, "AT 1", "tambrixKeyword", kOther},
    {3, 50, "1,2", "tambrixNumber", kNumber},
    // but right after a number it is.
    {4, 10, "1TO", "tambrixNumber", kNumber},
    {4, 11, "TO 10", "tambrixKeyword", kOther},
    {4, 17, "STEP", "tambrixKeyword", kOther},
    {4, 22, ".5", "tambrixNumber", kNumber},
    {4, 32, "INKEY$", "tambrixFunction", kFunction},
    {4, 37, "$;", "tambrixFunction", kFunction},
    {4, 39, "INT i", "tambrixFunction", kFunction},
    {4, 43, "i;", "tambrixName", kName},
    {4, 45, "IN 254", "tambrixFunction", kFunction},
    {4, 53, "NEXT", "tambrixStatement", kStatement},
    {5, 4, "IF", "tambrixStatement", kStatement},
    {5, 8, "<>", "tambrixOperator", kOperator},
    {5, 12, "AND", "tambrixOperator", kOperator},
    {5, 17, "<=", "tambrixOperator", kOperator},
    {5, 21, "OR", "tambrixOperator", kOperator},
    {5, 24, "NOT", "tambrixFunction", kFunction},
    {5, 30, "THEN", "tambrixKeyword", kOther},
    {5, 35, "GO  SUB", "tambrixStatement", kStatement},
    {5, 39, "SUB", "tambrixStatement", kStatement},
    {5, 43, "100", "tambrixNumber", kNumber},
    {6, 4, "DEF FN", "tambrixStatement", kStatement},
    {6, 8, "FN s", "tambrixStatement", kStatement},
    {6, 27, "FN s(2)", "tambrixFunction", kFunction},
    {6, 35, "1.5E-3", "tambrixNumber", kNumber},
    {6, 39, "-3", "tambrixNumber", kNumber},
    {6, 42, "BIN", "tambrixFunction", kFunction},
    {6, 46, "1010", "tambrixNumber", kNumber},
    {7, 4, "OPEN #", "tambrixStatement", kStatement},
    {7, 9, "#4", "tambrixStatement", kStatement},
    {7, 12, "\"b\"", "tambrixString", kString},
    {7, 17, "CLOSE #", "tambrixStatement", kStatement},
    {8, 11, "{A}", "tambrixEscape", kStringEscape},
    {8, 14, "{-3}", "tambrixEscape", kStringEscape},
    {8, 18, "{+8}", "tambrixEscape", kStringEscape},
    {8, 22, "{(C)}", "tambrixEscape", kStringEscape},
    {8, 27, "{7f}", "tambrixEscape", kStringEscape},
    {8, 31, "{paper 1}", "tambrixEscape", kStringEscape},
    {8, 50, "REM is text", "tambrixString", kString},
    {9, 4, "RANDOMIZE", "tambrixStatement", kStatement},
    {9, 14, "USR", "tambrixFunction", kFunction},
    {9, 18, "32768", "tambrixNumber", kNumber},
    {9, 25, "GO TO", "tambrixStatement", kStatement},
    {10, 1, "100 ", "tambrixLineNumber", kLineNumber},
    {10, 5, "INPUT", "tambrixStatement", kStatement},
    {10, 24, "INVERSE", "tambrixStatement", kStatement},
    {10, 34, "SCREEN$", "tambrixFunction", kFunction},
    {10, 48, "ATTR", "tambrixFunction", kFunction},
    {11, 11, "REM end", "tambrixRem", kStatement},
    {11, 20, "quoted", "tambrixRemText", kRemText},
    {11, 28, "{INK 2}", "tambrixEscape", kRemEscape},
    // Keywords are capitals, and end where a letter cannot follow.
    {12, 9, "print", "tambrixName", kName},
    {12, 22, "INKEYa", "tambrixName", kName},
    {12, 38, "INK 2", "tambrixStatement", kStatement},
};

// A listing for tambrix --labels, which carries its switches in its first
// line: '#' comments, @labels and a final backslash are coloured too.
const std::string kLabelSample = kSourceDir + "/tests/editors/sample_labels.bas";
constexpr const char* kComment = "comment.line.number-sign.tambrix";
constexpr const char* kLabel = "entity.name.label.tambrix";
const Position kLabelPositions[] = {
    {1, 1, "#!tambrix", "tambrixSwitchLine", "meta.preprocessor.switch-line.tambrix"},
    {2, 1, "# A sample", "tambrixComment", kComment},
    {3, 1, "@start:", "tambrixLabel", kLabel},
    {4, 3, "BORDER", "tambrixStatement", kStatement},
    {5, 1, "@loop:", "tambrixLabel", kLabel},
    {5, 8, "PRINT", "tambrixStatement", kStatement},
    {5, 15, "@x", "tambrixString", kString},  // '@' in a string is a character
    {5, 26, "@loop", "tambrixLabel", kLabel},
    {6, 10, "\\", "tambrixContinuation",
     "constant.character.escape.line-continuation.tambrix"},
};

std::vector<std::string> SampleLines() { return SplitLines(ReadFile(kSample)); }

TEST(EditorHighlighting, TablePositionsHoldTheirText) {
  std::vector<std::string> lines = SampleLines();
  for (const Position& p : kPositions) {
    ASSERT_LE(p.line, static_cast<int>(lines.size()));
    EXPECT_EQ(lines[p.line - 1].substr(p.column - 1, std::string(p.text).size()), p.text)
        << "line " << p.line << ", column " << p.column;
  }
  lines = SplitLines(ReadFile(kLabelSample));
  for (const Position& p : kLabelPositions) {
    ASSERT_LE(p.line, static_cast<int>(lines.size()));
    EXPECT_EQ(lines[p.line - 1].substr(p.column - 1, std::string(p.text).size()), p.text)
        << "line " << p.line << ", column " << p.column;
  }
  RunOutcome r = RunTambrix(ReadFile(kLabelSample), {"-q", "prog.bas"});
  EXPECT_EQ(r.exitStatus, 0) << r.err;
}

// Ties the sample to the converter: a line the editors colour but tambrix rejects, or warns about,
// fails here.
TEST(EditorHighlighting, SampleIsAListingTambrixConverts) {
  RunOutcome r = RunTambrix(ReadFile(kSample), {"-q", "prog.bas"});
  EXPECT_EQ(r.exitStatus, 0);
  EXPECT_EQ(r.out + r.err, "");
}

// Runs Vim on one file with only the project's Vim files and Vim's own
// runtime; `commands` is a Vim script run on the loaded buffer, which must
// write its findings to the file named by g:out. Returns those lines.
std::vector<std::string> RunVim(const std::string& vim, const TempFolder& folder,
                                const std::string& file, const std::string& setup,
                                const std::string& commands) {
  // The caller's commands fill the list g:found; the lines added here write it out, one entry a
  // line, and quit Vim without saving.
  std::string script = folder.Write("probe.vim", commands + "\ncall writefile(g:found, g:out)\nqa!\n");
  std::string resultPath = folder.path + "/found.txt";
  std::string out, err;
  // -u NONE and -i NONE keep the user's own settings out, and -n the swap file. What follows --cmd
  // runs before the -c commands, so the project's folder is on rtp when filetype on looks for the
  // detection scripts, and setup is done before the file is read. The script comes last, when
  // g:out, g:found and the buffer exist. With no setup the argument is one double quote, which
  // opens a Vim comment and does nothing.
  int status = RunInFolder(
      folder.path, vim,
      {"-es", "-N", "-u", "NONE", "-i", "NONE", "-n", "--cmd",
       "set rtp=" + kVimFiles + ",$VIMRUNTIME", "--cmd", setup.empty() ? "\"" : setup, "-c",
       "filetype on", "-c", "syntax on", "-c", "let g:out = '" + resultPath + "'",
       "-c", "let g:found = []", "-c", "edit " + file, "-c", "source " + script},
      out, err);
  EXPECT_EQ(status, 0) << out << err;
  return SplitLines(ReadFile(resultPath));
}

template <size_t N>
void ExpectVimGroups(const std::string& vim, const std::string& sample,
                     const Position (&positions)[N]) {
  TempFolder folder;
  std::string commands;
  for (const Position& p : positions) {
    commands += "call add(g:found, synIDattr(synID(" + std::to_string(p.line) + ", " +
                std::to_string(p.column) + ", 1), 'name'))\n";
  }
  commands += "call add(g:found, &filetype)\n";
  std::vector<std::string> found = RunVim(vim, folder, sample, "", commands);
  ASSERT_EQ(found.size(), N + 1);
  for (size_t i = 0; i < N; ++i) {
    const Position& p = positions[i];
    EXPECT_EQ(found[i], p.vimGroup) << "line " << p.line << ", column " << p.column << ": "
                                    << p.text;
  }
  EXPECT_EQ(found.back(), "tambrix");
}

TEST(EditorHighlighting, VimNamesTheGroupAtEachPosition) {
  std::string vim = FindProgram("vim");
  REQUIRE_EDITOR_TOOLS(vim.empty() ? "vim" : "");
  ExpectVimGroups(vim, kSample, kPositions);
  ExpectVimGroups(vim, kLabelSample, kLabelPositions);
}

// LINE START END SCOPES lines of tokenize.js, read into a lookup.
struct Token {
  // start and end both belong to the token and count from 1 like the table's columns, as ScopesAt
  // compares them.
  int line, start, end;
  std::string scopes;
};

std::string ScopesAt(const std::vector<Token>& tokens, int line, int column) {
  for (const Token& t : tokens) {
    if (t.line == line && t.start <= column && column <= t.end) return t.scopes;
  }
  // A text no row expects, so a gap between tokens fails the comparison and names itself.
  return "<no token>";
}

template <size_t N>
void ExpectScopes(const std::string& node, const std::string& sample,
                  const Position (&positions)[N]) {
  TempFolder folder;
  std::string out, err;
  int status = RunInFolder(folder.path, node,
                           {NodeToolsFolder() + "/tokenize.js",
                            kVsCode + "/syntaxes/tambrix.tmLanguage.json", sample},
                           out, err);
  ASSERT_EQ(status, 0) << err;
  std::vector<Token> tokens;
  for (const std::string& line : SplitLines(out)) {
    std::istringstream in(line);
    Token t;
    std::string root;
    in >> t.line >> t.start >> t.end >> root;
    ASSERT_EQ(root, "source.tambrix") << line;
    std::getline(in >> std::ws, t.scopes);
    tokens.push_back(t);
  }
  for (const Position& p : positions) {
    EXPECT_EQ(ScopesAt(tokens, p.line, p.column), p.scopes)
        << "line " << p.line << ", column " << p.column << ": " << p.text;
  }
}

TEST(EditorHighlighting, VsCodeTokenizerGivesTheScopesAtEachPosition) {
  std::string node;
  REQUIRE_EDITOR_TOOLS(NodeToolsMissing(node));
  ExpectScopes(node, kSample, kPositions);
  ExpectScopes(node, kLabelSample, kLabelPositions);
}

// Which filetype Vim gives a file: *.zxbas always, *.bas only where the
// lines read like a Spectrum listing and nobody chose another.
TEST(EditorHighlighting, VimDetectsListingsByNameAndContent) {
  std::string vim = FindProgram("vim");
  REQUIRE_EDITOR_TOOLS(vim.empty() ? "vim" : "");
  struct Case {
    const char* what;
    const char* name;
    const char* contents;  // null: a new file
    const char* setup;     // Vim commands before the file is read
    const char* filetype;
  };
  const Case cases[] = {
      {"a .zxbas file, whatever it holds", "any.zxbas", "print 'hello'\n", "", "tambrix"},
      {"a new .zxbas file", "new.zxbas", nullptr, "", "tambrix"},
      {"Spectrum keywords", "game.bas", "10 BORDER 0: CLS\n20 GO TO 10\n", "", "tambrix"},
      {"a brace escape", "escape.bas", "\n10 PRINT \"{INK 2}red\"\n", "", "tambrix"},
      {"a keyword deep in the file", "late.bas",
       "10 LET a=1\n20 LET b=2\n30 LET c=3\n40 PRINT AT 1,1;a\n", "", "tambrix"},
      {"plain BASIC any dialect has", "plain.bas", "10 PRINT \"hello\"\n20 STOP\n", "", "basic"},
      {"GOTO as one word", "gw.bas", "10 CLS: PRINT \"x\"\n20 GOTO 10\n", "", "basic"},
      {"another machine's colours with GOTO", "cpc.bas",
       "10 MODE 1: BORDER 0: INK 0,1\n20 GOTO 10\n", "", "basic"},
      {"RANDOMIZE TIMER", "qb.bas", "10 RANDOMIZE TIMER\n20 PRINT RND\n", "", "basic"},
      {"lines without numbers", "nonum.bas", "BORDER 0\nGO TO 10\n", "", "basic"},
      {"GOTO only inside a string or REM", "text.bas",
       "10 REM no GOTO here\n20 PRINT \"GOTO\": GO TO 10\n", "", "tambrix"},
      {"a new .bas file", "new.bas", nullptr, "", "basic"},
      {"a first line #!tambrix", "switches.bas", "#!tambrix -a10\n10 print 1\n", "", "tambrix"},
      {"a label listing with comments", "labels.bas",
       "# A game\n@start:\n  BORDER 0: CLS\n@loop: GO TO @loop\n", "", "tambrix"},
      {"labels without a Spectrum word", "bare.bas", "@a:\n  PRINT 1\n", "", "basic"},
      {"lines without numbers or labels", "nolabel.bas", "# x\nborder 0\n", "", "freebasic"},
      {"the user's g:filetype_bas", "chosen.bas", "10 BORDER 0\n",
       "let g:filetype_bas = 'freebasic'", "freebasic"},
      {"the user's modeline", "modeline.bas", "10 BORDER 0\n20 REM vim: set ft=basic:\n",
       "set modeline", "basic"},
  };
  for (const Case& c : cases) {
    TempFolder folder;
    std::string file = folder.path + "/" + c.name;
    if (c.contents) folder.Write(c.name, c.contents);
    std::vector<std::string> found =
        RunVim(vim, folder, file, c.setup, "call add(g:found, &filetype)");
    EXPECT_EQ(found, std::vector<std::string>{c.filetype}) << c.what;
  }
}

}  // namespace
