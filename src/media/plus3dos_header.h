// The 128-byte header that +3DOS puts in front of every file it writes, on
// a disk or on its own: a signature, the file's whole length and the 8-byte
// header a tape file would carry. Shared by the writers and the readers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

constexpr size_t PLUS3DOS_HEADER_BYTES = 128;
// Layout: 0 "PLUS3DOS", 8 0x1A (a soft end of file), 9 issue, 10 version,
// 11 file length (4 bytes, the header included), 15 type, 16 length,
// 18 first parameter, 20 second parameter, 22 unused, 23..126 reserved
// (zero), 127 checksum: the sum of bytes 0 to 126, modulo 256.
constexpr char PLUS3DOS_SIGNATURE[8] = {'P', 'L', 'U', 'S', '3', 'D', 'O', 'S'};
constexpr uint8_t PLUS3DOS_SOFT_EOF = 0x1A;
constexpr uint8_t PLUS3DOS_ISSUE = 1;
constexpr uint8_t PLUS3DOS_VERSION = 0;
constexpr size_t PLUS3DOS_FILE_LENGTH_AT = 11;
constexpr size_t PLUS3DOS_TYPE_AT = 15;
constexpr size_t PLUS3DOS_LENGTH_AT = 16;
constexpr size_t PLUS3DOS_PARAM1_AT = 18;
constexpr size_t PLUS3DOS_PARAM2_AT = 20;
constexpr size_t PLUS3DOS_CHECKSUM_AT = 127;

// The fields a tape header also has: type 0 a program (param1 its autostart
// line, 32768 or more for none; param2 the offset of its variables), type 3
// bytes (param1 the load address, param2 32768).
struct Plus3DosHeader {
  uint32_t fileLength = 0;  // header included
  uint8_t type = 0;
  uint16_t length = 0;
  uint16_t param1 = 0;
  uint16_t param2 = 0;
};

inline uint8_t Plus3DosChecksum(const uint8_t* header) {
  unsigned sum = 0;
  for (size_t i = 0; i < PLUS3DOS_CHECKSUM_AT; ++i) sum += header[i];
  return static_cast<uint8_t>(sum);
}

inline void PutPlus3DosHeader(const Plus3DosHeader& fields,
                              uint8_t (&out)[PLUS3DOS_HEADER_BYTES]) {
  std::memset(out, 0, sizeof out);
  std::memcpy(out, PLUS3DOS_SIGNATURE, sizeof PLUS3DOS_SIGNATURE);
  out[8] = PLUS3DOS_SOFT_EOF;
  out[9] = PLUS3DOS_ISSUE;
  out[10] = PLUS3DOS_VERSION;
  for (int i = 0; i < 4; ++i) {
    out[PLUS3DOS_FILE_LENGTH_AT + i] = static_cast<uint8_t>(fields.fileLength >> (8 * i));
  }
  out[PLUS3DOS_TYPE_AT] = fields.type;
  auto word = [&](size_t at, uint16_t value) {
    out[at] = static_cast<uint8_t>(value & 0xFF);
    out[at + 1] = static_cast<uint8_t>(value >> 8);
  };
  word(PLUS3DOS_LENGTH_AT, fields.length);
  word(PLUS3DOS_PARAM1_AT, fields.param1);
  word(PLUS3DOS_PARAM2_AT, fields.param2);
  out[PLUS3DOS_CHECKSUM_AT] = Plus3DosChecksum(out);
}

// False unless `in` begins with a whole header: signature, soft end of file
// and checksum right (issue and version are not judged).
inline bool ReadPlus3DosHeader(const uint8_t* in, size_t size, Plus3DosHeader& fields) {
  if (size < PLUS3DOS_HEADER_BYTES ||
      std::memcmp(in, PLUS3DOS_SIGNATURE, sizeof PLUS3DOS_SIGNATURE) != 0 ||
      in[8] != PLUS3DOS_SOFT_EOF || in[PLUS3DOS_CHECKSUM_AT] != Plus3DosChecksum(in)) {
    return false;
  }
  auto word = [&](size_t at) {
    return static_cast<uint16_t>(in[at] | in[at + 1] << 8);
  };
  fields.fileLength = 0;
  for (int i = 3; i >= 0; --i) {
    fields.fileLength = fields.fileLength << 8 | in[PLUS3DOS_FILE_LENGTH_AT + i];
  }
  fields.type = in[PLUS3DOS_TYPE_AT];
  fields.length = word(PLUS3DOS_LENGTH_AT);
  fields.param1 = word(PLUS3DOS_PARAM1_AT);
  fields.param2 = word(PLUS3DOS_PARAM2_AT);
  return true;
}
