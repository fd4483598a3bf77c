// TR-DOS's catalogue: the first eight sectors of track 0 hold 128 entries
// of 16 bytes, the ninth the disk's own facts. SCL archives keep the same
// entries without their last two bytes (the file's sector and track).
#pragma once

#include <cstddef>

namespace trdos {

constexpr size_t SECTOR_BYTES = 256;
constexpr size_t SECTORS_PER_TRACK = 16;
constexpr size_t ENTRY_BYTES = 16, SCL_ENTRY_BYTES = 14;
constexpr size_t MAX_FILES = 128;
constexpr size_t NAME = 0, NAME_LENGTH = 8;
constexpr size_t TYPE = 8;        // 'B' BASIC, 'C' CODE, 'D' data, '#' stream
constexpr size_t PARAMETER1 = 9;  // BASIC: program and variables' length; CODE: its address
constexpr size_t PARAMETER2 = 11; // BASIC: the program's length; CODE: its length
constexpr size_t SECTORS = 13;    // how many sectors the file takes
constexpr size_t FIRST_SECTOR = 14, FIRST_TRACK = 15;
constexpr unsigned END_OF_CATALOGUE = 0x00, DELETED = 0x01;

// The disk information sector, sector 8 of track 0.
constexpr size_t INFO_SECTOR = 8 * SECTOR_BYTES;
constexpr size_t INFO_FILES = 0xE4, INFO_TRDOS_ID = 0xE7;
constexpr unsigned TRDOS_ID = 0x10;

// Behind a BASIC file's bytes: 0x80 0xAA and the autostart line.
constexpr unsigned AUTOSTART_MARK1 = 0x80, AUTOSTART_MARK2 = 0xAA;

constexpr char SCL_SIGNATURE[] = "SINCLAIR";  // 8 bytes, then the count of files

}  // namespace trdos
