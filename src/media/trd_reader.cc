#include "media/trd_reader.h"

#include "media/trdos_catalogue.h"

namespace {

constexpr size_t INFO = TRDOS_INFO_SECTOR * TRDOS_SECTOR_BYTES;

}  // namespace

bool IsTrdFile(const std::string& file) {
  return file.size() >= INFO + TRDOS_SECTOR_BYTES && file.size() % TRDOS_SECTOR_BYTES == 0 &&
         Byte(file, INFO + TRDOS_INFO_ID) == TRDOS_ID;
}

void AddTrdosFile(const std::string& entry, const std::string& data, Medium& medium) {
  TrdosEntry fields = ReadTrdosEntry(reinterpret_cast<const uint8_t*>(entry.data()), false);
  std::string name(fields.name, TRDOS_NAME_BYTES);
  char type = fields.type;
  std::string shown = name;
  while (!shown.empty() && shown.back() == ' ') shown.pop_back();
  shown += std::string(".") + (type >= 32 && type < 127 ? type : '?');
  std::string place = " (file " + shown + ")";
  unsigned parameter1 = fields.param1, parameter2 = fields.param2;
  if (type == TRDOS_TYPE_BASIC) {
    // parameter1: the program with its variables; the autostart behind them.
    if (parameter1 > data.size() || parameter2 > parameter1) {
      medium.notes.push_back("File " + shown + " gives lengths of " + std::to_string(parameter1) +
                             " and " + std::to_string(parameter2) + " bytes that its " +
                             std::to_string(data.size()) + " bytes of sectors cannot hold, skipped");
      return;
    }
    unsigned autostart = 32768;
    if (data.size() - parameter1 >= TRDOS_BASIC_TAIL_BYTES &&
        Byte(data, parameter1) == TRDOS_BASIC_END &&
        Byte(data, parameter1 + 1) == TRDOS_BASIC_AUTOSTART_MARK) {
      autostart = Word(data, parameter1 + 2);
    }
    AddTapeFile(medium, 0, name, data.substr(0, parameter1), autostart, parameter2, place);
    return;
  }
  if (type == TRDOS_TYPE_CODE) {
    if (parameter2 > data.size()) {
      medium.notes.push_back("File " + shown + " gives a length of " + std::to_string(parameter2) +
                             " bytes that its sectors cannot hold, skipped");
      return;
    }
    AddTapeFile(medium, 3, name, data.substr(0, parameter2), parameter1, 32768, place);
    return;
  }
  medium.notes.push_back("File " + shown + " is " +
                         (type == 'D' ? "a data array" : type == '#' ? "a stream" : "of an unknown type") +
                         " and is skipped");
}

bool ReadTrdFile(const std::string& file, Medium& medium, std::string& error) {
  medium.kind = MediumKind::TRD;
  if (!IsTrdFile(file)) {
    error = "is no TR-DOS disk image";
    return false;
  }
  int files = 0;
  for (size_t i = 0; i < TRDOS_MAX_FILES; ++i) {
    std::string entry = file.substr(i * TRDOS_ENTRY_BYTES, TRDOS_ENTRY_BYTES);
    // First byte 0 ends the catalogue, 1 is a deleted file.
    unsigned first = Byte(entry, 0);
    if (first == 0) break;
    if (first == 1) continue;
    ++files;
    TrdosEntry fields = ReadTrdosEntry(reinterpret_cast<const uint8_t*>(entry.data()));
    size_t start = (fields.track * size_t{TRDOS_SECTORS_PER_TRACK} + fields.sector) *
                   TRDOS_SECTOR_BYTES;
    size_t length = fields.sectors * TRDOS_SECTOR_BYTES;
    if (fields.sector >= TRDOS_SECTORS_PER_TRACK || start > file.size() ||
        length > file.size() - start) {
      std::string name(fields.name, TRDOS_NAME_BYTES);
      medium.notes.push_back("The catalogue places file \"" + ShownTapeName(name) +
                             "\" outside the disk, skipped");
      continue;
    }
    AddTrdosFile(entry, file.substr(start, length), medium);
  }
  if (files == 0) medium.notes.push_back("The disk's catalogue holds no file");
  return true;
}
