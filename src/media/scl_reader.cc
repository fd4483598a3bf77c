#include "media/scl_reader.h"

#include "media/trd_reader.h"
#include "media/trdos_catalogue.h"

bool IsSclFile(const std::string& file) {
  return file.size() >= 9 && file.compare(0, 8, SCL_SIGNATURE, 8) == 0;
}

bool ReadSclFile(const std::string& file, Medium& medium, std::string& error) {
  medium.kind = MediumKind::SCL;
  size_t count = Byte(file, 8);
  size_t pos = 9 + count * SCL_ENTRY_BYTES;
  if (pos > file.size()) {
    error = "is an SCL archive cut short in its catalogue";
    return false;
  }
  if (file.size() >= pos + 4) {
    unsigned long sum = 0;
    for (size_t i = 0; i < file.size() - 4; ++i) sum += Byte(file, i);
    if ((sum & 0xFFFFFFFFul) != Dword(file, file.size() - 4)) {
      medium.notes.push_back("The SCL archive's checksum is wrong: it may be damaged");
    }
  }
  for (size_t i = 0; i < count; ++i) {
    std::string entry = file.substr(9 + i * SCL_ENTRY_BYTES, SCL_ENTRY_BYTES);
    TrdosEntry fields = ReadTrdosEntry(reinterpret_cast<const uint8_t*>(entry.data()), false);
    size_t length = fields.sectors * TRDOS_SECTOR_BYTES;
    if (length > file.size() - pos) {
      medium.notes.push_back("The SCL archive ends inside file \"" +
                             ShownTapeName(std::string(fields.name, TRDOS_NAME_BYTES)) +
                             "\": it and those behind it are skipped");
      break;
    }
    AddTrdosFile(entry, file.substr(pos, length), medium);
    pos += length;
  }
  if (count == 0) medium.notes.push_back("The SCL archive holds no file");
  return true;
}
