// Messages beyond the spec's: --fatal-warnings, hints on a terminal, the
// summary of a whole tape, second lines for bad option values.
#include <gtest/gtest.h>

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
                            {"prog.bas", "prog.tap", "--code=game.bin@32768", "--headerless=raw.bin"},
                            "prog.bas", files);
  EXPECT_EQ(r.exitStatus, 0) << r.err;
  EXPECT_NE(r.out.find("Done! Listing contains 1 line.\nThe tape holds 3 blocks behind the "
                       "program.\n"),
            std::string::npos)
      << r.out;
  RunOutcome alone = RunTambrix("10 STOP\n", {"prog.bas", "prog.tap"});
  EXPECT_EQ(alone.out.find("behind the program"), std::string::npos);
}

}  // namespace
