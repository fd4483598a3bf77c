// Every medium the lister reads comes down to the blocks a TAP would hold,
// with what the medium said about them beside: where each block sits and
// what its reader met on the way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "media/tap_reader.h"

enum class MediumKind { TAP, TZX, PZX, CSW, WAV, Z80, SNA, SZX, PLUS3DOS, DSK, TRD, SCL, MDR };

// "TZX", "+3DOS file", ... for messages.
const char* MediumName(MediumKind kind);
// The --format value that rebuilds the medium: a disk, a cartridge and a
// TZX as themselves, the others (a recording, a snapshot) as a TAP.
const char* RebuildFormat(MediumKind kind);

struct BlockOrigin {
  std::string place;       // " (at 1:05)", " (file GAME.BAS)": follows "Block N"; may be empty
  bool fromAudio = false;  // decoded from a recording: a bad checksum means misread bytes
  // Byte by byte of the block's bytes (flag first): read from an edge or a
  // bit the decoder was not sure of. Empty when every byte is sure.
  std::vector<bool> doubtful;
};

struct Medium {
  MediumKind kind = MediumKind::TAP;
  TapImage tape;
  std::vector<BlockOrigin> origins;  // one for each block of tape
  std::vector<std::string> notes;    // warnings about the medium, each a line without its end
  // A snapshot's program: a machine's memory keeps no autostart line.
  bool snapshot = false;
};

// The two blocks of a file as the ROM saves it to tape: a header (type,
// name padded with blanks to 10 bytes, the length of data, two parameters)
// and the data block, each with its checksum.
void AddTapeFile(Medium& medium, uint8_t type, const std::string& name, const std::string& data,
                 unsigned parameter1, unsigned parameter2, const std::string& place);
// One block: flag and contents, its checksum worked out.
void AddTapeBlock(Medium& medium, uint8_t flag, const std::string& contents,
                  const std::string& place);
// One block as a tape holds it, its checksum as it stands.
void AddRawBlock(Medium& medium, const std::string& bytes, const BlockOrigin& origin);

// "1:05" for 65.3 seconds.
std::string MinutesSeconds(double seconds);

// Little-endian reads, from a position the caller has checked.
inline unsigned Byte(const std::string& s, size_t at) { return static_cast<uint8_t>(s[at]); }
inline unsigned Word(const std::string& s, size_t at) { return Byte(s, at) | Byte(s, at + 1) << 8; }
inline unsigned long Triple(const std::string& s, size_t at) {
  return Word(s, at) | static_cast<unsigned long>(Byte(s, at + 2)) << 16;
}
inline unsigned long Dword(const std::string& s, size_t at) {
  return Word(s, at) | static_cast<unsigned long>(Word(s, at + 2)) << 16;
}
