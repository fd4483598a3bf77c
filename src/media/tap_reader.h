// Splits a TAP image into its blocks, as far as the file holds them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Each block is a two-byte length, then that many bytes: a flag, the
// contents and a checksum that makes the XOR of all of them zero.
struct TapBlock {
  int number = 0;      // 1-based, in file order
  size_t length = 0;   // as its length field says
  std::string bytes;   // flag, contents, checksum: what the file holds of them
  bool cut = false;    // the file ends inside the block
};

// No tape holds anywhere near this many blocks; a file of zeros would be
// millions of empty ones, each a record here.
constexpr size_t MAX_TAP_BLOCKS = 65536;

struct TapImage {
  std::vector<TapBlock> blocks;
  size_t strayBytes = 0;  // a lone byte behind the last block
  size_t unreadBytes = 0;  // behind block MAX_TAP_BLOCKS, not read as blocks
};

// False when the file is no TAP at all: empty, or its first block is no
// block (too short to hold a flag and a checksum, or running past the end).
// That first block is still in the image, for a caller that says why.
bool ReadTapImage(const std::string& file, TapImage& image);

int BlockFlag(const TapBlock& block);  // -1 for an empty block
// flag, type, name, three words, checksum
constexpr size_t HEADER_BLOCK_LENGTH = 19;
// A whole block of a header's length and flag; and of a program's type.
bool IsHeaderBlock(const TapBlock& block);
bool IsProgramHeader(const TapBlock& block);
bool ChecksumOk(const TapBlock& block);  // false for a cut or empty block
// A little-endian word of a block's bytes, at `at`.
inline unsigned WordAt(const std::string& bytes, size_t at) {
  return static_cast<uint8_t>(bytes[at]) |
         static_cast<unsigned>(static_cast<uint8_t>(bytes[at + 1])) << 8;
}
inline unsigned WordAt(const std::vector<uint8_t>& bytes, size_t at) {
  return bytes[at] | static_cast<unsigned>(bytes[at + 1]) << 8;
}

// A header's name bytes for a message: the printable ones as they are, the
// rest in hex as "{XX}".
std::string ShownTapeName(const std::string& name);

// The bytes between the flag and the checksum (to the end when cut).
std::string BlockContents(const TapBlock& block);
