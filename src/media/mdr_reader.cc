#include "media/mdr_reader.h"

#include <map>
#include <vector>

#include "media/mdr_layout.h"

using namespace mdr;

namespace {

const uint8_t* At(const std::string& file, size_t at) {
  return reinterpret_cast<const uint8_t*>(file.data()) + at;
}

bool HeaderOk(const std::string& file, size_t sector) {
  return (Byte(file, sector + HDFLAG) & 1) &&
         Checksum(At(file, sector), HDCHK) == Byte(file, sector + HDCHK);
}

}  // namespace

bool IsMdrFile(const std::string& file) {
  size_t sectors = file.size() / SECTOR_BYTES;
  size_t rest = file.size() % SECTOR_BYTES;
  if (sectors == 0 || sectors > MAX_SECTORS || rest > 1) return false;
  for (size_t s = 0; s < sectors; ++s) {
    if (HeaderOk(file, s * SECTOR_BYTES)) return true;
  }
  return false;
}

bool ReadMdrFile(const std::string& file, Medium& medium, std::string& error) {
  medium.kind = MediumKind::MDR;
  size_t sectors = file.size() / SECTOR_BYTES;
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
    size_t at = s * SECTOR_BYTES;
    if (!HeaderOk(file, at)) continue;  // unformatted or damaged
    unsigned flags = Byte(file, at + RECFLG);
    unsigned length = Word(file, at + RECLEN);
    bool inUse = (flags & LAST_RECORD) || length > 0;
    if (!inUse) continue;  // a free sector
    if ((flags & 1) || Checksum(At(file, at + RECFLG), DESCHK - RECFLG) != Byte(file, at + DESCHK) ||
        Checksum(At(file, at + DATA), DATA_BYTES) != Byte(file, at + DCHK) || length > DATA_BYTES) {
      ++badSectors;
      continue;
    }
    std::string name = file.substr(at + RECNAM, 10);
    if (files.find(name) == files.end()) order.push_back(name);
    std::map<unsigned, Record>& records = files[name];
    unsigned number = Byte(file, at + RECNUM);
    if (records.count(number)) {
      ++twice;
      continue;
    }
    records[number] = {flags, file.substr(at + DATA, length)};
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
    bool print = false;
    for (const auto& [number, record] : records) {
      if (number != expected) break;
      print |= (record.flags & PRINT_FILE) != 0;
      data += record.data;
      ++expected;
      if (record.flags & LAST_RECORD) {
        whole = true;
        break;
      }
    }
    if (!whole) {
      medium.notes.push_back("File \"" + shown + "\" lacks record " + std::to_string(expected) +
                             " of the cartridge, skipped");
      continue;
    }
    if (print || data.size() < FILE_HEADER_BYTES) {
      medium.notes.push_back("File \"" + shown + "\" is a PRINT file, skipped");
      continue;
    }
    unsigned type = Byte(data, 0), length = Word(data, 1), start = Word(data, 3),
             program = Word(data, 5), line = Word(data, 7);
    std::string contents = data.substr(FILE_HEADER_BYTES);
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
