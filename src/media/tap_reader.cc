#include "media/tap_reader.h"

#include <cstdio>

bool ReadTapImage(const std::string& file, TapImage& image) {
  image = TapImage{};
  size_t pos = 0;
  while (pos < file.size()) {
    if (file.size() - pos < 2) {
      image.strayBytes = file.size() - pos;
      break;
    }
    if (image.blocks.size() == MAX_TAP_BLOCKS) {
      image.unreadBytes = file.size() - pos;
      break;
    }
    TapBlock block;
    block.number = static_cast<int>(image.blocks.size()) + 1;
    block.length = static_cast<uint8_t>(file[pos]) | static_cast<size_t>(static_cast<uint8_t>(file[pos + 1])) << 8;
    pos += 2;
    size_t available = file.size() - pos;
    block.cut = block.length > available;
    size_t take = block.cut ? available : block.length;
    block.bytes = file.substr(pos, take);
    pos += take;
    bool noTap = image.blocks.empty() && (block.cut || block.length < 2);
    image.blocks.push_back(std::move(block));
    if (noTap) return false;
  }
  return !image.blocks.empty();
}

int BlockFlag(const TapBlock& block) {
  return block.bytes.empty() ? -1 : static_cast<uint8_t>(block.bytes[0]);
}

std::string ShownTapeName(const std::string& name) {
  std::string text;
  char hex[8];
  for (char c : name) {
    uint8_t b = static_cast<uint8_t>(c);
    if (b >= 32 && b < 127) {
      text += c;
    } else {
      std::snprintf(hex, sizeof hex, "{%02X}", b);
      text += hex;
    }
  }
  return text;
}

bool IsHeaderBlock(const TapBlock& block) {
  return BlockFlag(block) == 0 && block.length == HEADER_BLOCK_LENGTH && !block.cut;
}

bool IsProgramHeader(const TapBlock& block) {
  return IsHeaderBlock(block) && block.bytes[1] == 0;
}

bool ChecksumOk(const TapBlock& block) {
  if (block.cut || block.bytes.size() < 2) return false;
  uint8_t sum = 0;
  for (char c : block.bytes) sum ^= static_cast<uint8_t>(c);
  return sum == 0;
}

std::string BlockContents(const TapBlock& block) {
  if (block.bytes.size() < 2) return "";
  size_t end = block.cut ? block.bytes.size() : block.bytes.size() - 1;
  return block.bytes.substr(1, end - 1);
}
