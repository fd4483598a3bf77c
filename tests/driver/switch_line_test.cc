// A listing's own switches, a first line "#!tambrix SWITCHES": read in front
// of the command line's, which win; other switches are refused before
// anything is written.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/switch_line.h"
#include "support/run_binary.h"

namespace {

// The header's name, autostart and the program's first line number.
struct Header {
  std::string name;
  int autostart;
};

Header HeaderOf(const std::string& tap) {
  if (tap.size() < 24) return {"", -1};
  auto byte = [&](size_t i) { return static_cast<int>(static_cast<uint8_t>(tap[i])); };
  return {tap.substr(4, 10), byte(16) | byte(17) << 8};
}

struct SwitchCase {
  const char* what;
  std::string listing;
  std::vector<std::string> args;  // before prog.bas prog.tap; -q always
  std::string name;
  int autostart;
  std::vector<std::string> bodies;  // in hex
  int exitStatus = 0;
  std::string err = "";
};

const SwitchCase kCases[] = {
    {"name and autostart", "#!tambrix -a20 -sGAME\n10 CLS\n20 STOP\n", {}, "GAME      ", 20,
     {"FB 0D", "E2 0D"}},
    {"the command line wins", "#!tambrix -a20 -sGAME\n10 CLS\n", {"-a10", "-sOTHER"},
     "OTHER     ", 10, {"FB 0D"}},
    {"a quoted name, as tambrix-list writes it", "#!tambrix '-sMY GAME'\n10 CLS\n", {},
     "MY GAME   ", 32768, {"FB 0D"}},
    {"label mode and an autostart label", "\xEF\xBB\xBF#!tambrix --labels -a@go\n@go: CLS\n",
     {}, "          ", 10, {"FB 0D"}},
    {"the dialect and any case", "#!tambrix --dialect=zmakebas\n10 print \\{16}\\{2}\"x\"\n",
     {}, "          ", 32768, {"F5 10 02 22 78 22 0D"}},
    {"the command line's dialect wins", "#!tambrix --dialect=zmakebas\n10 PRINT \"\\a\"\n",
     {"--dialect=tambrix", "-w"}, "          ", 32768, {"F5 22 5C 61 22 0D"}},
    {"-c -n -w", "#!tambrix -c -n -w\n10 print a$=1\n", {}, "          ", 32768,
     {"F5 61 24 3D 31 0E 00 00 01 00 00 0D"}},
    {"nothing but the mark", "#!tambrix\n10 CLS\n", {}, "          ", 32768, {"FB 0D"}},
    {"only as the first line", "10 CLS\n#!tambrix -a10\n", {}, "", -1, {}, 1,
     "ERROR - Missing line number in ASCII line 2\n"},
    {"another switch", "#!tambrix -a10 -q\n10 CLS\n", {}, "", -1, {}, 1,
     "ERROR - Text line 1: the listing may give -c, -n, -w, -a, -s, --labels, --autostart "
     "and --dialect, not \"-q\"\n"},
    {"a file name", "#!tambrix game.tap\n10 CLS\n", {}, "", -1, {}, 1,
     "ERROR - Text line 1: the listing may give -c, -n, -w, -a, -s, --labels, --autostart "
     "and --dialect, not \"game.tap\"\n"},
    {"a bad value", "#!tambrix -a10000\n10 CLS\n", {}, "", -1, {}, 1,
     "Invalid auto-start line number 10000\n"},
    {"an open quote", "#!tambrix '-sA\n10 CLS\n", {}, "", -1, {}, 1,
     "ERROR - Text line 1: a quote of the switches is not closed\n"},
};

class SwitchLineTable : public testing::TestWithParam<SwitchCase> {};

TEST_P(SwitchLineTable, ReadsTheListingsSwitches) {
  const SwitchCase& c = GetParam();
  std::vector<std::string> args = {"-q"};
  args.insert(args.end(), c.args.begin(), c.args.end());
  args.insert(args.end(), {"prog.bas", "prog.tap"});
  RunOutcome r = RunTambrix(c.listing, args);
  EXPECT_EQ(r.exitStatus, c.exitStatus) << c.what;
  EXPECT_EQ(r.err, c.err) << c.what;
  if (c.autostart < 0) {
    // Refused before the output is touched.
    EXPECT_EQ(r.files.count("prog.tap"), c.err.find("Missing") == std::string::npos ? 0u : 1u);
    return;
  }
  std::string tap = r.Tap();
  Header h = HeaderOf(tap);
  EXPECT_EQ(h.name, c.name) << c.what;
  EXPECT_EQ(h.autostart, c.autostart) << c.what;
  std::vector<std::string> bodies;
  for (const std::string& body : TapBodies(tap)) bodies.push_back(ToHex(body));
  EXPECT_EQ(bodies, c.bodies) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Cases, SwitchLineTable, testing::ValuesIn(kCases));

TEST(SwitchLine, CountsAsTextLineOne) {
  RunOutcome r = RunTambrix("#!tambrix -a10\n10 PRINT \"a\"+1\n",
                            {"--diagnostics=gnu", "prog.bas", "prog.tap"});
  EXPECT_EQ(r.exitStatus, 1);
  EXPECT_EQ(r.err.substr(0, 14), "prog.bas:2:14:");
}

TEST(SwitchLine, WordsSplitAsAShellSplitsThem) {
  std::vector<std::string> words;
  ASSERT_TRUE(SplitSwitchWords("  -a10 '-sA B' \"-sC\\\"D\" -s\\ E $'-s\\x41\\'x'", words));
  EXPECT_EQ(words, (std::vector<std::string>{"-a10", "-sA B", "-sC\"D", "-s E", "-sA'x"}));
  words.clear();
  EXPECT_FALSE(SplitSwitchWords("'-sA", words));
}

}  // namespace
