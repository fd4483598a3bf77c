// Expressions nested far deeper than any numbered line can hold: label
// mode's continued lines and tapes from anywhere reach them. The converter
// refuses the line with a message, leaving the tape of the lines before it;
// the lister lists it for tambrix -n. Neither may run out of stack.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "lister/lister_support.h"
#include "support/run_binary.h"

namespace {

// Far past the depth at which an unbounded recursion runs out of an 8 MB
// stack.
constexpr int kDeep = 100000;

struct Nesting {
  const char* what;
  std::string open, close;  // per level, as typed
};

const Nesting kNestings[] = {
    {"NOT", "NOT ", ""},
    {"ABS", "ABS ", ""},
    {"SIN", "SIN ", ""},
    {"brackets", "(", ")"},
    {"a sign and brackets", "-(", ")"},
};

// levels of `n` around a 1, as one program line continued over text lines
// of 100 levels each.
std::string Continued(const Nesting& n, int levels) {
  std::string text;
  for (int i = 0; i < levels; ++i) {
    text += n.open;
    if (i % 100 == 99) text += "\\\n";
  }
  text += "1";
  for (int i = 0; i < levels; ++i) {
    text += n.close;
    if (i % 100 == 99) text += "\\\n";
  }
  return text;
}

std::string OneLineTape() {
  return ProgramTap(Record(10, FromHex("F5 31 0E 00 00 01 00 00 0D")));
}

TEST(DeepNesting, ConverterRefusesTheLineAndKeepsTheOnesBefore) {
  const std::string kError =
      "ERROR in line 20 (text line 2), statement 1 - Expression nested too deeply (more "
      "than 1024 levels)\n";
  for (const Nesting& n : kNestings) {
    SCOPED_TRACE(n.what);
    RunOutcome r = RunTambrix("PRINT 1\nPRINT \\\n" + Continued(n, kDeep) + "\nPRINT 2\n",
                              {"-q", "--labels", "prog.bas"});
    EXPECT_EQ(1, r.exitStatus);
    EXPECT_EQ(kError, r.err);
    EXPECT_EQ(OneLineTape(), r.Tap());
  }
}

// The bound counts every expression open at once, the statement's own
// included.
TEST(DeepNesting, TheBoundIsExact) {
  for (const Nesting& n : kNestings) {
    SCOPED_TRACE(n.what);
    RunOutcome fits =
        RunTambrix("PRINT \\\n" + Continued(n, 1023) + "\n", {"-q", "--labels", "prog.bas"});
    EXPECT_EQ(0, fits.exitStatus) << fits.err;
    EXPECT_EQ("", fits.err);
    RunOutcome over =
        RunTambrix("PRINT \\\n" + Continued(n, 1024) + "\n", {"-q", "--labels", "prog.bas"});
    EXPECT_EQ(1, over.exitStatus);
    EXPECT_EQ("ERROR in line 10 (text line 1), statement 1 - Expression nested too deeply "
              "(more than 1024 levels)\n",
              over.err);
  }
}

// A line of one-byte function tokens as long as a TAP block allows.
TEST(DeepNesting, ListerListsTheLineForMinusN) {
  const struct {
    const char* what;
    std::string token;
  } kTokens[] = {{"NOT", "\xC3"}, {"ABS", "\xBD"}, {"SIN", "\xB2"}};
  const std::vector<std::vector<std::string>> kModes = {
      {}, {"--utf8"}, {"--labels"}, {"--labels", "--renumber"}, {"--blocks=bo"},
      {"--utf8", "--labels", "--renumber"}};
  for (const auto& t : kTokens) {
    std::string body = "\xF5";
    for (int i = 0; i < 65000; ++i) body += t.token;
    body += FromHex("31 0E 00 00 01 00 00 0D");
    std::string tap = ProgramTap(Record(10, FromHex("FB 0D")) + Record(20, body));
    for (const std::vector<std::string>& mode : kModes) {
      std::string shown = t.what;
      for (const std::string& m : mode) shown += " " + m;
      SCOPED_TRACE(shown);
      std::vector<std::string> args = mode;
      args.insert(args.end(), {"prog.tap", "out.bas"});
      ListOutcome r = RunLister(tap, args);
      // 3: the line is too long for tambrix to read back.
      EXPECT_EQ(3, r.exitStatus) << r.err;
      EXPECT_NE(std::string::npos,
                r.err.find("WARNING - Line 20 fails the syntax check (ERROR in line 20, "
                           "statement 1 - Expression nested too deeply (more than 1024 "
                           "levels)); listed for tambrix -n\n"))
          << r.err;
      std::vector<std::string> switches = PrintedSwitches(r.err);
      EXPECT_NE(switches.end(), std::find(switches.begin(), switches.end(), "-n")) << r.err;
    }
  }
}

}  // namespace
