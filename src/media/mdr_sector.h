// A Microdrive cartridge image (.mdr) as the Interface 1 leaves it on the
// tape loop: 254 sectors of 543 bytes, then one byte that is non-zero when
// the cartridge is write-protected. Shared by the writer and the reader.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr unsigned MDR_SECTORS = 254;
constexpr size_t MDR_SECTOR_BYTES = 543;
constexpr size_t MDR_IMAGE_BYTES = MDR_SECTORS * MDR_SECTOR_BYTES + 1;
constexpr size_t MDR_NAME_BYTES = 10;
constexpr size_t MDR_DATA_BYTES = 512;

// One sector: the header (15 bytes), the record descriptor (15 bytes), the
// data (512) and its checksum.
//  0 HDFLAG  1 for a header      1 HDNUMB  sector number, 254 down to 1
//  2 two unused bytes            4 HDNAME  the cartridge's name (10)
// 14 HDCHK   checksum of 0..13
// 15 RECFLG  bit 0 clear (a record), bit 1 the file's last record,
//            bit 2 set unless a PRINT file
// 16 RECNUM  the record's number in its file, from 0
// 17 RECLEN  the bytes of data used (a word, at most 512)
// 19 RECNAM  the file's name (10)
// 29 DESCHK  checksum of 15..28
// 30 data (512)                 542 DCHK   checksum of the data
constexpr size_t MDR_HDFLAG = 0, MDR_HDNUMB = 1, MDR_HDNAME = 4, MDR_HDCHK = 14;
constexpr size_t MDR_RECFLG = 15, MDR_RECNUM = 16, MDR_RECLEN = 17, MDR_RECNAM = 19,
                 MDR_DESCHK = 29, MDR_DATA = 30, MDR_DCHK = 542;
constexpr uint8_t MDR_HEADER_FLAG = 0x01;
constexpr uint8_t MDR_RECORD_EOF = 0x02;
constexpr uint8_t MDR_RECORD_NOT_PRINT = 0x04;

// The first record of a SAVEd file begins with a 9-byte header: type,
// length, start address, program length (a program's variables offset;
// 0xFFFF otherwise), autostart line (0xFFFF for none and for bytes).
constexpr size_t MDR_FILE_HEADER_BYTES = 9;
// Where a program starts when the Interface 1 has made no maps, as its
// SAVE records it.
constexpr uint16_t MDR_PROGRAM_START = 23813;

// The Interface 1's checksum: the bytes added with the carry folded back
// in, i.e. their sum modulo 255.
inline uint8_t MdrChecksum(const uint8_t* bytes, size_t size) {
  unsigned sum = 0;
  for (size_t i = 0; i < size; ++i) sum += bytes[i];
  return static_cast<uint8_t>(sum % 255);
}
