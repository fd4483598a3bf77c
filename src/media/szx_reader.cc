#include "media/szx_reader.h"

#include "media/inflate.h"
#include "media/snapshot.h"

namespace {

constexpr size_t HEADER = 8;
constexpr size_t PAGE = 16384;

// The machines whose memory is the 48K's: 16K, 48K, the Timex ones, NTSC 48K.
bool Is48(unsigned machine) {
  return machine == 0 || machine == 1 || machine == 8 || machine == 9 || machine == 12 ||
         machine == 15;
}

}  // namespace

bool IsSzxFile(const std::string& file) {
  return file.size() >= 4 && file.compare(0, 4, "ZXST") == 0;
}

bool ReadSzxFile(const std::string& file, Medium& medium, std::string& error) {
  medium.kind = MediumKind::SZX;
  if (file.size() < HEADER) {
    error = "is an .szx snapshot cut short in its header";
    return false;
  }
  bool is48 = Is48(Byte(file, 6));
  unsigned paged = 0;
  std::string pages[8];
  bool have[8] = {};
  size_t pos = HEADER;
  while (pos < file.size()) {
    if (file.size() - pos < 8) {
      medium.notes.push_back("The snapshot ends inside a block's header; the blocks before it are read");
      break;
    }
    std::string id = file.substr(pos, 4);
    unsigned long long size = Dword(file, pos + 4);
    if (size > file.size() - pos - 8) {
      medium.notes.push_back("The snapshot's " + id +
                             " block runs past its end; the blocks before it are read");
      break;
    }
    std::string body = file.substr(pos + 8, static_cast<size_t>(size));
    pos += 8 + static_cast<size_t>(size);
    if (id == "SPCR" && body.size() >= 2) paged = Byte(body, 1) & 7;
    if (id != "RAMP" || body.size() < 3) continue;
    unsigned page = Byte(body, 2);
    if (page > 7) continue;
    std::string bytes;
    if (Word(body, 0) & 1) {
      InflateResult result = InflateBounded(body.substr(3), PAGE, bytes);
      if (result != InflateResult::OK) {
        medium.notes.push_back("RAM page " + std::to_string(page) + " of the snapshot " +
                               (result == InflateResult::TOO_LARGE
                                    ? "expands beyond 16 KiB"
                                    : "holds a damaged zlib stream") +
                               "; what came out is read");
      }
    } else {
      bytes = body.substr(3, PAGE);
    }
    bytes.resize(PAGE, '\0');
    pages[page] = bytes;
    have[page] = true;
  }
  unsigned slots[3] = {5, 2, is48 ? 0 : paged};
  if (!have[5]) {
    error = "is an .szx snapshot without RAM page 5, which holds the system variables";
    return false;
  }
  std::string memory;
  for (unsigned slot : slots) memory += have[slot] ? pages[slot] : std::string(PAGE, '\0');
  return AddSnapshotProgram(memory, medium, error);
}
