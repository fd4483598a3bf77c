#include "media/medium_files.h"

#include "media/tap_reader.h"

namespace {

constexpr uint8_t HEADER_FLAG = 0x00;
constexpr uint8_t DATA_FLAG = 0xFF;
// Flag, type, name, three words: a header block without its checksum.
constexpr size_t HEADER_BYTES = HEADER_BLOCK_LENGTH - 1;

}  // namespace

bool PairMediumFiles(const std::vector<TapeBlock>& blocks, std::vector<MediumFile>& files,
                     int& fault, std::string& why) {
  files.clear();
  // Each file is a header and its data block.
  for (size_t i = 0; i < blocks.size(); i += 2) {
    const TapeBlock& header = blocks[i];
    fault = static_cast<int>(i) + 1;
    if (header.size() != HEADER_BYTES || header[0] != HEADER_FLAG) {
      why = !header.empty() && header[0] == DATA_FLAG ? "a headerless data block"
                                                      : "a block that is no file header";
      return false;
    }
    unsigned length = WordAt(header, 12);
    if (i + 1 == blocks.size() || blocks[i + 1].empty() || blocks[i + 1][0] != DATA_FLAG ||
        blocks[i + 1].size() != length + 1) {
      why = "a header without its data block";
      return false;
    }
    MediumFile file;
    file.type = header[1];
    file.name.assign(header.begin() + 2, header.begin() + 12);
    while (!file.name.empty() && file.name.back() == ' ') file.name.pop_back();
    file.length = static_cast<uint16_t>(length);
    file.param1 = static_cast<uint16_t>(WordAt(header, 14));
    file.param2 = static_cast<uint16_t>(WordAt(header, 16));
    file.data.assign(blocks[i + 1].begin() + 1, blocks[i + 1].end());
    file.block = fault;
    files.push_back(std::move(file));
  }
  return true;
}
