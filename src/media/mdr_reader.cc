#include "media/mdr_reader.h"

#include <algorithm>
#include <map>
#include <vector>

#include "media/mdr_sector.h"

namespace {

const uint8_t* At(const std::string& file, size_t at) {
  return reinterpret_cast<const uint8_t*>(file.data()) + at;
}

bool HeaderOk(const std::string& file, size_t sector) {
  return (Byte(file, sector + MDR_HDFLAG) & MDR_HEADER_FLAG) &&
         MdrChecksum(At(file, sector), MDR_HDCHK) == Byte(file, sector + MDR_HDCHK);
}

}  // namespace

bool IsMdrFile(const std::string& file) {
  size_t sectors = file.size() / MDR_SECTOR_BYTES;
  size_t rest = file.size() % MDR_SECTOR_BYTES;
  if (sectors == 0 || sectors > MDR_SECTORS || rest > 1) return false;
  for (size_t s = 0; s < sectors; ++s) {
    if (HeaderOk(file, s * MDR_SECTOR_BYTES)) return true;
  }
  return false;
}

bool ReadMdrFile(const std::string& file, Medium& medium, std::string& error) {
  medium.kind = MediumKind::MDR;
  size_t sectors = std::min<size_t>(file.size() / MDR_SECTOR_BYTES, MDR_SECTORS);
  if (sectors == 0) {
    error = "is a Microdrive cartridge image without a sector";
    return false;
  }
  struct Record {
    unsigned flags;
    std::string data;
  };
  // Each file's records by number; the files in the order they are met.
  std::map<std::string, std::map<unsigned, Record>> files;
  std::vector<std::string> order;
  int badSectors = 0, twice = 0;
  for (size_t s = 0; s < sectors; ++s) {
    size_t at = s * MDR_SECTOR_BYTES;
    if (!HeaderOk(file, at)) continue;  // unformatted or damaged
    unsigned flags = Byte(file, at + MDR_RECFLG);
    unsigned length = Word(file, at + MDR_RECLEN);
    bool inUse = (flags & MDR_RECORD_EOF) || length > 0;
    if (!inUse) continue;  // a free sector
    if ((flags & 1) ||
        MdrChecksum(At(file, at + MDR_RECFLG), MDR_DESCHK - MDR_RECFLG) !=
            Byte(file, at + MDR_DESCHK) ||
        MdrChecksum(At(file, at + MDR_DATA), MDR_DATA_BYTES) != Byte(file, at + MDR_DCHK) ||
        length > MDR_DATA_BYTES) {
      ++badSectors;
      continue;
    }
    std::string name = file.substr(at + MDR_RECNAM, MDR_NAME_BYTES);
    if (files.find(name) == files.end()) order.push_back(name);
    std::map<unsigned, Record>& records = files[name];
    unsigned number = Byte(file, at + MDR_RECNUM);
    if (records.count(number)) {
      ++twice;
      continue;
    }
    records[number] = {flags, file.substr(at + MDR_DATA, length)};
  }
  if (badSectors > 0) {
    medium.notes.push_back(std::to_string(badSectors) +
                           " sectors of the cartridge have wrong checksums and are left out");
  }
  if (twice > 0) {
    medium.notes.push_back(std::to_string(twice) +
                           " records of the cartridge come again in other sectors; the first is read");
  }
  for (const std::string& name : order) {
    const std::map<unsigned, Record>& records = files[name];
    std::string shown = ShownTapeName(name);
    while (!shown.empty() && shown.back() == ' ') shown.pop_back();
    std::string place = " (file " + shown + ")";
    std::string data;
    bool whole = false;
    unsigned expected = 0;
    for (const auto& [number, record] : records) {
      if (number != expected) break;
      data += record.data;
      ++expected;
      if (record.flags & MDR_RECORD_EOF) {
        whole = true;
        break;
      }
    }
    if (!whole) {
      medium.notes.push_back("File \"" + shown + "\" lacks record " + std::to_string(expected) +
                             " of the cartridge, skipped");
      continue;
    }
    // A SAVEd file begins with its header, a PRINT file with its text: the
    // first byte tells them apart where images disagree on the flag's bit.
    unsigned type = data.size() >= MDR_FILE_HEADER_BYTES ? Byte(data, 0) : 255;
    if (type > 3) {
      medium.notes.push_back("File \"" + shown + "\" is a PRINT file, skipped");
      continue;
    }
    unsigned length = Word(data, 1), start = Word(data, 3), program = Word(data, 5),
             line = Word(data, 7);
    std::string contents = data.substr(MDR_FILE_HEADER_BYTES);
    if (length > contents.size()) {
      medium.notes.push_back("File \"" + shown + "\" holds " + std::to_string(contents.size()) +
                             " of its " + std::to_string(length) + " bytes, skipped");
      continue;
    }
    contents.resize(length);
    if (type == 0) {
      AddTapeFile(medium, 0, name, contents, line >= 32768 ? 32768 : line, program, place);
    } else if (type <= 3) {
      AddTapeFile(medium, static_cast<uint8_t>(type), name, contents,
                  type == 3 ? start : line, type == 3 ? 32768 : program, place);
    } else {
      medium.notes.push_back("File \"" + shown + "\" is of file type " + std::to_string(type) +
                             ", skipped");
    }
  }
  if (order.empty()) medium.notes.push_back("The cartridge holds no file");
  return true;
}
