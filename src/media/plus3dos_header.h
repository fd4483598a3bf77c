// The 128-byte header +3DOS puts in front of a file's data: its
// signature, the whole file's length and a tape header's own fields.
#pragma once

#include <cstddef>
#include <cstdint>

namespace plus3dos {

constexpr char SIGNATURE[] = "PLUS3DOS\x1A";  // 9 bytes
constexpr size_t SIGNATURE_LENGTH = 9;
constexpr size_t ISSUE = 9, VERSION = 10;
constexpr size_t FILE_LENGTH = 11;  // 4 bytes: header and data
constexpr size_t TYPE = 15;         // the tape header's type, then
constexpr size_t DATA_LENGTH = 16;  // its three words
constexpr size_t PARAMETER1 = 18;   // BASIC: the autostart line; CODE: the address
constexpr size_t PARAMETER2 = 20;   // BASIC: the program's length without its variables
constexpr size_t CHECKSUM = 127;    // the sum of bytes 0 to 126, modulo 256
constexpr size_t HEADER_BYTES = 128;

}  // namespace plus3dos
