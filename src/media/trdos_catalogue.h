// The TR-DOS catalogue: the 16-byte entry of a file (on a TRD disk; the SCL
// archive keeps its first 14 bytes), the disk information sector, and the
// SCL archive's frame. Shared by the writers and the readers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

constexpr size_t TRDOS_SECTOR_BYTES = 256;
constexpr unsigned TRDOS_SECTORS_PER_TRACK = 16;
// 80 cylinders of two sides; a logical track is one side of a cylinder
// (track 0 cylinder 0 side 0, track 1 cylinder 0 side 1, ...).
constexpr unsigned TRDOS_TRACKS = 160;
constexpr size_t TRD_IMAGE_BYTES = TRDOS_TRACKS * TRDOS_SECTORS_PER_TRACK * TRDOS_SECTOR_BYTES;
// Track 0 holds the catalogue (sectors 0 to 7) and the disk information
// (sector 8); files begin at track 1, sector 0.
constexpr unsigned TRDOS_MAX_FILES = 128;
constexpr size_t TRDOS_ENTRY_BYTES = 16;
constexpr size_t SCL_ENTRY_BYTES = 14;  // no start sector and track
constexpr unsigned TRDOS_FREE_SECTORS_NEW = (TRDOS_TRACKS - 1) * TRDOS_SECTORS_PER_TRACK;

// The disk information sector: offsets within it.
constexpr size_t TRDOS_INFO_SECTOR = 8;
constexpr size_t TRDOS_INFO_FIRST_FREE_SECTOR = 0xE1;
constexpr size_t TRDOS_INFO_FIRST_FREE_TRACK = 0xE2;
constexpr size_t TRDOS_INFO_DISK_TYPE = 0xE3;
constexpr size_t TRDOS_INFO_FILES = 0xE4;        // deleted ones included
constexpr size_t TRDOS_INFO_FREE_SECTORS = 0xE5;  // a word
constexpr size_t TRDOS_INFO_ID = 0xE7;
constexpr size_t TRDOS_INFO_BLANKS = 0xEA;  // 9 spaces
constexpr size_t TRDOS_INFO_DELETED = 0xF4;
constexpr size_t TRDOS_INFO_LABEL = 0xF5;   // 8 bytes
constexpr uint8_t TRDOS_DISK_80_TRACKS_2_SIDES = 0x16;
constexpr uint8_t TRDOS_ID = 0x10;
constexpr size_t TRDOS_LABEL_BYTES = 8;

constexpr size_t TRDOS_NAME_BYTES = 8;
constexpr char TRDOS_TYPE_BASIC = 'B';
constexpr char TRDOS_TYPE_CODE = 'C';
// A program's bytes on the disk are followed by 0x80 (the end of its
// variables), 0xAA and its autostart line, which the entry does not count.
constexpr uint8_t TRDOS_BASIC_END = 0x80;
constexpr uint8_t TRDOS_BASIC_AUTOSTART_MARK = 0xAA;
constexpr size_t TRDOS_BASIC_TAIL_BYTES = 4;

// Layout: 0 name (8, blank padded), 8 type, 9 first parameter, 11 second
// parameter, 13 length in sectors, 14 first sector, 15 first track. A
// program: param1 its length with variables, param2 without them. Bytes:
// param1 the load address, param2 the length. First byte 0: the end of the
// catalogue; 1: a deleted file.
struct TrdosEntry {
  char name[TRDOS_NAME_BYTES] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
  char type = TRDOS_TYPE_CODE;
  uint16_t param1 = 0, param2 = 0;
  uint8_t sectors = 0;
  uint8_t sector = 0, track = 0;
};

inline void PutTrdosEntry(const TrdosEntry& entry, uint8_t* out /* 16 bytes */) {
  std::memcpy(out, entry.name, TRDOS_NAME_BYTES);
  out[8] = static_cast<uint8_t>(entry.type);
  out[9] = static_cast<uint8_t>(entry.param1 & 0xFF);
  out[10] = static_cast<uint8_t>(entry.param1 >> 8);
  out[11] = static_cast<uint8_t>(entry.param2 & 0xFF);
  out[12] = static_cast<uint8_t>(entry.param2 >> 8);
  out[13] = entry.sectors;
  out[14] = entry.sector;
  out[15] = entry.track;
}

// `in` holds 16 bytes (or 14 of an SCL entry, withStart false).
inline TrdosEntry ReadTrdosEntry(const uint8_t* in, bool withStart = true) {
  TrdosEntry entry;
  std::memcpy(entry.name, in, TRDOS_NAME_BYTES);
  entry.type = static_cast<char>(in[8]);
  entry.param1 = static_cast<uint16_t>(in[9] | in[10] << 8);
  entry.param2 = static_cast<uint16_t>(in[11] | in[12] << 8);
  entry.sectors = in[13];
  if (withStart) {
    entry.sector = in[14];
    entry.track = in[15];
  }
  return entry;
}

// SCL: "SINCLAIR", the number of files, their 14-byte entries, the files'
// sectors in the same order, then the sum of every byte before it as a
// little-endian 32-bit word.
constexpr char SCL_SIGNATURE[8] = {'S', 'I', 'N', 'C', 'L', 'A', 'I', 'R'};
constexpr size_t SCL_CHECKSUM_BYTES = 4;
