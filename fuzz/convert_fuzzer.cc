// Runs a whole conversion in-process on each input: the first two bytes pick
// the switches and long options, the rest is the listing. A crash, a sanitizer report or an input
// slower than 100 ms fails the run.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "driver/command_line.h"

namespace {

std::string sourcePath, outputPath;

void Setup() {
  std::string dir = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp";
  std::string stem = dir + "/tambrix-fuzz-" + std::to_string(getpid());
  sourcePath = stem + ".bas";
  outputPath = stem + ".tap";
  // Banner, progress, warnings and (with -e) errors: keep them off the
  // fuzzer's own report stream.
  if (!std::freopen("/dev/null", "w", stdout)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (sourcePath.empty()) Setup();
  if (size < 2) return 0;
  uint8_t switches = data[0], options = data[1];
  FILE* f = std::fopen(sourcePath.c_str(), "wb");
  if (!f) std::abort();
  std::fwrite(data + 2, 1, size - 2, f);
  std::fclose(f);

  std::vector<std::string> args = {"tambrix", "-e"};
  if (switches & 0x01) args.push_back("-q");
  if (switches & 0x02) args.push_back("-w");
  if (switches & 0x04) args.push_back("-c");
  if (switches & 0x08) args.push_back("-n");
  if (switches & 0x10) args.push_back("-a" + std::to_string((switches >> 5) * 1400));
  if (switches & 0x20) args.push_back("-sFUZZ");
  if (options & 0x01) args.push_back("--diagnostics=gnu");
  args.push_back(sourcePath);
  args.push_back(outputPath);
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());

  // The gnu form writes everything to stderr, the fuzzer's own report
  // stream: send it to /dev/null for the run.
  int savedStderr = -1;
  if (options & 0x01) {
    std::fflush(stderr);
    savedStderr = dup(2);
    int null = open("/dev/null", O_WRONLY);
    if (savedStderr < 0 || null < 0 || dup2(null, 2) < 0) std::abort();
    close(null);
  }
  auto start = std::chrono::steady_clock::now();
  TambrixMain(static_cast<int>(argv.size()), argv.data());
  auto elapsed = std::chrono::steady_clock::now() - start;
  if (savedStderr >= 0) {
    std::fflush(stderr);
    dup2(savedStderr, 2);
    close(savedStderr);
  }
  if (elapsed > std::chrono::milliseconds(100)) {
    std::fprintf(stderr, "slow input: %lld ms\n",
                 static_cast<long long>(
                     std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count()));
    std::abort();
  }
  return 0;
}
