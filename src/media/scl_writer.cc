#include "media/scl_writer.h"

#include <cstring>

#include "base/report.h"
#include "media/tap_reader.h"
#include "media/trd_writer.h"

namespace {

constexpr size_t HEAD_BYTES = sizeof SCL_SIGNATURE + 1;

uint32_t Sum(const uint8_t* bytes, size_t size) {
  uint32_t sum = 0;
  for (size_t i = 0; i < size; ++i) sum += bytes[i];
  return sum;
}

// The entries and files of an existing archive; "" when it is sound.
std::string ReadScl(const std::vector<uint8_t>& file, std::vector<TrdosFile>& files) {
  if (file.size() < HEAD_BYTES + SCL_CHECKSUM_BYTES ||
      std::memcmp(file.data(), SCL_SIGNATURE, sizeof SCL_SIGNATURE) != 0) {
    return "no SCL signature";
  }
  unsigned count = file[sizeof SCL_SIGNATURE];
  size_t data = HEAD_BYTES + count * SCL_ENTRY_BYTES;
  size_t pos = data;
  for (unsigned i = 0; i < count; ++i) {
    if (HEAD_BYTES + (i + 1) * SCL_ENTRY_BYTES > file.size()) return "its entries are cut";
    TrdosFile made;
    made.entry = ReadTrdosEntry(file.data() + HEAD_BYTES + i * SCL_ENTRY_BYTES, false);
    size_t bytes = static_cast<size_t>(made.entry.sectors) * TRDOS_SECTOR_BYTES;
    if (pos + bytes + SCL_CHECKSUM_BYTES > file.size()) {
      return "file " + std::to_string(i + 1) + " runs past the end";
    }
    made.bytes.assign(file.begin() + static_cast<long>(pos),
                      file.begin() + static_cast<long>(pos + bytes));
    pos += bytes;
    files.push_back(std::move(made));
  }
  if (pos + SCL_CHECKSUM_BYTES != file.size()) return "bytes behind its checksum";
  if (Sum(file.data(), pos) != LittleLong(file.data() + pos)) return "a wrong checksum";
  return "";
}

}  // namespace

bool BuildSclImage(RunState& run, const std::vector<MediumFile>& files,
                   const MediumOptions& options, std::vector<uint8_t>& image) {
  const char* output = options.outputName.c_str();
  std::vector<TrdosFile> all;
  if (options.existing) {
    std::string problem = ReadScl(*options.existing, all);
    if (!problem.empty()) {
      ReportError(run, "ERROR - Cannot append to %s: it is no SCL archive (%s)\n", output,
                  problem.c_str());
      return false;
    }
  }
  std::vector<TrdosFile> made;
  if (!MakeTrdosFiles(run, files, output, made)) return false;
  unsigned sectors = 0;
  for (const TrdosFile& file : all) sectors += file.entry.sectors;
  for (TrdosFile& file : made) {
    for (const TrdosFile& known : all) {
      if (std::memcmp(known.entry.name, file.entry.name, TRDOS_NAME_BYTES) == 0 &&
          known.entry.type == file.entry.type) {
        std::string name(file.entry.name, TRDOS_NAME_BYTES);
        while (!name.empty() && name.back() == ' ') name.pop_back();
        ReportError(run, "ERROR - %s already holds a file named %s <%c>\n", output,
                    ShownTapeName(name).c_str(), file.entry.type);
        return false;
      }
    }
    sectors += file.entry.sectors;
    all.push_back(std::move(file));
  }
  // The archive is made to be written onto a disk: what a disk cannot
  // hold, it does not take either.
  if (all.size() > TRDOS_MAX_FILES) {
    ReportError(run, "ERROR - Too many files for %s: %zu with those in it, a TR-DOS disk "
                     "holds %u\n", output, all.size(), TRDOS_MAX_FILES);
    return false;
  }
  if (sectors > TRDOS_FREE_SECTORS_NEW) {
    ReportError(run, "ERROR - Too much data for %s: the files need %u sectors of 256 bytes, "
                     "a TR-DOS disk has %u\n", output, sectors, TRDOS_FREE_SECTORS_NEW);
    return false;
  }
  image.assign(SCL_SIGNATURE, SCL_SIGNATURE + sizeof SCL_SIGNATURE);
  image.push_back(static_cast<uint8_t>(all.size()));
  for (const TrdosFile& file : all) {
    uint8_t entry[TRDOS_ENTRY_BYTES];
    PutTrdosEntry(file.entry, entry);
    image.insert(image.end(), entry, entry + SCL_ENTRY_BYTES);
  }
  for (const TrdosFile& file : all) image.insert(image.end(), file.bytes.begin(), file.bytes.end());
  uint8_t sum[SCL_CHECKSUM_BYTES];
  PutLittleLong(sum, Sum(image.data(), image.size()));
  image.insert(image.end(), sum, sum + SCL_CHECKSUM_BYTES);
  return true;
}
