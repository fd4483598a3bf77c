// The VS Code problem matchers, run as VS Code runs them (each line of a
// task's output against each matcher's regular expression, in Node.js), on
// lines in the form of --diagnostics=gnu and on what tambrix writes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editors/editor_tools.h"
#include "support/run_binary.h"

namespace {

const std::string kPackage = TAMBRIX_SOURCE_DIR "/editors/vscode/package.json";

// Every line through match.js: for each, its matches as
// NAME|FILE|LINE|COLUMN|SEVERITY|MESSAGE, " + " between, or "none".
std::vector<std::string> Match(const std::string& node, const std::string& lines) {
  TempFolder folder;
  std::string linesPath = folder.Write("lines.txt", lines);
  std::string out, err;
  int status = RunInFolder(folder.path, node,
                           {NodeToolsFolder() + "/match.js", kPackage, linesPath}, out, err);
  EXPECT_EQ(status, 0) << err;
  return SplitLines(out);
}

// The problem matchers on lines in the form --diagnostics=gnu writes, read
// as VS Code reads a task's output: each line against each matcher.
TEST(EditorProblemMatchers, ReadFileLineColumnSeverityAndMessage) {
  std::string node;
  REQUIRE_EDITOR_TOOLS(NodeToolsMissing(node));
  struct Case {
    const char* line;
    const char* found;  // NAME|FILE|LINE|COLUMN|SEVERITY|MESSAGE, " + " between
  };
  const Case cases[] = {
      {"prog.bas:3:5: error: line 30, statement 1: Expected keyword but got \"x\"",
       "tambrix|prog.bas|3|5|error|line 30, statement 1: Expected keyword but got \"x\""},
      {"prog.bas:12:1: warning: line 120: Duplicate use of line number 120",
       "tambrix|prog.bas|12|1|warning|line 120: Duplicate use of line number 120"},
      {"prog.bas:3:7: note: write GO TO",
       "tambrix|prog.bas|3|7|note|write GO TO"},
      {"games/space race.bas:40:18: error: line 400, statement 2: Too few closing brackets",
       "tambrix|games/space race.bas|40|18|error|line 400, statement 2: Too few closing "
       "brackets"},
      {"a:b.bas:2:3: error: x", "tambrix|a:b.bas|2|3|error|x"},
      {"C:\\work\\prog.bas:3:5: error: x", "tambrix|C:\\work\\prog.bas|3|5|error|x"},
      {"prog.bas: note: this program requires Interface 1",
       "tambrix-file|prog.bas|||note|this program requires Interface 1"},
      {"prog.bas: note: this program can only be used in 48K mode",
       "tambrix-file|prog.bas|||note|this program can only be used in 48K mode"},
      {"missing.bas: error: Cannot open source file: No such file or directory",
       "tambrix-file|missing.bas|||error|Cannot open source file: No such file or directory"},
      // The quoted text line and the caret under it are no messages.
      {"   30 PRINT x", "none"},
      {"    3 | 30 PRINT x", "none"},
      {"          ^", "none"},
      {"", "none"},
      // nor is the default form.
      {"ERROR in line 50, statement 1 - Expected keyword but got \"x\"", "none"},
      {"WARNING - Duplicate use of line number 10", "none"},
  };
  std::string lines;
  for (const Case& c : cases) lines += std::string(c.line) + "\n";
  std::vector<std::string> found = Match(node, lines);
  ASSERT_EQ(found.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(found[i], cases[i].found) << cases[i].line;
  }
}

// NAME|FILE|LINE|COLUMN|SEVERITY of each match, the message left out.
std::string WithoutMessages(const std::string& found) {
  std::string out;
  size_t start = 0;
  while (start <= found.size()) {
    size_t end = found.find(" + ", start);
    std::string match = found.substr(start, end == std::string::npos ? end : end - start);
    size_t bar = 0;
    for (int i = 0; i < 5 && bar != std::string::npos; ++i) bar = match.find('|', bar + (i > 0));
    if (!out.empty()) out += " + ";
    out += bar == std::string::npos ? match : match.substr(0, bar);
    if (end == std::string::npos) break;
    start = end + 3;
  }
  return out;
}

// The matchers on what tambrix --diagnostics=gnu really writes: each
// message found once, where it is, and the quoted line and caret passed by.
TEST(EditorProblemMatchers, ReadWhatTambrixWrites) {
  std::string node;
  REQUIRE_EDITOR_TOOLS(NodeToolsMissing(node));
  struct Case {
    const char* what;
    const char* listing;
    std::vector<std::string> args;
    std::vector<std::string> found;  // one for each line on standard error
  };
  const Case cases[] = {
      {"an error with its line, caret and hint", "10 PRINT \"a\"\n20 GOTO 10\n",
       {"--diagnostics=gnu", "prog.bas"},
       {"tambrix|prog.bas|2|4|error", "none", "none", "tambrix|prog.bas|2|4|note"}},
      {"a warning and a note on the whole file", "10 OPEN #4,\"b\"\n20 STOP\n20 STOP\n",
       {"--diagnostics=gnu", "prog.bas"},
       {"tambrix|prog.bas|3|1|warning", "tambrix-file|prog.bas|||note"}},
      {"a source that cannot be opened", "", {"--diagnostics=gnu", "nothere.bas"},
       {"tambrix-file|nothere.bas|||error"}},
  };
  for (const Case& c : cases) {
    RunOutcome r = RunTambrix(c.listing, c.args);
    std::vector<std::string> found;
    for (const std::string& line : Match(node, r.err)) found.push_back(WithoutMessages(line));
    EXPECT_EQ(found, c.found) << c.what << ":\n" << r.err;
  }
}

}  // namespace
