#include "media/tzx_reader.h"

#include <cstdio>

#include "media/csw_reader.h"
#include "media/pulse_decoder.h"

namespace {

const char kSignature[] = "ZXTape!\x1A";
constexpr size_t HEADER = 10;

std::string Hex(unsigned id) {
  char text[8];
  std::snprintf(text, sizeof text, "%02X", id);
  return text;
}

// The note for block `index` (1-based, in the TZX) of type `id`.
std::string About(int index, unsigned id) {
  return "TZX block " + std::to_string(index) + " (ID " + Hex(id) + ")";
}

// A direct recording: each bit one sample of the level, so runs of like
// bits are the pulses.
void DecodeDirect(const std::string& data, unsigned long bitCount, double tstatesPerSample,
                  PulseDecoder& decoder) {
  unsigned long run = 0;
  int level = -1;
  for (unsigned long i = 0; i < bitCount; ++i) {
    int bit = static_cast<uint8_t>(data[i / 8]) >> (7 - i % 8) & 1;
    if (bit != level && run > 0) {
      FeedPulse(decoder, static_cast<double>(run) * tstatesPerSample, 0);
      run = 0;
    }
    level = bit;
    ++run;
  }
  if (run > 0) FeedPulse(decoder, static_cast<double>(run) * tstatesPerSample, 0);
  FinishPulses(decoder);
}

// Generalised data (ID 0x19) whose data symbols are two, each a run of
// pulses: one bit a symbol, as the ROM's own blocks are often stored, so
// the bits are the block's bytes (the shorter symbol 0). False for any
// other alphabet, which only a custom loader reads.
bool AddGeneralisedData(const std::string& data, const BlockOrigin& origin, Medium& medium) {
  if (data.size() < 14) return false;
  unsigned long long pilotSymbols = Dword(data, 2), dataSymbols = Dword(data, 8);
  unsigned pilotPulses = Byte(data, 6), pilotAlphabet = Byte(data, 7) ? Byte(data, 7) : 256;
  unsigned dataPulses = Byte(data, 12), dataAlphabet = Byte(data, 13) ? Byte(data, 13) : 256;
  if (dataAlphabet != 2 || dataSymbols == 0 || dataSymbols % 8 != 0) return false;
  unsigned long long at = 14;
  if (pilotSymbols > 0) at += pilotAlphabet * (1ull + 2 * pilotPulses) + 3 * pilotSymbols;
  unsigned long long symbolBytes = 1ull + 2 * dataPulses;
  if (at + 2 * symbolBytes > data.size()) return false;
  // Each symbol's length: the sum of its pulses, up to the first of 0.
  unsigned long length[2] = {0, 0};
  for (int symbol = 0; symbol < 2; ++symbol) {
    for (unsigned pulse = 0; pulse < dataPulses; ++pulse) {
      unsigned tstates = Word(data, static_cast<size_t>(at + symbol * symbolBytes + 1 + 2 * pulse));
      if (tstates == 0) break;
      length[symbol] += tstates;
    }
  }
  at += 2 * symbolBytes;
  unsigned long long bytes = dataSymbols / 8;
  if (length[0] == length[1] || bytes > data.size() - at) return false;
  std::string block = data.substr(static_cast<size_t>(at), static_cast<size_t>(bytes));
  if (length[0] > length[1]) {
    for (char& c : block) c = static_cast<char>(~c);
  }
  AddRawBlock(medium, block, origin);
  return true;
}

}  // namespace

bool IsTzxFile(const std::string& file) {
  return file.size() >= 8 && file.compare(0, 8, kSignature) == 0;
}

bool ReadTzxFile(const std::string& file, Medium& medium, std::string& error) {
  medium.kind = MediumKind::TZX;
  if (file.size() < HEADER) {
    error = "is a TZX file cut short in its header";
    return false;
  }
  if (Byte(file, 8) != 1) {
    error = "is a TZX file of version " + std::to_string(Byte(file, 8)) + "." +
            std::to_string(Byte(file, 9)) + " (1.x is read)";
    return false;
  }
  bool flowNoted = false;
  size_t pos = HEADER;
  int index = 0;
  while (pos < file.size()) {
    ++index;
    unsigned id = Byte(file, pos);
    size_t left = file.size() - pos - 1;
    size_t at = pos + 1;
    // The fixed part of each block before its data, and where its data's
    // length is (bytes of it) inside that part.
    size_t fixed = 0, lengthAt = 0, lengthBytes = 0;
    switch (id) {
      case 0x10: fixed = 4; lengthAt = 2; lengthBytes = 2; break;
      case 0x11: fixed = 18; lengthAt = 15; lengthBytes = 3; break;
      case 0x12: fixed = 4; break;
      case 0x13: fixed = 1; break;  // and two bytes per pulse
      case 0x14: fixed = 10; lengthAt = 7; lengthBytes = 3; break;
      case 0x15: fixed = 8; lengthAt = 5; lengthBytes = 3; break;
      case 0x20: case 0x23: case 0x24: fixed = 2; break;
      case 0x21: case 0x30: fixed = 1; lengthAt = 0; lengthBytes = 1; break;
      case 0x22: case 0x25: case 0x27: fixed = 0; break;
      case 0x26: fixed = 2; break;  // and two bytes per call
      case 0x28: case 0x32: fixed = 2; lengthAt = 0; lengthBytes = 2; break;
      case 0x31: fixed = 2; lengthAt = 1; lengthBytes = 1; break;
      case 0x33: fixed = 1; break;  // and three bytes per machine
      case 0x34: fixed = 8; break;
      case 0x35: fixed = 20; lengthAt = 16; lengthBytes = 4; break;
      case 0x40: fixed = 4; lengthAt = 1; lengthBytes = 3; break;
      case 0x5A: fixed = 9; break;
      // 0x16, 0x17, 0x18, 0x19, 0x2A, 0x2B and any later one: a length of four bytes first.
      default: fixed = 4; lengthAt = 0; lengthBytes = 4; break;
    }
    if (left < fixed) {
      medium.notes.push_back(About(index, id) + " is cut short: the tape is read up to it");
      break;
    }
    unsigned long long length = 0;
    for (size_t i = 0; i < lengthBytes; ++i) {
      length |= static_cast<unsigned long long>(Byte(file, at + lengthAt + i)) << (8 * i);
    }
    if (id == 0x13) length = 2ull * Byte(file, at);
    if (id == 0x26) length = 2ull * Word(file, at);
    if (id == 0x33) length = 3ull * Byte(file, at);
    if (length > left - fixed) {
      medium.notes.push_back(About(index, id) + " says it holds " + std::to_string(length) +
                             " bytes, more than the file has left: the tape is read up to it");
      break;
    }
    std::string data = file.substr(at + fixed, static_cast<size_t>(length));
    std::string place = " (TZX block " + std::to_string(index) + ")";
    BlockOrigin origin;
    origin.place = place;
    switch (id) {
      case 0x10: case 0x11: case 0x14: {
        if (data.empty()) {
          medium.notes.push_back(About(index, id) + " holds no bytes, skipped");
          break;
        }
        unsigned usedBits = id == 0x11 ? Byte(file, at + 12) : id == 0x14 ? Byte(file, at + 4) : 8;
        if (usedBits != 8) {
          medium.notes.push_back(About(index, id) + " uses " + std::to_string(usedBits) +
                                 " bits of its last byte; the byte is read whole");
        }
        AddRawBlock(medium, data, origin);
        break;
      }
      case 0x15: case 0x18: {
        PulseDecoder decoder;
        decoder.medium = &medium;
        decoder.timed = false;
        decoder.placeBefore = " (decoded from TZX block " + std::to_string(index);
        if (id == 0x15) {
          unsigned perSample = Word(file, at);
          unsigned lastBits = Byte(file, at + 4);
          unsigned long bitCount = data.empty() ? 0 : (data.size() - 1) * 8 + (lastBits ? lastBits : 8);
          if (lastBits > 8) bitCount = data.size() * 8;
          DecodeDirect(data, bitCount, perSample, decoder);
        } else if (data.size() < 10) {
          medium.notes.push_back(About(index, id) + " is too short for a CSW recording, skipped");
          break;
        } else {
          unsigned long rate = Triple(data, 2);
          unsigned compression = Byte(data, 5);
          std::string why;
          if ((compression != 1 && compression != 2) ||
              !DecodeCswPulses(data.substr(10), compression == 2, rate, 0, decoder, why)) {
            medium.notes.push_back(About(index, id) + ", a CSW recording, cannot be read" +
                                   (why.empty() ? "" : ": it " + why));
            break;
          }
          FinishPulses(decoder);
        }
        if (decoder.blocksFound == 0) {
          medium.notes.push_back(About(index, id) +
                                 " is a recording in which no block a Spectrum loads was found");
        }
        break;
      }
      case 0x12: case 0x13:
        medium.notes.push_back(About(index, id) +
                               " holds pulses for a custom loader; any data they carry is not read");
        break;
      case 0x19:
        if (!AddGeneralisedData(data, origin, medium)) {
          medium.notes.push_back(About(index, id) +
                                 " holds generalised data for a custom loader, which is not read");
        }
        break;
      case 0x16: case 0x17: case 0x40:
        medium.notes.push_back(About(index, id) + " is of a kind no Spectrum loads, skipped");
        break;
      case 0x23: case 0x24: case 0x25: case 0x26: case 0x27: case 0x28:
        if (!flowNoted) {
          medium.notes.push_back(About(index, id) +
                                 " changes the order of play: jumps, loops and calls are not "
                                 "followed, each block is read once in file order");
          flowNoted = true;
        }
        break;
      case 0x20: case 0x21: case 0x22: case 0x2A: case 0x2B: case 0x30: case 0x31: case 0x32:
      case 0x33: case 0x34: case 0x35: case 0x5A:
        break;  // pauses, groups, texts and archive facts hold no data
      default:
        medium.notes.push_back(About(index, id) + " is of a kind this reader does not know, skipped");
        break;
    }
    pos = at + fixed + static_cast<size_t>(length);
  }
  return true;
}
