// make -j4 over four listings, two of them failing, with --diagnostics=gnu:
// every message names its file, whatever order the jobs end in.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_binary.h"

namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

int Count(const std::vector<std::string>& lines, const std::string& line) {
  int n = 0;
  for (const std::string& l : lines) n += l == line;
  return n;
}

TEST(ParallelMake, EachFaultNamesItsFile) {
  if (access("/usr/bin/make", X_OK) != 0) GTEST_SKIP() << "no make";
  char tmpl[] = "/tmp/tbxmake-XXXXXX";
  std::string dir = mkdtemp(tmpl);
  const std::vector<std::pair<std::string, std::string>> listings = {
      {"a.bas", "10 PRINT \"a\"\n20 GO TO 10\n"},
      {"b.bas", "10 PRINT \"b\"\n\n30 GOTO 10\n"},
      {"c.bas", "10 BORDER 1\n20 PAUSE 0\n"},
      {"d.bas", "10 LET a$=\"x\"\n20 PRINT a$*2\n"},
  };
  for (const auto& [name, text] : listings) std::ofstream(dir + "/" + name) << text;
  // A failed recipe's tape goes, so make fails again next time.
  std::ofstream(dir + "/Makefile")
      << ".DELETE_ON_ERROR:\n"
         "all: a.tap b.tap c.tap d.tap\n"
         "%.tap: %.bas\n"
         "\t" TAMBRIX_BINARY " --diagnostics=gnu $< $@\n";

  // -k: both failures are reported whichever job ends first. The make
  // running these tests, if any, keeps its flags to itself.
  std::string out, err;
  int status = RunInFolder(dir, "/usr/bin/env",
                           {"-u", "MAKEFLAGS", "-u", "MFLAGS", "-u", "MAKELEVEL", "make",
                            "--no-print-directory", "-j4", "-k"},
                           out, err);
  EXPECT_EQ(2, status) << out << err;
  std::vector<std::string> lines = Lines(err);
  const std::vector<std::string> expected = {
      "b.bas:2:1: warning: Skipping empty ASCII line 2",
      "b.bas:3:4: error: line 30, statement 1: Expected keyword but got \"G\"",
      " 30 GOTO 10",
      "    ^",
      "b.bas:3:4: note: write GO TO for the Spectrum keyword",
      "d.bas:2:10: error: line 20, statement 1: Type conflict in expression",
      " 20 PRINT a$*2",
      "          ^",
  };
  for (const std::string& line : expected) EXPECT_EQ(1, Count(lines, line)) << line << "\n" << err;
  // Everything else is make's own: its words vary between versions, but it
  // names both failed targets.
  int failedTargets = 0;
  for (const std::string& line : lines) {
    if (Count(expected, line) > 0) continue;
    EXPECT_EQ(0u, line.find("make: ")) << line;
    failedTargets += line.find("b.tap] Error 1") != std::string::npos ||
                     line.find("d.tap] Error 1") != std::string::npos;
  }
  EXPECT_EQ(2, failedTargets) << err;
  // Standard output holds make's recipe lines only.
  for (const std::string& line : Lines(out)) {
    EXPECT_EQ(0u, line.find(TAMBRIX_BINARY " --diagnostics=gnu ")) << line;
  }

  for (const char* name : {"a.tap", "c.tap"}) {
    std::string tap = ReadFile(dir + "/" + name);
    EXPECT_FALSE(tap.empty()) << name;
    EXPECT_EQ("", ValidateTap(tap)) << name;
  }
  EXPECT_NE(0, access((dir + "/b.tap").c_str(), F_OK));
  EXPECT_NE(0, access((dir + "/d.tap").c_str(), F_OK));

  for (const char* name : {"Makefile", "a.bas", "b.bas", "c.bas", "d.bas", "a.tap", "c.tap"}) {
    unlink((dir + "/" + name).c_str());
  }
  EXPECT_EQ(0, rmdir(dir.c_str()));
}

}  // namespace
