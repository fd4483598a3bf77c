// The Microdrive cartridge image: up to 254 sectors of 543 bytes (a
// header, a record descriptor, 512 bytes of data, each part with its
// checksum as the Interface 1 works it out), then the write-protect byte.
#pragma once

#include <cstddef>
#include <cstdint>

namespace mdr {

constexpr size_t SECTOR_BYTES = 543;
constexpr size_t MAX_SECTORS = 254;
// The header.
constexpr size_t HDFLAG = 0;   // bit 0 set: a header
constexpr size_t HDNUMB = 1;   // the sector's number, 1 to 254
constexpr size_t HDNAME = 4;   // the cartridge's name, 10 bytes
constexpr size_t HDCHK = 14;   // of bytes 0 to 13
// The record descriptor.
constexpr size_t RECFLG = 15;  // bit 0 clear; bit 1: the file's last record; bit 2: a PRINT file
constexpr size_t RECNUM = 16;  // the record's number in its file, from 0
constexpr size_t RECLEN = 17;  // bytes of data it holds, at most 512
constexpr size_t RECNAM = 19;  // the file's name, 10 bytes
constexpr size_t DESCHK = 29;  // of bytes 15 to 28
constexpr size_t DATA = 30, DATA_BYTES = 512;
constexpr size_t DCHK = 542;   // of the 512 data bytes
constexpr unsigned LAST_RECORD = 0x02, PRINT_FILE = 0x04;
// The first record of a file begins with a tape header's fields: type,
// length, start, the program's length and the autostart line.
constexpr size_t FILE_HEADER_BYTES = 9;

// The Interface 1's checksum: the sum of the bytes, modulo 255.
inline uint8_t Checksum(const uint8_t* bytes, size_t n) {
  unsigned sum = 0;
  for (size_t i = 0; i < n; ++i) sum = (sum + bytes[i]) % 255;
  return static_cast<uint8_t>(sum);
}

}  // namespace mdr
