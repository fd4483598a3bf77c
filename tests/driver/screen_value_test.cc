// --screen=FILE[:NAME]: the last ':' starts NAME, unless the whole value is
// a file that exists and the name cut at that ':' is not.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "support/run_binary.h"

namespace {

// The name in the header of the tape's third block (the screen's).
std::string ScreenName(const std::string& tap) {
  size_t at = 0;
  for (int block = 0; block < 2 && at + 2 <= tap.size(); ++block) {
    at += 2 + (static_cast<uint8_t>(tap[at]) | static_cast<uint8_t>(tap[at + 1]) << 8);
  }
  return at + 14 <= tap.size() ? tap.substr(at + 4, 10) : "";
}

TEST(ScreenValue, AWholeNameWithAColon) {
  const std::string screen(6912, '\x55');
  const struct {
    const char* what;
    std::map<std::string, std::string> files;
    std::string value;
    std::string name;  // padded; "" when refused
  } kCases[] = {
      {"the whole value names the file", {{"title:1.scr", screen}}, "title:1.scr", "title:1   "},
      {"both exist: the colon starts the name", {{"a:b", screen}, {"a", screen}}, "a:b",
       "b         "},
      {"the usual NAME", {{"t.scr", screen}}, "t.scr:LOADER", "LOADER    "},
  };
  for (const auto& c : kCases) {
    RunOutcome r = RunTambrix("10 LOAD \"\" SCREEN$\n",
                              {"-q", "prog.bas", "prog.tap", "--screen=" + c.value}, "prog.bas",
                              c.files);
    EXPECT_EQ(0, r.exitStatus) << c.what << ": " << r.err;
    EXPECT_EQ(c.name, ScreenName(r.Tap())) << c.what;
  }
}

}  // namespace
