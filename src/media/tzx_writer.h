// TZX 1.20: the file header, an archive info block (ID 0x32) when a title,
// author or year is given, and each block as a standard-speed data block
// (ID 0x10) with a pause of 1,000 ms behind it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "media/blocks.h"
#include "media/byte_sink.h"

struct TzxInfo {
  std::string title, author, year;  // each at most 255 bytes
};

constexpr unsigned TZX_PAUSE_MS = 1000;

// The 10-byte file header, unless appending (withFileHeader false), then
// the info block (if any text) and the blocks. False when the sink failed.
bool WriteTzx(const std::vector<TapeBlock>& blocks, const TzxInfo& info, bool withFileHeader,
              ByteSink& sink);

// What an existing TZX holds, as a run appending to it counts its blocks.
struct TzxContents {
  int dataBlocks = 0;         // blocks that carry data (IDs 0x10, 0x11, 0x14)
  bool holdsProgram = false;  // a standard-speed program header among them
};

// Walks an existing TZX file block by block. "" when it is one, every
// block of a known ID and whole; else what is wrong ("no TZX signature",
// "block 3 runs past the end of the file", "block 2 has the unknown ID 0x7F").
std::string TzxProblem(const std::vector<uint8_t>& file, TzxContents* contents = nullptr);
