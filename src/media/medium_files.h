// The files of a tape as a disk or a cartridge holds them: each header
// block and the data block behind it become one file. Also the little
// helpers the media encoders share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "media/blocks.h"

// A file as its tape header describes it.
struct MediumFile {
  uint8_t type = 0;       // 0 program, 1 and 2 arrays, 3 bytes
  std::string name;       // the header's 10 bytes, trailing blanks cut off
  uint16_t length = 0;    // of data
  uint16_t param1 = 0;    // program: autostart line; bytes: load address
  uint16_t param2 = 0;    // program: variables offset; bytes: 32768
  std::vector<uint8_t> data;
  int block = 0;          // the header's 1-based number on the tape
};

constexpr uint8_t FILE_TYPE_PROGRAM = 0;
constexpr uint8_t FILE_TYPE_BYTES = 3;

// Pairs the blocks (the program's header and data first) into files.
// False when a block is no header with its data block behind it; `fault`
// then is its 1-based number and `why` says what it is ("a headerless
// block", "a header without its data block").
bool PairMediumFiles(const std::vector<TapeBlock>& blocks, std::vector<MediumFile>& files,
                     int& fault, std::string& why);

inline void PutLittleWord(std::vector<uint8_t>& out, unsigned value) {
  out.push_back(static_cast<uint8_t>(value & 0xFF));
  out.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
}
inline void PutLittleWord(uint8_t* at, unsigned value) {
  at[0] = static_cast<uint8_t>(value & 0xFF);
  at[1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}
inline void PutLittleLong(uint8_t* at, uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}
inline unsigned LittleWord(const uint8_t* at) { return at[0] | static_cast<unsigned>(at[1]) << 8; }
inline uint32_t LittleLong(const uint8_t* at) {
  return at[0] | static_cast<uint32_t>(at[1]) << 8 | static_cast<uint32_t>(at[2]) << 16 |
         static_cast<uint32_t>(at[3]) << 24;
}
