#include "lister/block_files.h"

#include <cstdint>

#include "lister/shell_word.h"
#include "media/blocks.h"

namespace {

constexpr uint8_t DATA_FLAG = 0xFF;
constexpr uint8_t CODE_TYPE = 3;

std::string TrimmedName(const std::string& name) {
  std::string trimmed = name;
  while (!trimmed.empty() && trimmed.back() == ' ') trimmed.pop_back();
  return trimmed;
}

}  // namespace

std::string SafeNamePart(const std::string& name) {
  std::string safe = TrimmedName(name);
  for (char& c : safe) {
    // Unsigned, so bytes from 128 up fail the ranges below and become '_'.
    uint8_t b = static_cast<uint8_t>(c);
    bool keep = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') ||
                b == '-' || b == '_';
    if (!keep) c = '_';
  }
  return safe;
}

namespace {

// "5-GAME" for block 5 named "GAME  ".
std::string FilePart(int number, const std::string& name) {
  std::string safe = SafeNamePart(name);
  // Different tape names can give the same safe part, so the number goes in front; a name of
  // blanks alone leaves just the number.
  std::string part = std::to_string(number);
  return safe.empty() ? part : part + "-" + safe;
}

// The option for a CODE file, when tambrix reads it back as this file,
// this address and this name; "" when not.
std::string CodeOption(const std::string& path, unsigned start, const std::string& name,
                       size_t length, bool asScreen) {
  // A zero byte would end value.c_str() early and lose the rest of the name.
  if (name.find('\0') != std::string::npos) return "";
  BlockRequest request;
  std::string value;
  if (asScreen) {
    value = path + ":" + TrimmedName(name);
    if (!ParseScreenValue(value.c_str(), request) || request.file != path) return "";
    return "--screen=" + value;
  }
  value = path + "@" + std::to_string(start) + ":" + TrimmedName(name);
  // The sum may reach 65536 but not pass it: one byte at 65535 fits, two do not.
  if (!ParseCodeValue(value.c_str(), request) || request.file != path ||
      request.address != start || request.name != TrimmedName(name) ||
      start + length > 65536) {
    return "";
  }
  return "--code=" + value;
}

}  // namespace

long FirstProgram(const TapImage& tap) {
  const std::vector<TapBlock>& blocks = tap.blocks;
  // Testing i + 1 keeps a block behind the header in range, and an empty tape never enters the
  // loop.
  for (size_t i = 0; i + 1 < blocks.size(); ++i) {
    if (IsProgramHeader(blocks[i]) && BlockFlag(blocks[i + 1]) == DATA_FLAG) {
      return static_cast<long>(i);
    }
  }
  return -1;
}

BlockPlan PlanBlockFiles(const TapImage& tap, const std::string& dir) {
  BlockPlan plan;
  const std::vector<TapBlock>& blocks = tap.blocks;
  long first = FirstProgram(tap);
  if (first < 0) return plan;
  std::string folder = dir.empty() || dir.back() == '/' ? dir : dir + "/";
  for (long i = 0; i < first; ++i) {
    plan.problems.push_back("Block " + std::to_string(blocks[i].number) +
                            " comes before the first program, where no tambrix command puts "
                            "a block: it is left out");
  }
  for (size_t i = static_cast<size_t>(first) + 2; i < blocks.size(); ++i) {
    const TapBlock& block = blocks[i];
    std::string number = std::to_string(block.number);
    if (block.cut || block.bytes.size() < 2) {
      plan.problems.push_back("Block " + number +
                              (block.cut ? " is cut short" : " holds no flag and checksum") +
                              ", which no tambrix option writes: it is left out");
      continue;
    }
    if (!ChecksumOk(block)) {
      plan.problems.push_back("Block " + number +
                              " has a wrong checksum: the rebuilt tape gets the right one");
    }
    const TapBlock* next = i + 1 < blocks.size() ? &blocks[i + 1] : nullptr;
    std::string contents = BlockContents(block);
    // A CODE file as the ROM saves it: the plain options give its bytes.
    if (IsHeaderBlock(block) && ChecksumOk(block) && static_cast<uint8_t>(contents[0]) == CODE_TYPE &&
        next && !next->cut && BlockFlag(*next) == DATA_FLAG && ChecksumOk(*next)) {
      std::string name = contents.substr(1, 10);
      unsigned length = WordAt(contents, 11), start = WordAt(contents, 13);
      std::string data = BlockContents(*next);
      if (WordAt(contents, 15) == CODE_PARAMETER && data.size() == length && length > 0 &&
          start >= SCREEN_START) {
        bool screen = start == SCREEN_START && length == SCREEN_BYTES;
        std::string path = folder + FilePart(block.number, name) + (screen ? ".scr" : ".bin");
        std::string option = CodeOption(path, start, name, length, screen);
        if (option.empty() && screen) option = CodeOption(path, start, name, length, false);
        if (!option.empty()) {
          plan.files.push_back({path, data});
          plan.options.push_back(ShellWord(option));
          ++i;
          continue;
        }
      }
    }
    if (BlockFlag(block) == DATA_FLAG && contents.size() > 0) {
      std::string path = folder + number + ".bin";
      plan.files.push_back({path, contents});
      plan.options.push_back(ShellWord("--headerless=" + path));
      continue;
    }
    // Anything else as it stands: flag and contents.
    std::string name = IsHeaderBlock(block) ? contents.substr(1, 10) : "";
    std::string path = folder + FilePart(block.number, name) + ".blk";
    plan.files.push_back({path, block.bytes.substr(0, block.bytes.size() - 1)});
    plan.options.push_back(ShellWord("--block=" + path));
  }
  if (tap.strayBytes > 0) {
    plan.problems.push_back("The stray byte behind the last block is left out");
  }
  if (tap.unreadBytes > 0) {
    plan.problems.push_back("The bytes behind block " + std::to_string(MAX_TAP_BLOCKS) +
                            ", which were not read, are left out");
  }
  return plan;
}
