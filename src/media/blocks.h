// The blocks a whole tape carries behind its program: CODE files, loading
// screens, headerless data and blocks given byte for byte. Every file is
// read and judged before anything is written, so a bad one leaves no tape.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/run_state.h"

constexpr unsigned SCREEN_START = 16384;  // also the end of the ROM
constexpr size_t SCREEN_BYTES = 6912;
// The second parameter of a CODE header, as the ROM's SAVE writes it.
constexpr unsigned CODE_PARAMETER = 32768;
// A block file is refused beyond this, before more of it is read.
constexpr size_t MAX_BLOCK_FILE = 65536;

enum class BlockKind {
  CODE,        // header and data block, loaded at an address
  SCREEN,      // a CODE file of 6912 bytes at 16384
  HEADERLESS,  // a data block (flag 0xFF) alone
  STORED,      // the file is flag and contents of one block
};

// One block option as the command line gave it.
struct BlockRequest {
  BlockKind kind = BlockKind::CODE;
  std::string file;
  unsigned address = 0;   // CODE: 0 to 65535
  bool haveName = false;  // CODE, SCREEN: else the file's name gives it
  std::string name;       // at most 10 bytes
};

// "FILE@ADDRESS[:NAME]". ADDRESS decimal, 0x or $ hexadecimal, at most
// 65535; the first '@' followed by an address (and a NAME of at most 10
// bytes, if any) ends FILE, so FILE may hold '@' too. NAME may hold
// anything. False: malformed.
bool ParseCodeValue(const char* value, BlockRequest& request);
// "FILE[:NAME]": the last ':' starts NAME.
bool ParseScreenValue(const char* value, BlockRequest& request);
// "FILE", not empty; kind HEADERLESS or STORED.
bool ParseFileValue(const char* value, BlockKind kind, BlockRequest& request);

// The name a header gets when none is given: the file's name without its
// folder and extension, cut to 10 bytes ("games/jet.bin" -> "jet").
std::string DefaultBlockName(const std::string& file);

// One TAP block as written: flag and contents, without the length in front
// and the checksum behind.
using TapeBlock = std::vector<uint8_t>;

// Reads each requested file and turns it into its blocks, in order (a
// header and a data block for CODE and SCREEN). False after printing the
// first fault, an "ERROR - " message naming the file.
bool BuildTapeBlocks(RunState& run, const std::vector<BlockRequest>& requests,
                     std::vector<TapeBlock>& blocks);

// Appends each block as a TAP file holds it: length, flag and contents,
// checksum.
void AppendTapBlocks(const std::vector<TapeBlock>& blocks, std::vector<uint8_t>& out);

// What an existing tape that a run appends to holds.
struct ExistingTape {
  int blocks = 0;
  bool holdsProgram = false;  // a program header among them
};

// Reads the file a run appends to (fd, from its start; name for the
// messages) block by block as it streams, holding one block at a time:
// every block's length must fit the file and its checksum be right. False
// after printing what is wrong ("ERROR - Cannot append to NAME: it is no
// TAP file (...)", or the read error).
bool CheckExistingTape(RunState& run, const std::string& name, int fd, ExistingTape& tape);
