// listbasic (from fuse-emulator-utils, written by others) lists the tapes of
// the bundled examples exactly as their checked-in expected listings say.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/run_binary.h"

namespace {

// Gives the tape to listbasic as a file of its own, named by process id, and returns standard
// output and error merged. The exit status is dropped, so a failed run shows up as a listing that
// differs.
std::string RunListbasic(const std::string& tap) {
  std::string path = testing::TempDir() + "listbasic-" + std::to_string(getpid()) + ".tap";
  std::ofstream(path, std::ios::binary) << tap;
  std::string text;
  if (FILE* pipe = popen(("listbasic '" + path + "' 2>&1").c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) text.append(buf, n);
    pclose(pipe);
  }
  unlink(path.c_str());
  return text;
}

TEST(Listbasic, BundledExamplesListAsExpected) {
  if (std::system("command -v listbasic >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "listbasic is not installed";
  }
  // Counts the listings compared, so that a walk that finds no .listbasic file fails at the end
  // instead of passing with nothing tested.
  int compared = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(
           std::filesystem::path(TAMBRIX_SOURCE_DIR) / "examples")) {
    std::filesystem::path expected = entry.path();
    if (expected.extension() != ".listbasic") continue;
    std::filesystem::path listing = expected;
    // For x.listbasic the tape is built from x.bas in the same folder.
    listing.replace_extension(".bas");
    SCOPED_TRACE(listing.string());
    RunOutcome run = RunTambrix(ReadFile(listing), {"-q", "prog.bas"});
    ASSERT_EQ(0, run.exitStatus) << run.err;
    EXPECT_EQ(ReadFile(expected), RunListbasic(run.Tap()));
    ++compared;
  }
  EXPECT_GT(compared, 0);
}

}  // namespace
