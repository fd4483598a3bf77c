#include "media/medium_reader.h"

#include "media/csw_reader.h"
#include "media/dsk_reader.h"
#include "media/mdr_reader.h"
#include "media/plus3dos_reader.h"
#include "media/pzx_reader.h"
#include "media/scl_reader.h"
#include "media/sna_reader.h"
#include "media/szx_reader.h"
#include "media/trd_reader.h"
#include "media/tzx_reader.h"
#include "media/wav_decoder.h"
#include "media/z80_reader.h"

namespace {

// A TAP whose blocks fill the file exactly, each with its checksum right:
// no other kind is taken for it.
bool IsCleanTap(const std::string& file) {
  // Walked in place: a disk of zeros would be a great many empty blocks.
  size_t pos = 0;
  while (pos < file.size()) {
    if (file.size() - pos < 2) return false;
    size_t length = Word(file, pos);
    pos += 2;
    if (length < 2 || length > file.size() - pos) return false;
    uint8_t sum = 0;
    for (size_t i = 0; i < length; ++i) sum ^= static_cast<uint8_t>(file[pos + i]);
    if (sum != 0) return false;
    pos += length;
  }
  return !file.empty();
}

}  // namespace

bool ReadMedium(const std::string& file, Medium& medium, std::string& error) {
  medium = Medium{};
  error.clear();
  // Kinds with a signature of their own first, then those known by their
  // shape: TR-DOS's mark in its information sector, the cartridge's sector
  // checksums, the snapshots' lengths and headers.
  if (IsTzxFile(file)) return ReadTzxFile(file, medium, error);
  if (IsPzxFile(file)) return ReadPzxFile(file, medium, error);
  if (IsCswFile(file)) return ReadCswFile(file, medium, error);
  if (IsWavFile(file)) return ReadWavFile(file, medium, error);
  if (IsSzxFile(file)) return ReadSzxFile(file, medium, error);
  if (IsPlus3dosFile(file)) return ReadPlus3dosFile(file, medium, error);
  if (IsDskFile(file)) return ReadDskFile(file, medium, error);
  if (IsSclFile(file)) return ReadSclFile(file, medium, error);
  if (!IsCleanTap(file)) {
    if (IsTrdFile(file)) return ReadTrdFile(file, medium, error);
    if (IsMdrFile(file)) return ReadMdrFile(file, medium, error);
    if (IsSnaFile(file)) return ReadSnaFile(file, medium, error);
    if (IsZ80File(file)) return ReadZ80File(file, medium, error);
  }
  medium.kind = MediumKind::TAP;
  bool tap = ReadTapImage(file, medium.tape);
  medium.origins.assign(medium.tape.blocks.size(), BlockOrigin{});
  return tap;
}
