// The bounded form of tests/faults/stress_outputs.py: sixteen runs at once
// on one output and on one appended tape, signals at random moments of
// writes and appends, and (as root) a full small file system. The script
// says what each trial left; run it by hand without --quick for more.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

TEST(StressOutputs, WhatParallelKilledAndFullRunsLeave) {
  if (std::system("command -v python3 > /dev/null 2>&1") != 0) GTEST_SKIP() << "no python3";
  std::string command = "python3 '" TAMBRIX_SOURCE_DIR
                        "/tests/faults/stress_outputs.py' --quick --tambrix '" TAMBRIX_BINARY
                        "' 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(nullptr, pipe);
  std::string report;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) report.append(buffer, n);
  int status = pclose(pipe);
  EXPECT_EQ(0, status) << report;
  EXPECT_NE(std::string::npos, report.find("\n0 problems\n")) << report;
}

}  // namespace
