#include "media/medium_image.h"

#include <cstdio>

const char* MediumName(MediumKind kind) {
  switch (kind) {
    case MediumKind::TAP: return "TAP";
    case MediumKind::TZX: return "TZX";
    case MediumKind::PZX: return "PZX";
    case MediumKind::CSW: return "CSW";
    case MediumKind::WAV: return "WAV recording";
    case MediumKind::Z80: return "Z80 snapshot";
    case MediumKind::SNA: return "SNA snapshot";
    case MediumKind::SZX: return "SZX snapshot";
    case MediumKind::PLUS3DOS: return "+3DOS file";
    case MediumKind::DSK: return "+3 disk image";
    case MediumKind::TRD: return "TR-DOS disk image";
    case MediumKind::SCL: return "SCL archive";
    case MediumKind::MDR: return "Microdrive cartridge";
  }
  return "medium";
}

const char* RebuildFormat(MediumKind kind) {
  switch (kind) {
    case MediumKind::TZX: return "tzx";
    case MediumKind::PLUS3DOS: return "plus3dos";
    case MediumKind::DSK: return "dsk";
    case MediumKind::TRD: return "trd";
    case MediumKind::SCL: return "scl";
    case MediumKind::MDR: return "mdr";
    default: return "tap";
  }
}

void AddRawBlock(Medium& medium, const std::string& bytes, const BlockOrigin& origin) {
  TapBlock block;
  block.number = static_cast<int>(medium.tape.blocks.size()) + 1;
  block.length = bytes.size();
  block.bytes = bytes;
  medium.tape.blocks.push_back(std::move(block));
  medium.origins.push_back(origin);
}

void AddTapeBlock(Medium& medium, uint8_t flag, const std::string& contents,
                  const std::string& place) {
  std::string bytes(1, static_cast<char>(flag));
  bytes += contents;
  uint8_t sum = 0;
  for (char c : bytes) sum ^= static_cast<uint8_t>(c);
  bytes += static_cast<char>(sum);
  BlockOrigin origin;
  origin.place = place;
  AddRawBlock(medium, bytes, origin);
}

void AddTapeFile(Medium& medium, uint8_t type, const std::string& name, const std::string& data,
                 unsigned parameter1, unsigned parameter2, const std::string& place) {
  std::string header(1, static_cast<char>(type));
  std::string padded = name.substr(0, 10);
  padded.resize(10, ' ');
  header += padded;
  auto put = [&header](unsigned word) {
    header += static_cast<char>(word & 0xFF);
    header += static_cast<char>(word >> 8 & 0xFF);
  };
  put(static_cast<unsigned>(data.size()));
  put(parameter1);
  put(parameter2);
  AddTapeBlock(medium, 0x00, header, place);
  AddTapeBlock(medium, 0xFF, data, place);
}

std::string MinutesSeconds(double seconds) {
  long whole = seconds < 0 ? 0 : static_cast<long>(seconds);
  char text[32];
  std::snprintf(text, sizeof text, "%ld:%02ld", whole / 60, whole % 60);
  return text;
}
