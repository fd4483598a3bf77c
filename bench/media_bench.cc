// In-process listing of the large bundled program from each medium against
// its TAP (the readers' own cost, without a process's start), and a
// recording decoded: "x_real_time" is how many seconds of audio go by in
// one second of decoding.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "driver/line_loop.h"
#include "lister/lister.h"
#include "media/byte_sink.h"
#include "media/medium.h"
#include "media/medium_reader.h"
#include "media/tap_writer.h"

namespace {

const std::string kListingPath = TAMBRIX_SOURCE_DIR "/bench/large.bas";

// The large listing's TAP, made in memory as the converter makes it.
std::string LargeTap() {
  std::ifstream in(kListingPath, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  std::string listing = text.str();
  std::vector<char> tape(64 * 1024);
  RunState run;
  run.settings.quiet = true;
  TapWriter writer;
  FILE* source = fmemopen(listing.data(), listing.size(), "r");
  FILE* output = fmemopen(tape.data(), tape.size(), "w");
  BeginTapFile(run, writer, output);
  ConvertListing(run, source, writer, output);
  FinishTapFile(run, writer, output);
  std::fclose(source);
  std::fclose(output);
  // The header block, then the data block as long as its length says.
  size_t data = static_cast<uint8_t>(tape[21]) | static_cast<size_t>(static_cast<uint8_t>(tape[22])) << 8;
  return std::string(tape.data(), 2 + 19 + 2 + data);
}

std::vector<TapeBlock> Blocks(const std::string& tap) {
  std::vector<TapeBlock> blocks;
  for (size_t pos = 0; pos + 2 <= tap.size();) {
    size_t n = static_cast<uint8_t>(tap[pos]) | static_cast<size_t>(static_cast<uint8_t>(tap[pos + 1])) << 8;
    // Flag and contents: the checksum is the encoder's.
    blocks.emplace_back(tap.begin() + static_cast<long>(pos) + 2,
                        tap.begin() + static_cast<long>(pos + 1 + n));
    pos += 2 + n;
  }
  return blocks;
}

std::string Encoded(MediumFormat format, const std::string& tap) {
  RunState run;
  run.settings.quiet = true;
  MediumOptions options;
  options.fallbackName = "large";
  options.outputName = "large";
  std::vector<uint8_t> bytes;
  ByteSink sink = MemorySink(bytes);
  WriteMedium(run, format, options, Blocks(tap), sink);
  return std::string(bytes.begin(), bytes.end());
}

std::string SnaOf(const std::string& tap) {
  std::string data = tap.substr(2 + 19 + 2 + 1, tap.size() - (2 + 19 + 2 + 1) - 1);
  std::string memory(49152, '\0');
  unsigned prog = 23755, end = prog + static_cast<unsigned>(data.size());
  memory.replace(prog - 16384, data.size(), data);
  memory[end - 16384] = '\x80';
  auto put = [&memory](unsigned address, unsigned value) {
    memory[address - 16384] = static_cast<char>(value & 0xFF);
    memory[address - 16383] = static_cast<char>(value >> 8);
  };
  put(23635, prog);
  put(23627, end);
  put(23641, end + 1);
  std::string header(27, '\0');
  header[24] = '\xFF';
  return header + memory;
}

void List(benchmark::State& state, const std::string& image) {
  ListerSettings settings;
  settings.quiet = true;
  settings.noWarnings = true;
  for (auto _ : state) {
    ListerTally tally;
    std::vector<ProgramListing> programs;
    if (!ListTapImage(image, "bench", settings, tally, programs)) state.SkipWithError("not listed");
    benchmark::DoNotOptimize(programs);
  }
}

const std::string& Tap() {
  static const std::string tap = LargeTap();
  return tap;
}

void BM_ListTap(benchmark::State& state) { List(state, Tap()); }
void BM_ListTzx(benchmark::State& state) { List(state, Encoded(MediumFormat::TZX, Tap())); }
void BM_ListSna(benchmark::State& state) { List(state, SnaOf(Tap())); }
void BM_ListDsk(benchmark::State& state) { List(state, Encoded(MediumFormat::DSK, Tap())); }
void BM_ListMdr(benchmark::State& state) { List(state, Encoded(MediumFormat::MDR, Tap())); }

void BM_DecodeWav(benchmark::State& state) {
  std::string wav = Encoded(MediumFormat::WAV, Tap());
  // 44,100 one-byte samples a second behind a 44-byte header.
  double seconds = static_cast<double>(wav.size() - 44) / 44100;
  for (auto _ : state) {
    Medium medium;
    std::string error;
    if (!ReadMedium(wav, medium, error) || medium.tape.blocks.size() != 2) {
      state.SkipWithError("not decoded");
    }
  }
  state.counters["x_real_time"] =
      benchmark::Counter(seconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_ListTap)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ListTzx)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ListSna)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ListDsk)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ListMdr)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DecodeWav)->Unit(benchmark::kMillisecond);

}  // namespace
