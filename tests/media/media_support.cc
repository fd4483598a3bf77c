#include "media/media_support.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "support/run_binary.h"

namespace fs = std::filesystem;

namespace {

std::string Word16(unsigned v) { return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8 & 0xFF)}; }
std::string Word32(unsigned long v) { return Word16(v & 0xFFFF) + Word16(v >> 16 & 0xFFFF); }

}  // namespace

bool HaveTool(const char* tool) {
  return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

bool ToolsRequired() {
  const char* value = std::getenv("TAMBRIX_MEDIA_TESTS");
  return value && std::string(value) == "required";
}

Scratch::Scratch() {
  char tmpl[] = "/tmp/tbxmedia-XXXXXX";
  dir = mkdtemp(tmpl);
}

Scratch::~Scratch() { fs::remove_all(dir); }

void Scratch::Write(const std::string& name, const std::string& bytes) const {
  std::ofstream(dir / name, std::ios::binary) << bytes;
}

std::string Scratch::Read(const std::string& name) const { return ReadFile(dir / name); }

int Scratch::Shell(const std::string& command, std::string* out) const {
  std::string o, e;
  int status = RunInFolder(dir, "/bin/bash", {"-c", command}, o, e);
  if (out) *out = o + e;
  return status;
}

Listed ListIn(const Scratch& scratch, const std::vector<std::string>& args) {
  Listed l;
  l.exitStatus = RunInFolder(scratch.dir, TAMBRIX_LIST_BINARY, args, l.out, l.err);
  return l;
}

std::vector<std::pair<std::string, std::string>> TestListings() {
  std::vector<std::pair<std::string, std::string>> listings;
  fs::path root(TAMBRIX_SOURCE_DIR);
  for (const char* name : {"examples/hello.bas", "examples/tour.bas", "examples/interfaces.bas",
                           "tests/cases/idioms.bas", "tests/cases/interface1.bas",
                           "tests/cases/machine128.bas"}) {
    fs::path path = root / name;
    listings.emplace_back(path.stem().string(), ReadFile(path));
  }
  return listings;
}

std::string MakeTap(const Scratch& scratch, const std::string& name, const std::string& listing) {
  scratch.Write(name + ".bas", listing);
  std::string out, err;
  RunInFolder(scratch.dir, TAMBRIX_BINARY, {"-q", name + ".bas", name + ".tap"}, out, err);
  return scratch.Read(name + ".tap");
}

std::vector<std::string> TapBlocks(const std::string& tap) {
  std::vector<std::string> blocks;
  size_t pos = 0;
  while (pos + 2 <= tap.size()) {
    size_t n = static_cast<uint8_t>(tap[pos]) | static_cast<size_t>(static_cast<uint8_t>(tap[pos + 1])) << 8;
    blocks.push_back(tap.substr(pos + 2, n));
    pos += 2 + n;
  }
  return blocks;
}

std::string PzxOf(const std::string& tap) {
  auto block = [](const std::string& tag, const std::string& body) {
    return tag + Word32(body.size()) + body;
  };
  std::string pzx = block("PZXT", std::string("\x01\x00", 2));
  for (const std::string& b : TapBlocks(tap)) {
    bool header = !b.empty() && static_cast<uint8_t>(b[0]) < 128;
    pzx += block("PULS", Word16(0x8000 | (header ? 8063 : 3223)) + Word16(2168) + Word16(667) +
                             Word16(735));
    std::string data = Word32(0x80000000ul | b.size() * 8) + Word16(945) + "\x02\x02" +
                       Word16(855) + Word16(855) + Word16(1710) + Word16(1710) + b;
    pzx += block("DATA", data);
    pzx += block("PAUS", Word32(3500000));
  }
  return pzx;
}

std::string MemoryWith(const std::string& tap, const std::string& variables) {
  std::vector<std::string> blocks = TapBlocks(tap);
  std::string data = blocks.at(1).substr(1, blocks[1].size() - 2);
  std::string memory(49152, '\0');
  auto put = [&memory](unsigned address, unsigned value) {
    memory[address - 16384] = static_cast<char>(value & 0xFF);
    memory[address - 16383] = static_cast<char>(value >> 8);
  };
  unsigned prog = 23755;
  memory.replace(prog - 16384, data.size(), data);
  unsigned vars = prog + static_cast<unsigned>(data.size());
  memory.replace(vars - 16384, variables.size(), variables);
  memory[vars + variables.size() - 16384] = '\x80';
  put(23635, prog);
  put(23627, vars);
  put(23641, vars + static_cast<unsigned>(variables.size()) + 1);
  return memory;
}

std::string Sna48Of(const std::string& memory) {
  std::string header(27, '\0');
  header[23] = '\x00';
  header[24] = '\xFF';  // SP
  return header + memory;
}

std::string Sna128Of(const std::string& memory) {
  std::string sna = Sna48Of(memory);
  sna += Word16(0x1303);
  sna += '\x10';  // ROM 1, bank 0 paged
  sna += '\0';
  for (int bank : {1, 3, 4, 6, 7}) sna += std::string(16384, static_cast<char>(bank));
  return sna;
}

namespace {

std::string Pack(const std::string& in) {
  std::string out;
  for (size_t i = 0; i < in.size();) {
    size_t run = 1;
    while (i + run < in.size() && in[i + run] == in[i] && run < 255) ++run;
    if (run >= 5 || (in[i] == '\xED' && run >= 2)) {
      out += "\xED\xED";
      out += static_cast<char>(run);
      out += in[i];
      i += run;
    } else if (in[i] == '\xED') {
      // A lone ED: the byte behind it is never the start of a run.
      out += in[i++];
      if (i < in.size()) out += in[i++];
    } else {
      out += in[i++];
    }
  }
  return out;
}

}  // namespace

std::string Z80v1Of(const std::string& memory, bool compressed) {
  std::string header(30, '\0');
  header[6] = '\x03';
  header[7] = '\x13';  // PC
  header[8] = '\x00';
  header[9] = '\xFF';  // SP
  header[12] = compressed ? '\x20' : '\x00';
  return header + (compressed ? Pack(memory) + std::string("\0\xED\xED\0", 4) : memory);
}

std::string Z80v2Of(const std::string& memory) {
  std::string header(30, '\0');
  header[8] = '\x00';
  header[9] = '\xFF';
  header[12] = '\x00';
  std::string extra(23, '\0');
  extra[0] = '\x03';
  extra[1] = '\x13';  // PC
  std::string z80 = header + Word16(23) + extra;
  // 48K pages: 8 at 16384, 4 at 32768, 5 at 49152.
  const int pages[3] = {8, 4, 5};
  for (int slot = 0; slot < 3; ++slot) {
    std::string packed = Pack(memory.substr(slot * 16384, 16384));
    z80 += Word16(static_cast<unsigned>(packed.size())) + static_cast<char>(pages[slot]) + packed;
  }
  return z80;
}

std::string Plus3dosOf(const std::string& header, const std::string& data) {
  std::string file(128, '\0');
  file.replace(0, 9, "PLUS3DOS\x1A");
  file[9] = 1;
  file.replace(11, 4, Word32(128 + data.size()));
  // The tape header's type and three words (flag and name left out).
  file.replace(15, 1, header.substr(1, 1));
  file.replace(16, 6, header.substr(12, 6));
  unsigned sum = 0;
  for (size_t i = 0; i < 127; ++i) sum += static_cast<uint8_t>(file[i]);
  file[127] = static_cast<char>(sum & 0xFF);
  return file + data;
}

std::pair<std::string, std::string> TrdosBasic(const std::string& name, const std::string& data,
                                               unsigned programLength, unsigned autostart) {
  std::string body = data + "\x80\xAA" + Word16(autostart);
  size_t sectors = (body.size() + 255) / 256;
  body.resize(sectors * 256, '\0');
  std::string entry = name;
  entry.resize(8, ' ');
  entry += 'B';
  entry += Word16(static_cast<unsigned>(data.size())) + Word16(programLength);
  entry += static_cast<char>(sectors);
  return {entry, body};
}

std::string SclOf(const std::vector<std::pair<std::string, std::string>>& files) {
  std::string scl = "SINCLAIR";
  scl += static_cast<char>(files.size());
  for (const auto& file : files) scl += file.first;
  for (const auto& file : files) scl += file.second;
  unsigned long sum = 0;
  for (char c : scl) sum += static_cast<uint8_t>(c);
  return scl + Word32(sum);
}
