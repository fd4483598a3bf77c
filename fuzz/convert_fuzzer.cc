// Runs a whole conversion in-process on each input: the first byte picks the
// switches, the rest is the listing. Without -a (0x10), 0x40 turns label mode
// on and 0x80 adds an auto-start label to it. A crash, a sanitizer report or an input
// slower than 100 ms fails the run.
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
  if (size == 0) return 0;
  uint8_t switches = data[0];
  FILE* f = std::fopen(sourcePath.c_str(), "wb");
  if (!f) std::abort();
  std::fwrite(data + 1, 1, size - 1, f);
  std::fclose(f);

  std::vector<std::string> args = {"tambrix", "-e"};
  if (switches & 0x01) args.push_back("-q");
  if (switches & 0x02) args.push_back("-w");
  if (switches & 0x04) args.push_back("-c");
  if (switches & 0x08) args.push_back("-n");
  if (switches & 0x10) args.push_back("-a" + std::to_string((switches >> 5) * 1400));
  if (switches & 0x20) args.push_back("-sFUZZ");
  if ((switches & 0x50) == 0x40) {
    args.push_back("--labels");
    if (switches & 0x80) args.push_back("-a@start");
  }
  args.push_back(sourcePath);
  args.push_back(outputPath);
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());

  auto start = std::chrono::steady_clock::now();
  TambrixMain(static_cast<int>(argv.size()), argv.data());
  auto elapsed = std::chrono::steady_clock::now() - start;
  if (elapsed > std::chrono::milliseconds(100)) {
    std::fprintf(stderr, "slow input: %lld ms\n",
                 static_cast<long long>(
                     std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count()));
    std::abort();
  }
  return 0;
}
