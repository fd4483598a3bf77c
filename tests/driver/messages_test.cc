// Messages beyond the spec's: --fatal-warnings, hints on a terminal, the
// summary of a whole tape, second lines for bad option values.
#include <gtest/gtest.h>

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

}  // namespace
