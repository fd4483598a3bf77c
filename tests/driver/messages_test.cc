// Messages beyond the plain converter's: --fatal-warnings, hints on a terminal, the
// summary of a whole tape, second lines for bad option values.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "support/run_binary.h"

namespace {

struct StatusCase {
  const char* what;
  std::string listing;
  std::vector<std::string> args;
  int exitStatus;
};

const StatusCase kFatalWarnings[] = {
    {"a warning, without the option", "10 CLS\n10 STOP\n", {}, 0},
    {"a warning counts as an error", "10 CLS\n10 STOP\n", {"--fatal-warnings"}, 1},
    {"no warning", "10 CLS\n20 STOP\n", {"--fatal-warnings"}, 0},
    {"warnings off: none given", "10 CLS\n10 STOP\n", {"--fatal-warnings", "-w"}, 0},
    {"a loader check warning", "10 LOAD \"\" CODE\n", {"--fatal-warnings", "--check-loader"}, 1},
    {"an error stays an error", "10 PRINT \"a\"+1\n", {"--fatal-warnings"}, 1},
};

TEST(FatalWarnings, MakeTheStatusOneAndTheTapeWhole) {
  for (const StatusCase& c : kFatalWarnings) {
    std::vector<std::string> args = {"-q"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.insert(args.end(), {"prog.bas", "prog.tap"});
    RunOutcome r = RunTambrix(c.listing, args);
    EXPECT_EQ(r.exitStatus, c.exitStatus) << c.what;
    // The tape is written as without the option.
    std::vector<std::string> plain = {"-q"};
    for (const std::string& a : c.args) {
      if (a != "--fatal-warnings") plain.push_back(a);
    }
    plain.insert(plain.end(), {"prog.bas", "prog.tap"});
    RunOutcome without = RunTambrix(c.listing, plain);
    EXPECT_EQ(ToHex(r.Tap()), ToHex(without.Tap())) << c.what;
    EXPECT_EQ(r.out, without.out) << c.what;
  }
}

// After a whole-tape build the summary counts the blocks behind the program.
TEST(Summary, CountsTheBlocksBehindTheProgram) {
  std::map<std::string, std::string> files = {{"game.bin", std::string(100, '\x01')},
                                              {"raw.bin", std::string(10, '\x02')}};
  RunOutcome r = RunTambrix("10 CLEAR 32767: LOAD \"\" CODE: LOAD \"\" CODE\n",
                            {"prog.bas", "prog.tap", "--code=game.bin@32768",
                             "--headerless=raw.bin"},
                            "prog.bas", files);
  EXPECT_EQ(r.exitStatus, 0) << r.err;
  EXPECT_NE(r.out.find("Done! Listing contains 1 line.\nThe tape holds 3 blocks behind the "
                       "program.\n"),
            std::string::npos)
      << r.out;
  RunOutcome alone = RunTambrix("10 STOP\n", {"prog.bas", "prog.tap"});
  EXPECT_EQ(alone.out.find("behind the program"), std::string::npos);
}

// On a terminal the plain form adds the hints that --diagnostics=gnu gives,
// as "Hint: TEXT" lines; into a file or a pipe, never.
TEST(Hints, ShownOnATerminalOnly) {
  if (ReadFile("/usr/bin/script").empty()) GTEST_SKIP() << "no script(1)";
  const struct {
    std::string listing;
    std::vector<std::string> args;
    std::string err;  // on the terminal
  } kCases[] = {
      {"10 goto 10\n", {},
       "ERROR in line 10, statement 1 - Expected keyword but got \"g\"\n"
       "Hint: write GO TO for the Spectrum keyword\n"},
      {"# a game\n10 STOP\n", {},
       "ERROR - Missing line number in ASCII line 1\n"
       "Hint: a line starting with '#' is a comment only with --labels\n"},
      {"10 STOP\n", {"-a@start"},
       "Invalid auto-start line number \"@start\"\n"
       "Hint: a label as auto-start line needs --labels\n"},
      // Label mode's own: the second pass's, and the first pass's.
      {"GO TO @Start\n@start: STOP\n", {"--labels"},
       "ERROR in line 10 (text line 1), statement 1 - Label \"@Start\" is not defined\n"
       "Hint: label names keep their letter case: \"@start\" is defined in text line 2\n"},
      {"10 CLS\nPRINT 1\n15 STOP\n", {"--labels"},
       "ERROR - Line number 15 (text line 3) is smaller than previous line number 20\n"
       "Hint: text line 2 has no number and was given 20, counting on in steps of 10\n"},
  };
  for (const auto& c : kCases) {
    char folder[] = "/tmp/tbxhints-XXXXXX";
    std::string dir = mkdtemp(folder);
    std::ofstream(dir + "/prog.bas", std::ios::binary) << c.listing;
    std::string command = "'" TAMBRIX_BINARY "' -q";
    for (const std::string& arg : c.args) command += " '" + arg + "'";
    command += " prog.bas prog.tap";
    std::string out, err;
    RunInFolder(dir, "/usr/bin/script", {"-qec", command, "/dev/null"}, out, err);
    std::string shown;
    for (char ch : out) {
      if (ch != '\r') shown += ch;
    }
    EXPECT_EQ(shown, c.err);
    // Into a pipe: the text as without hints.
    RunOutcome piped = RunTambrix(c.listing, [&] {
      std::vector<std::string> args = {"-q"};
      args.insert(args.end(), c.args.begin(), c.args.end());
      args.insert(args.end(), {"prog.bas", "prog.tap"});
      return args;
    }());
    EXPECT_EQ(piped.err.find("Hint:"), std::string::npos) << piped.err;
    std::filesystem::remove_all(dir);
  }
}

// The loader check's warnings name the statement's text line and column.
TEST(LoaderCheckMessages, PointAtTheStatementInTheGnuForm) {
  std::map<std::string, std::string> files = {{"game.bin", std::string(100, '\x01')}};
  RunOutcome r = RunTambrix("# x\nCLEAR 32767: PRINT \"a:b\": \\\n  LOAD \"\" CODE 16000\n",
                            {"--labels", "--diagnostics=gnu", "prog.bas", "prog.tap",
                             "--code=game.bin@32768"},
                            "prog.bas", files);
  EXPECT_EQ(r.exitStatus, 0);
  EXPECT_EQ(r.err,
            "prog.bas:3:3: warning: Line 10, statement 3 loads CODE at 16000, into the ROM "
            "(block 3 \"game\")\n");
}

// A blank behind a final backslash ends the continuation: the error it
// leads to in the next text line says so.
TEST(Hints, ABlankAfterTheFinalBackslash) {
  RunOutcome r = RunTambrix("LET a=1+\\ \n2\n", {"--labels", "--diagnostics=gnu", "prog.bas"});
  EXPECT_EQ(r.exitStatus, 1);
  EXPECT_EQ(r.err,
            "prog.bas:2:1: error: Line number 2 is smaller than previous line number 10\n"
            "prog.bas:2:1: note: the blank after the final \\ of text line 1 ends the "
            "continuation; remove it\n");
}

}  // namespace
