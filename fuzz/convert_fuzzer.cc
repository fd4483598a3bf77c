// Runs a whole conversion in-process on each input: the first two bytes pick
// the switches and long options, the rest is the listing. A crash, a sanitizer report or an input
// slower than 100 ms fails the run.
//
// Whole tapes: with --append (options bit 2) a length word and that many
// bytes come first, the file appended to; with blocks (bit 1) a count byte
// (0 to 3) and per block a kind byte, an address word, a flag byte, a
// length word and the file's bytes. Flag bit 0 pads the file with zeros to
// a size at a limit, bits 4 to 7 give a name of that many of its first
// bytes, and bit 3 hands the parser the file's first bytes as the whole
// option value instead.
//
// Options bits 4 to 7 pick the medium (--format, in the order of its help;
// a recording at the lowest rate, to stay fast); 9 and above add --boot to
// the medium of that number less 9, so that refusals are reached too.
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

std::string sourcePath, outputStem, blockStem;

struct FuzzedMedium {
  const char* option;
  const char* extension;  // of the output, so that --append finds its file
};
constexpr FuzzedMedium kMedia[] = {
    {"--format=tap", ".tap"}, {"--format=tzx", ".tzx"}, {"--format=wav", ".wav"},
    {"--format=plus3dos", ".p3d"}, {"--format=raw", ".raw"}, {"--format=dsk", ".dsk"},
    {"--format=trd", ".trd"}, {"--format=scl", ".scl"}, {"--format=mdr", ".mdr"},
};
constexpr unsigned kMediaCount = sizeof kMedia / sizeof kMedia[0];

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
    std::string file = blockStem + std::to_string(n) + ".bin";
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

void Setup() {
  std::string dir = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp";
  std::string stem = dir + "/tambrix-fuzz-" + std::to_string(getpid());
  sourcePath = stem + ".bas";
  outputStem = stem;
  blockStem = stem + "-block";
  // Banner, progress, warnings and (with -e) errors: keep them off the
  // fuzzer's own report stream.
  if (!std::freopen("/dev/null", "w", stdout)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (sourcePath.empty()) Setup();
  if (size < 2) return 0;
  uint8_t switches = data[0], options = data[1];
  Input in{data, size, 2};
  const FuzzedMedium& medium = kMedia[(options >> 4) % kMediaCount];
  const std::string outputPath = outputStem + medium.extension;
  std::vector<std::string> blockArgs = {medium.option};
  if ((options >> 4) >= kMediaCount) blockArgs.push_back("--boot");
  if (medium.extension == std::string(".wav")) blockArgs.push_back("--wav-rate=11025");
  if (options & 0x04) {
    WriteFile(outputPath, in.Bytes(in.Word()));
    blockArgs.push_back("--append");
  }
  if (options & 0x02) AddBlocks(in, blockArgs);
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
  if (options & 0x02) args.push_back("--labels");
  if ((options & 0x06) == 0x06) args.push_back("-a@start");
  args.push_back(sourcePath);
  args.push_back(outputPath);
  args.insert(args.end(), blockArgs.begin(), blockArgs.end());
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
