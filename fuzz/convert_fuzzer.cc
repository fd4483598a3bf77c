// Runs a whole conversion in-process on each input: the first three bytes
// pick the switches and long options, the rest is the listing. A crash, a
// sanitizer report or an input that takes more CPU time than its size
// allows (CheckCpuTime) fails the run.
//
// Byte 0, switches: bit 0 -q, 1 -w, 2 -c, 3 -n, 4 -a with bits 5 to 7 (times
// 1400) as its line, 5 -sFUZZ.
// Byte 1, long options: bit 0 --diagnostics=gnu, 1 --labels, 2 --append,
// 3 --check-loader, 4 block files, 5 -a@start, 6 --labels=1,1 (the most
// lines) in place of --labels, 7 --dialect=zmakebas.
// Byte 2, the medium: bits 0 to 3 pick --format (0 and 10 to 15: none),
// bit 4 --boot, bit 5 --title, --author and --year, bit 6 --wav-bits=16.
//
// Whole tapes: with --append a length word and that many bytes come first,
// the file appended to; with block files a count byte (0 to 3) and per
// block a kind byte, an address word, a flag byte, a length word and the
// file's bytes. Flag bit 0 pads the file with zeros to a size at a limit,
// bits 4 to 7 give a name of that many of its first bytes, and bit 3 hands
// the parser the file's first bytes as the whole option value instead.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "driver/command_line.h"
#include "fuzz_support.h"

namespace {

WorkFiles work;

// Reads from the input as far as it goes.
struct Input {
  const uint8_t* data;
  size_t size, pos = 0;
  unsigned Byte() { return pos < size ? data[pos++] : 0; }
  unsigned Word() { return Byte() | Byte() << 8; }
  std::string Bytes(size_t n) {
    if (n > size - pos) n = size - pos;
    std::string bytes(reinterpret_cast<const char*>(data + pos), n);
    pos += n;
    return bytes;
  }
};

void WriteFile(const std::string& path, const std::string& contents) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::abort();
  std::fwrite(contents.data(), 1, contents.size(), f);
  std::fclose(f);
}

// The options of the blocks, their files written.
void AddBlocks(Input& in, std::vector<std::string>& args) {
  static const char* const kKinds[] = {"--code=", "--screen=", "--headerless=", "--block="};
  static const size_t kLimits[] = {6912, 49152, 65533, 65537};
  unsigned count = in.Byte() % 4;
  for (unsigned n = 0; n < count; ++n) {
    unsigned kind = in.Byte() % 4, address = in.Word(), flags = in.Byte();
    std::string contents = in.Bytes(in.Word());
    std::string file = work.Path("block" + std::to_string(n) + ".bin");
    if (flags & 0x08) {
      // Whatever text the parser gets, up to a zero byte.
      args.push_back(kKinds[kind] + std::string(contents.c_str()));
      continue;
    }
    std::string name = contents.substr(0, flags >> 4);
    if (flags & 0x01) contents.resize(kLimits[(flags >> 1) & 3], '\0');
    WriteFile(file, contents);
    std::string value = file;
    if (kind == 0) value += "@" + std::to_string(address);
    if (kind < 2 && (flags >> 4) > 0) value += ":" + std::string(name.c_str());
    args.push_back(kKinds[kind] + value);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Banner, progress, warnings and (with -e) errors: keep them off the
  // fuzzer's own report stream.
  static bool quietStdout = std::freopen("/dev/null", "w", stdout) != nullptr;
  if (!quietStdout) std::abort();
  if (size < 3) return 0;
  const std::string sourcePath = work.Path("prog.bas"), outputPath = work.Path("prog.tap");
  uint8_t switches = data[0], options = data[1], medium = data[2];
  Input in{data, size, 3};
  std::vector<std::string> blockArgs;
  if (options & 0x04) {
    WriteFile(outputPath, in.Bytes(in.Word()));
    blockArgs.push_back("--append");
  }
  if (options & 0x10) AddBlocks(in, blockArgs);
  if (options & 0x08) blockArgs.push_back("--check-loader");
  WriteFile(sourcePath, in.Bytes(size - in.pos));

  std::vector<std::string> args = {"tambrix", "-e"};
  if (switches & 0x01) args.push_back("-q");
  if (switches & 0x02) args.push_back("-w");
  if (switches & 0x04) args.push_back("-c");
  if (switches & 0x08) args.push_back("-n");
  if (switches & 0x10) args.push_back("-a" + std::to_string((switches >> 5) * 1400));
  if (switches & 0x20) args.push_back("-sFUZZ");
  if (options & 0x01) args.push_back("--diagnostics=gnu");
  if (options & 0x40) {
    args.push_back("--labels=1,1");
  } else if (options & 0x02) {
    args.push_back("--labels");
  }
  if (options & 0x20) args.push_back("-a@start");
  if (options & 0x80) args.push_back("--dialect=zmakebas");
  static const char* const kFormats[] = {"tap", "tzx", "wav", "plus3dos", "raw",
                                         "dsk", "trd", "scl", "mdr"};
  if ((medium & 0x0F) >= 1 && (medium & 0x0F) <= 9) {
    args.push_back(std::string("--format=") + kFormats[(medium & 0x0F) - 1]);
    // Recordings at the lowest rate: a long program is minutes of sound.
    if ((medium & 0x0F) == 3) args.push_back("--wav-rate=11025");
  }
  if (medium & 0x10) args.push_back("--boot");
  if (medium & 0x20) {
    args.insert(args.end(), {"--title=FUZZ TITLE", "--author=fuzz", "--year=2027"});
  }
  if (medium & 0x40) args.push_back("--wav-bits=16");
  args.push_back(sourcePath);
  args.push_back(outputPath);
  args.insert(args.end(), blockArgs.begin(), blockArgs.end());
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());

  double start = ThreadCpuMilliseconds();
  {
    // The gnu form writes everything to stderr.
    QuietStderr quiet;
    TambrixMain(static_cast<int>(argv.size()), argv.data());
  }
  // The conversion is linear in its input: under the sanitizers a label
  // listing in the zmakebas dialect takes up to some 2 ms a KiB.
  CheckCpuTime(start, size, 200, 4);
  work.Clear();
  return 0;
}
