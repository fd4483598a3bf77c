// In-process conversion of the large bundled listing, with and without the
// syntax check: listing bytes per second and time per line. The listing is
// read from memory and the tape written to memory, so the figures are the
// converter's own; BM_WholeRun adds the files and the command line.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "driver/command_line.h"
#include "driver/line_loop.h"
#include "media/tap_writer.h"

namespace {

const std::string kListingPath = TAMBRIX_SOURCE_DIR "/bench/large.bas";

std::string ReadListing() {
  std::ifstream in(kListingPath, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void Report(benchmark::State& state, const std::string& listing) {
  long lines = 0;
  for (char c : listing) lines += c == '\n';
  state.SetBytesProcessed(state.iterations() * static_cast<long>(listing.size()));
  state.counters["ns_per_line"] = benchmark::Counter(
      static_cast<double>(state.iterations() * lines),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void Convert(benchmark::State& state, bool check) {
  std::string listing = ReadListing();
  std::vector<char> tape(64 * 1024);
  for (auto _ : state) {
    RunState run;
    TapWriter writer;
    run.settings.quiet = true;
    run.settings.syntaxCheck = check;
    FILE* source = fmemopen(listing.data(), listing.size(), "r");
    FILE* output = fmemopen(tape.data(), tape.size(), "w");
    BeginTapFile(run, writer, output);
    ConvertListing(run, source, writer, output);
    if (FinishTapFile(run, writer, output) != FinishResult::COMPLETE || !run.conversion.conversionOk) {
      state.SkipWithError("conversion failed");
    }
    std::fclose(source);
    std::fclose(output);
  }
  Report(state, listing);
}

void BM_ConvertChecked(benchmark::State& state) { Convert(state, true); }
void BM_ConvertUnchecked(benchmark::State& state) { Convert(state, false); }

void BM_WholeRun(benchmark::State& state) {
  std::string output = "/tmp/tambrix-bench-" + std::to_string(getpid()) + ".tap";
  const char* argv[] = {"tambrix", "-q", kListingPath.c_str(), output.c_str()};
  for (auto _ : state) {
    if (TambrixMain(4, argv) != 0) state.SkipWithError("conversion failed");
  }
  Report(state, ReadListing());
  unlink(output.c_str());
}

BENCHMARK(BM_ConvertChecked)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ConvertUnchecked)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WholeRun)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
