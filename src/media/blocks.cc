#include "media/blocks.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/report.h"
#include "media/tap_reader.h"

namespace {

constexpr size_t NAME_BYTES = 10;
// A block's length field counts flag, contents and checksum in 16 bits.
constexpr size_t MAX_BLOCK_LENGTH = 65535;
constexpr uint8_t HEADER_FLAG = 0x00;
constexpr uint8_t DATA_FLAG = 0xFF;
constexpr uint8_t CODE_TYPE = 3;

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The whole of [text, end) as an address of 0 to 65535.
bool ParseAddress(const char* text, const char* end, unsigned& address) {
  unsigned base = 10;
  if (end - text > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text += 2;
  } else if (end - text > 1 && text[0] == '$') {
    base = 16;
    ++text;
  }
  if (text == end) return false;
  unsigned long value = 0;
  for (; text < end; ++text) {
    int digit = HexDigit(*text);
    if (digit < 0 || static_cast<unsigned>(digit) >= base) return false;
    value = value * base + static_cast<unsigned>(digit);
    if (value > 65535) return false;
  }
  address = static_cast<unsigned>(value);
  return true;
}

bool TakeName(const char* text, BlockRequest& request) {
  if (std::strlen(text) > NAME_BYTES) return false;
  request.haveName = true;
  request.name = text;
  return true;
}

void PutWord(TapeBlock& block, unsigned value) {
  block.push_back(static_cast<uint8_t>(value & 0xFF));
  block.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
}

TapeBlock CodeHeader(const std::string& name, unsigned start, size_t length) {
  TapeBlock header = {HEADER_FLAG, CODE_TYPE};
  std::string padded = name.substr(0, NAME_BYTES);
  padded.resize(NAME_BYTES, ' ');
  header.insert(header.end(), padded.begin(), padded.end());
  PutWord(header, static_cast<unsigned>(length));
  PutWord(header, start);
  PutWord(header, CODE_PARAMETER);
  return header;
}

// Reads the whole file, but never more than MAX_BLOCK_FILE + 1 bytes: one
// byte more than allowed is enough to refuse it.
bool ReadBlockFile(RunState& run, const std::string& name, std::vector<uint8_t>& data) {
  int fd = open(name.c_str(), O_RDONLY);
  struct stat st;
  if (fd >= 0 && fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    close(fd);
    fd = -1;
    errno = EISDIR;
  }
  if (fd < 0) {
    ReportSystemError(run, ("ERROR - Cannot open block file " + name).c_str(), name.c_str());
    return false;
  }
  data.assign(MAX_BLOCK_FILE + 1, 0);
  size_t have = 0;
  while (have < data.size()) {
    ssize_t got = read(fd, data.data() + have, data.size() - have);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      ReportSystemError(run, ("ERROR - Cannot read block file " + name).c_str(), name.c_str());
      close(fd);
      return false;
    }
    if (got == 0) break;
    have += static_cast<size_t>(got);
  }
  close(fd);
  data.resize(have);
  // The read took room for the largest file; a tape holds many small ones.
  data.shrink_to_fit();
  if (have > MAX_BLOCK_FILE) {
    ReportError(run, "ERROR - Block file %s is larger than %zu bytes\n", name.c_str(),
                MAX_BLOCK_FILE);
    return false;
  }
  if (have == 0) {
    ReportError(run, "ERROR - Block file %s is empty\n", name.c_str());
    return false;
  }
  return true;
}

bool BuildOne(RunState& run, const BlockRequest& request, std::vector<TapeBlock>& blocks) {
  const char* file = request.file.c_str();
  if (request.kind == BlockKind::CODE && request.address < SCREEN_START) {
    ReportError(run, "ERROR - Block file %s would load at %u, in the ROM (below %u)\n",
                file, request.address, SCREEN_START);
    return false;
  }
  std::vector<uint8_t> data;
  if (!ReadBlockFile(run, request.file, data)) return false;
  std::string name = request.haveName ? request.name : DefaultBlockName(request.file);
  switch (request.kind) {
    case BlockKind::CODE:
      if (request.address + data.size() > 65536) {
        ReportError(run,
                    "ERROR - Block file %s (%zu bytes) does not fit at %u: it would end "
                    "past 65535\n",
                    file, data.size(), request.address);
        return false;
      }
      blocks.push_back(CodeHeader(name, request.address, data.size()));
      break;
    case BlockKind::SCREEN:
      if (data.size() != SCREEN_BYTES) {
        ReportError(run, "ERROR - Screen file %s holds %zu bytes, a screen %zu\n", file,
                    data.size(), SCREEN_BYTES);
        return false;
      }
      blocks.push_back(CodeHeader(name, SCREEN_START, data.size()));
      break;
    case BlockKind::HEADERLESS:
    case BlockKind::STORED: {
      // Flag and checksum, or only the checksum, come on top.
      size_t most = MAX_BLOCK_LENGTH - (request.kind == BlockKind::HEADERLESS ? 2 : 1);
      if (data.size() > most) {
        ReportError(run,
                    "ERROR - Block file %s (%zu bytes) is too long for one tape block "
                    "(at most %zu)\n",
                    file, data.size(), most);
        return false;
      }
      if (request.kind == BlockKind::STORED) {
        blocks.push_back(std::move(data));
        return true;
      }
      break;
    }
  }
  data.insert(data.begin(), DATA_FLAG);
  blocks.push_back(std::move(data));
  return true;
}

}  // namespace

bool ParseCodeValue(const char* value, BlockRequest& request) {
  request = BlockRequest{};
  request.kind = BlockKind::CODE;
  for (const char* at = std::strchr(value, '@'); at; at = std::strchr(at + 1, '@')) {
    if (at == value) continue;
    const char* colon = std::strchr(at + 1, ':');
    const char* end = colon ? colon : at + 1 + std::strlen(at + 1);
    if (!ParseAddress(at + 1, end, request.address)) continue;
    // No name is that long: the '@' belongs to the file's name.
    if (colon && !TakeName(colon + 1, request)) continue;
    request.file.assign(value, at);
    return true;
  }
  return false;
}

bool ParseScreenValue(const char* value, BlockRequest& request) {
  request = BlockRequest{};
  request.kind = BlockKind::SCREEN;
  const char* colon = std::strrchr(value, ':');
  // A file whose name holds a colon ("title:1.scr") is taken whole when it
  // exists and the name cut at the colon does not.
  struct stat st;
  if (colon && stat(value, &st) == 0 && stat(std::string(value, colon).c_str(), &st) != 0) {
    colon = nullptr;
  }
  request.file = colon ? std::string(value, colon) : std::string(value);
  if (request.file.empty()) return false;
  return !colon || TakeName(colon + 1, request);
}

bool ParseFileValue(const char* value, BlockKind kind, BlockRequest& request) {
  request = BlockRequest{};
  request.kind = kind;
  request.file = value;
  return !request.file.empty();
}

std::string DefaultBlockName(const std::string& file) {
  size_t slash = file.rfind('/');
  std::string part = slash == std::string::npos ? file : file.substr(slash + 1);
  // As with output names, a '.' that begins the name starts no extension.
  size_t dot = part.rfind('.');
  if (dot != std::string::npos && dot > 0) part.resize(dot);
  return part.substr(0, NAME_BYTES);
}

bool BuildTapeBlocks(RunState& run, const std::vector<BlockRequest>& requests,
                     std::vector<TapeBlock>& blocks) {
  blocks.clear();
  for (const BlockRequest& request : requests) {
    if (!BuildOne(run, request, blocks)) return false;
  }
  return true;
}

void AppendTapBlocks(const std::vector<TapeBlock>& blocks, std::vector<uint8_t>& out) {
  for (const TapeBlock& block : blocks) {
    size_t length = block.size() + 1;
    out.push_back(static_cast<uint8_t>(length & 0xFF));
    out.push_back(static_cast<uint8_t>(length >> 8));
    uint8_t sum = 0;
    for (uint8_t b : block) sum ^= b;
    out.insert(out.end(), block.begin(), block.end());
    out.push_back(sum);
  }
}

namespace {

// Reads up to size bytes at offset `at`, as many as the file holds there.
// -1 on a read error.
ssize_t ReadAt(int fd, uint8_t* data, size_t size, off_t at) {
  size_t have = 0;
  while (have < size) {
    ssize_t got = pread(fd, data + have, size - have, at + static_cast<off_t>(have));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return -1;
    if (got == 0) break;
    have += static_cast<size_t>(got);
  }
  return static_cast<ssize_t>(have);
}

}  // namespace

bool CheckExistingTape(RunState& run, const std::string& name, int fd, ExistingTape& tape) {
  tape = ExistingTape{};
  // One block at a time, so that a tape of any size takes one block's
  // memory; the file is never held whole.
  std::vector<uint8_t> block(MAX_BLOCK_LENGTH);
  enum { SOUND, STRAY_BYTE, TOO_SHORT, PAST_THE_END, BAD_CHECKSUM } fault = SOUND;
  off_t at = 0;
  bool readFailed = false;
  for (;;) {
    uint8_t lengthField[2];
    ssize_t got = ReadAt(fd, lengthField, 2, at);
    if ((readFailed = got < 0)) break;
    // The reader takes an empty file for no tape; here it is a sound start.
    if (got == 0) break;
    if (got == 1) {
      fault = STRAY_BYTE;
      break;
    }
    at += 2;
    ++tape.blocks;  // counts up to the block at fault
    size_t length = lengthField[0] | static_cast<size_t>(lengthField[1]) << 8;
    if (length < 2) {
      fault = TOO_SHORT;
      break;
    }
    got = ReadAt(fd, block.data(), length, at);
    if ((readFailed = got < 0)) break;
    if (static_cast<size_t>(got) < length) {
      fault = PAST_THE_END;
      break;
    }
    at += static_cast<off_t>(length);
    uint8_t sum = 0;
    for (size_t i = 0; i < length; ++i) sum ^= block[i];
    if (sum != 0) {
      fault = BAD_CHECKSUM;
      break;
    }
    if (length == HEADER_BLOCK_LENGTH && block[0] == HEADER_FLAG && block[1] == 0) {
      tape.holdsProgram = true;
    }
  }
  if (readFailed) {
    ReportSystemError(run, ("ERROR - Cannot read " + name).c_str(), name.c_str());
    return false;
  }
  const char* file = name.c_str();
  switch (fault) {
    case SOUND:
      return true;
    case STRAY_BYTE:
      ReportError(run, "ERROR - Cannot append to %s: it is no TAP file (a stray byte after "
                       "its last block)\n", file);
      break;
    case TOO_SHORT:
      ReportError(run, "ERROR - Cannot append to %s: it is no TAP file (block %d is shorter "
                       "than a flag and a checksum)\n", file, tape.blocks);
      break;
    case PAST_THE_END:
      ReportError(run, "ERROR - Cannot append to %s: it is no TAP file (block %d runs past "
                       "the end of the file)\n", file, tape.blocks);
      break;
    case BAD_CHECKSUM:
      ReportError(run, "ERROR - Cannot append to %s: it is no TAP file (block %d has a "
                       "wrong checksum)\n", file, tape.blocks);
      break;
  }
  return false;
}
