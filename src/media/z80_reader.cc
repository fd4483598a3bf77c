#include "media/z80_reader.h"

#include "media/snapshot.h"

namespace {

constexpr size_t V1_HEADER = 30;
constexpr size_t PAGE = 16384;

int Version(const std::string& file) {
  if (file.size() < V1_HEADER) return 0;
  if (Word(file, 6) != 0) return 1;
  if (file.size() < V1_HEADER + 2) return 0;
  unsigned extra = Word(file, 30);
  if (extra == 23) return 2;
  if (extra == 54 || extra == 55) return 3;
  return 0;
}

bool Is128(int version, unsigned hardware) {
  // Version 2 numbers the 128K as 3 and 4; version 3 moved them to 4 and up.
  if (version == 2) return hardware >= 3;
  return hardware >= 4;
}

bool ReadV1(const std::string& file, std::string& memory, std::string& error) {
  unsigned flags = Byte(file, 12);
  if (flags == 255) flags = 1;
  if (flags & 0x20) {
    UnpackZ80(file, V1_HEADER, RAM_BYTES, true, memory);
  } else {
    memory = file.substr(V1_HEADER, RAM_BYTES);
  }
  if (memory.size() < RAM_BYTES) {
    error = "is a .z80 snapshot (version 1) whose memory is cut short";
    return false;
  }
  return true;
}

}  // namespace

bool IsZ80File(const std::string& file) {
  int version = Version(file);
  if (version != 1) return version != 0;
  // Version 1 has no mark of its own: its memory must come out as 48K,
  // compressed ending in 00 ED ED 00 right behind it, or the file be 48K
  // and the header.
  if (!(Byte(file, 12) & 0x20) || Byte(file, 12) == 255) return file.size() == V1_HEADER + RAM_BYTES;
  std::string memory;
  size_t used = UnpackZ80(file, V1_HEADER, RAM_BYTES, true, memory);
  size_t end = V1_HEADER + used;
  return memory.size() == RAM_BYTES && file.size() - end >= 4 &&
         file.compare(end, 4, std::string("\0\xED\xED\0", 4)) == 0;
}

bool ReadZ80File(const std::string& file, Medium& medium, std::string& error) {
  medium.kind = MediumKind::Z80;
  int version = Version(file);
  if (version == 0) {
    error = "is no .z80 snapshot of a version that is read (1, 2 or 3)";
    return false;
  }
  std::string memory;
  if (version == 1) {
    if (!ReadV1(file, memory, error)) return false;
    return AddSnapshotProgram(memory, medium, error);
  }
  size_t pos = V1_HEADER + 2 + Word(file, 30);
  if (pos > file.size()) {
    error = "is a .z80 snapshot cut short in its header";
    return false;
  }
  unsigned hardware = Byte(file, 34);
  bool is128 = Is128(version, hardware);
  unsigned paged = Byte(file, 35) & 7;
  // Which page of the file fills each 16K from 16384 up.
  unsigned want[3];
  if (is128) {
    want[0] = 5 + 3;
    want[1] = 2 + 3;
    want[2] = paged + 3;
  } else {
    want[0] = 8;
    want[1] = 4;
    want[2] = 5;
  }
  memory.assign(RAM_BYTES, '\0');
  bool found[3] = {false, false, false};
  while (pos < file.size()) {
    if (file.size() - pos < 3) {
      medium.notes.push_back("The snapshot ends inside a page's header; the pages before it are read");
      break;
    }
    unsigned length = Word(file, pos);
    unsigned page = Byte(file, pos + 2);
    pos += 3;
    bool raw = length == 0xFFFF;
    size_t stored = raw ? PAGE : length;
    if (stored > file.size() - pos) {
      medium.notes.push_back("Page " + std::to_string(page) +
                             " of the snapshot is cut short; what it holds is read");
      stored = file.size() - pos;
    }
    std::string bytes;
    if (raw) {
      bytes = file.substr(pos, stored);
    } else {
      UnpackZ80(file.substr(pos, stored), 0, PAGE, false, bytes);
    }
    bytes.resize(PAGE, '\0');
    for (int slot = 0; slot < 3; ++slot) {
      if (want[slot] == page && !found[slot]) {
        memory.replace(slot * PAGE, PAGE, bytes);
        found[slot] = true;
      }
    }
    pos += stored;
  }
  if (!found[0]) {
    error = "is a .z80 snapshot without the page that holds the system variables";
    return false;
  }
  return AddSnapshotProgram(memory, medium, error);
}
