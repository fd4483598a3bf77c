// Every listing of the project that converts: tambrix, then tambrix-list,
// then tambrix with the switches it printed gives the same TAP file.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "lister/lister_support.h"
#include "support/run_binary.h"

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> Listings() {
  fs::path root = TAMBRIX_SOURCE_DIR;
  std::vector<fs::path> found{root / "bench" / "large.bas"};
  for (const char* folder : {"examples", "tests"}) {
    for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
      if (entry.path().extension() == ".bas") found.push_back(entry.path());
    }
  }
  return found;
}

// The switches a listing is converted with: its .args file, if any, and a
// name, so that the header's name goes round too.
std::vector<std::string> SwitchesFor(const fs::path& listing) {
  std::vector<std::string> args;
  fs::path argsFile = listing;
  argsFile.replace_extension(".args");
  std::istringstream words(fs::exists(argsFile) ? ReadFile(argsFile) : "");
  for (std::string w; words >> w;) args.push_back(w);
  args.push_back("-s" + listing.stem().string().substr(0, 10));
  return args;
}

TEST(RoundTrip, ProjectListingsComeBackByteForByte) {
  int programs = 0, lines = 0;
  for (const fs::path& path : Listings()) {
    SCOPED_TRACE(path.string());
    std::vector<std::string> args = SwitchesFor(path);
    args.insert(args.end(), {"-q", "prog.bas"});
    RunOutcome first = RunTambrix(ReadFile(path), args);
    if (first.exitStatus != 0) continue;  // a listing made to fail
    // With --utf8 too, whether tambrix reads the characters or the
    // escapes stay.
    for (const char* utf8 : {"", "--utf8"}) {
      SCOPED_TRACE(utf8);
      std::vector<std::string> listArgs{"prog.tap", "out.bas"};
      if (*utf8) listArgs.insert(listArgs.begin(), utf8);
      ListOutcome listed = RunLister(first.Tap(), listArgs);
      EXPECT_EQ(0, listed.exitStatus) << listed.err;
      EXPECT_EQ("", listed.out);
      std::vector<std::string> again = PrintedSwitches(listed.err);
      again.insert(again.end(), {"-q", "prog.bas"});
      RunOutcome second = RunTambrix(listed.listing, again);
      ASSERT_EQ(0, second.exitStatus) << second.err;
      EXPECT_EQ(first.Tap(), second.Tap());
      if (*utf8) continue;
      ++programs;
      for (char c : listed.listing) lines += c == '\n';
    }
  }
  EXPECT_GE(programs, 9);
  std::printf("round trip: %d programs, %d lines, all byte for byte\n", programs, lines);
}

}  // namespace
