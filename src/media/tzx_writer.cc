#include "media/tzx_writer.h"

#include <cstdio>
#include <cstring>

#include "media/medium_files.h"

namespace {

constexpr char SIGNATURE[8] = {'Z', 'X', 'T', 'a', 'p', 'e', '!', 0x1A};
constexpr uint8_t MAJOR = 1, MINOR = 20;
constexpr uint8_t STANDARD_SPEED = 0x10, ARCHIVE_INFO = 0x32;
// Text IDs of the archive info block.
constexpr uint8_t INFO_TITLE = 0x00, INFO_AUTHOR = 0x02, INFO_YEAR = 0x03;

void AddText(std::vector<uint8_t>& body, int& count, uint8_t id, const std::string& text) {
  if (text.empty()) return;
  size_t length = text.size() > 255 ? 255 : text.size();
  body.push_back(id);
  body.push_back(static_cast<uint8_t>(length));
  body.insert(body.end(), text.begin(), text.begin() + static_cast<long>(length));
  ++count;
}

}  // namespace

bool WriteTzx(const std::vector<TapeBlock>& blocks, const TzxInfo& info, bool withFileHeader,
              ByteSink& sink) {
  std::vector<uint8_t> out;
  if (withFileHeader) {
    out.insert(out.end(), SIGNATURE, SIGNATURE + sizeof SIGNATURE);
    out.push_back(MAJOR);
    out.push_back(MINOR);
  }
  std::vector<uint8_t> texts;
  int count = 0;
  AddText(texts, count, INFO_TITLE, info.title);
  AddText(texts, count, INFO_AUTHOR, info.author);
  AddText(texts, count, INFO_YEAR, info.year);
  if (count > 0) {
    out.push_back(ARCHIVE_INFO);
    PutLittleWord(out, static_cast<unsigned>(texts.size() + 1));
    out.push_back(static_cast<uint8_t>(count));
    out.insert(out.end(), texts.begin(), texts.end());
  }
  for (const TapeBlock& block : blocks) {
    out.push_back(STANDARD_SPEED);
    PutLittleWord(out, TZX_PAUSE_MS);
    PutLittleWord(out, static_cast<unsigned>(block.size() + 1));
    uint8_t sum = 0;
    for (uint8_t b : block) sum ^= b;
    out.insert(out.end(), block.begin(), block.end());
    out.push_back(sum);
  }
  return Put(sink, out);
}

namespace {

// The length of a block's body behind its ID, from the fields at `at`
// (`left` bytes there); -1 for an unknown ID, -2 when the fields
// themselves are cut.
long long BodyLength(uint8_t id, const uint8_t* at, size_t left) {
  auto need = [&](size_t n) { return left >= n; };
  auto w = [&](size_t i) { return static_cast<long long>(at[i] | at[i + 1] << 8); };
  auto t = [&](size_t i) { return w(i) | static_cast<long long>(at[i + 2]) << 16; };
  auto l = [&](size_t i) { return w(i) | w(i + 2) << 16; };
  switch (id) {
    case 0x10: return need(4) ? 4 + w(2) : -2;
    case 0x11: return need(18) ? 18 + t(15) : -2;
    case 0x12: return 4;
    case 0x13: return need(1) ? 1 + 2LL * at[0] : -2;
    case 0x14: return need(10) ? 10 + t(7) : -2;
    case 0x15: return need(8) ? 8 + t(5) : -2;
    case 0x18: case 0x19: return need(4) ? 4 + l(0) : -2;
    case 0x20: case 0x23: case 0x24: return 2;
    case 0x21: case 0x30: return need(1) ? 1 + at[0] : -2;
    case 0x22: case 0x25: case 0x27: return 0;
    case 0x26: return need(2) ? 2 + 2 * w(0) : -2;
    case 0x28: case 0x32: return need(2) ? 2 + w(0) : -2;
    case 0x2A: case 0x2B: return need(4) ? 4 + l(0) : -2;
    case 0x31: return need(2) ? 2 + at[1] : -2;
    case 0x33: return need(1) ? 1 + 3LL * at[0] : -2;
    case 0x35: return need(20) ? 20 + l(16) : -2;
    case 0x5A: return 9;
    default: return -1;
  }
}

}  // namespace

std::string TzxProblem(const std::vector<uint8_t>& file, TzxContents* contents) {
  TzxContents counted;
  if (file.size() < 10 || std::memcmp(file.data(), SIGNATURE, sizeof SIGNATURE) != 0) {
    return "no TZX signature";
  }
  if (file[8] != MAJOR) return "TZX version " + std::to_string(file[8]) + " is not 1";
  size_t pos = 10;
  for (int number = 1; pos < file.size(); ++number) {
    uint8_t id = file[pos++];
    long long length = BodyLength(id, file.data() + pos, file.size() - pos);
    if (length == -1) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "0x%02X", id);
      return "block " + std::to_string(number) + " has the unknown ID " + hex;
    }
    if (length < 0 || static_cast<unsigned long long>(length) > file.size() - pos) {
      return "block " + std::to_string(number) + " runs past the end of the file";
    }
    if (id == STANDARD_SPEED || id == 0x11 || id == 0x14) ++counted.dataBlocks;
    // Pause, length 19, then a header's flag 0 and a program's type 0.
    if (id == STANDARD_SPEED && LittleWord(&file[pos + 2]) == 19 && file[pos + 4] == 0 &&
        file[pos + 5] == 0) {
      counted.holdsProgram = true;
    }
    pos += static_cast<size_t>(length);
  }
  if (contents) *contents = counted;
  return "";
}
