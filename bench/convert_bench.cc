// In-process conversion of the large bundled listing, with and without the
// syntax check: listing bytes per second and time per line.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "driver/command_line.h"

namespace {

const std::string kListing = TAMBRIX_SOURCE_DIR "/bench/large.bas";

void Convert(benchmark::State& state, bool check) {
  std::ifstream in(kListing, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  std::string listing = text.str();
  long lines = 0;
  for (char c : listing) lines += c == '\n';
  std::string output = "/tmp/tambrix-bench-" + std::to_string(getpid()) + ".tap";
  const char* argv[] = {"tambrix", "-q", check ? "-q" : "-n", kListing.c_str(),
                        output.c_str()};
  for (auto _ : state) {
    int status = TambrixMain(5, argv);
    if (status != 0) state.SkipWithError("conversion failed");
  }
  state.SetBytesProcessed(state.iterations() * static_cast<long>(listing.size()));
  state.counters["ns_per_line"] = benchmark::Counter(
      static_cast<double>(state.iterations() * lines),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  unlink(output.c_str());
}

void BM_ConvertChecked(benchmark::State& state) { Convert(state, true); }
void BM_ConvertUnchecked(benchmark::State& state) { Convert(state, false); }

BENCHMARK(BM_ConvertChecked)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ConvertUnchecked)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
