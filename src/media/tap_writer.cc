#include "media/tap_writer.h"

#include <cstring>

#include "base/report.h"

size_t WriteToFile(const void* data, size_t size, FILE* output) {
  return std::fwrite(data, 1, size, output);
}

TapWriteFunction tapWrite = WriteToFile;

namespace {

// Header layout: 0 block length (19), 2 flag, 3 file type, 4 name[10],
// 14 data length, 16 autostart, 18 program length, 20 checksum,
// 21 data block length, 23 data flag.
void PutWord(uint8_t* at, unsigned value) {
  at[0] = static_cast<uint8_t>(value & 0xFF);
  at[1] = static_cast<uint8_t>(value >> 8);
}

}  // namespace

void BeginTapFile(const RunState& run, TapWriter& writer, FILE* output) {
  uint8_t* h = writer.header;
  std::memset(h, 0, 24);
  PutWord(h, 19);
  std::memcpy(h + 4, run.settings.blockName, 10);
  PutWord(h + 16, run.settings.autostartLine);
  h[23] = 0xFF;
  writer.programBytes = 0;
  writer.dataChecksum = 0xFF;
  if (writer.inMemory) {
    writer.image.assign(h, h + 24);
    return;
  }
  if (tapWrite(h, 24, output) < 24) writer.writeFailed = true;
}

void SetTapAutostart(TapWriter& writer, uint16_t line) {
  PutWord(writer.header + 16, line);
}

bool AppendLineRecord(RunState& run, TapWriter& writer, FILE* output,
                      const uint8_t* record, size_t size, int lineNumber) {
  if (writer.programBytes + static_cast<long>(size) > MAX_PROGRAM_BYTES) {
    ReportError(run, "ERROR - Object file too large at line %d!\n", lineNumber);
    return false;
  }
  writer.programBytes += static_cast<long>(size);
  uint8_t sum = writer.dataChecksum;
  for (size_t i = 0; i < size; ++i) sum ^= record[i];
  writer.dataChecksum = sum;
  if (writer.inMemory) {
    writer.image.insert(writer.image.end(), record, record + size);
    return true;
  }
  if (tapWrite(record, size, output) < size) {
    writer.writeFailed = true;
    return false;
  }
  return true;
}

FinishResult FinishTapFile(RunState& run, TapWriter& writer, FILE* output,
                           const char* outputName) {
  if (writer.writeFailed) {
    ReportSystemError(run, "ERROR - Write error", outputName);
    return FinishResult::EARLY_FAILURE;
  }
  if (!writer.inMemory) {
    const std::vector<uint8_t>& behind = writer.blocksBehind;
    if (tapWrite(&writer.dataChecksum, 1, output) < 1 ||
        (!behind.empty() && tapWrite(behind.data(), behind.size(), output) < behind.size())) {
      ReportSystemError(run, "ERROR - Write error", outputName);
      return FinishResult::FAILED;
    }
  }
  uint8_t* h = writer.header;
  unsigned bytes = static_cast<unsigned>(writer.programBytes);
  PutWord(h + 14, bytes);
  PutWord(h + 18, bytes);
  PutWord(h + 21, bytes + 2);
  uint8_t sum = 0;
  for (int i = 2; i < 20; ++i) sum ^= h[i];
  h[20] = sum;
  if (writer.inMemory) {
    std::vector<uint8_t>& image = writer.image;
    std::memcpy(image.data(), h, 24);
    image.push_back(writer.dataChecksum);
    image.insert(image.end(), writer.blocksBehind.begin(), writer.blocksBehind.end());
    if (tapWrite(image.data(), image.size(), output) < image.size() ||
        std::fflush(output) != 0) {
      ReportSystemError(run, "ERROR - Write error", outputName);
      return FinishResult::FAILED;
    }
    return FinishResult::COMPLETE;
  }
  // A full disk may only show at the flush.
  if (std::fseek(output, 0, SEEK_SET) != 0 || tapWrite(h, 24, output) < 24 ||
      std::fflush(output) != 0) {
    ReportSystemError(run, "ERROR - Write error", outputName);
    return FinishResult::FAILED;
  }
  return FinishResult::COMPLETE;
}

void ProgramTapeBlocks(const TapWriter& writer, std::vector<std::vector<uint8_t>>& blocks) {
  uint8_t h[24];
  std::memcpy(h, writer.header, 24);
  unsigned bytes = static_cast<unsigned>(writer.programBytes);
  PutWord(h + 14, bytes);
  PutWord(h + 18, bytes);
  blocks.emplace_back(h + 2, h + 20);
  blocks.emplace_back();
  blocks.back().push_back(0xFF);
  if (writer.image.size() > 24) {
    blocks.back().insert(blocks.back().end(), writer.image.begin() + 24, writer.image.end());
  }
}
