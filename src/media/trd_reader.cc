#include "media/trd_reader.h"

#include "media/trdos_catalogue.h"

using namespace trdos;

bool IsTrdFile(const std::string& file) {
  return file.size() >= INFO_SECTOR + SECTOR_BYTES && file.size() % SECTOR_BYTES == 0 &&
         Byte(file, INFO_SECTOR + INFO_TRDOS_ID) == TRDOS_ID;
}

void AddTrdosFile(const std::string& entry, const std::string& data, Medium& medium) {
  std::string name = entry.substr(NAME, NAME_LENGTH);
  char type = entry[TYPE];
  std::string shown = name;
  while (!shown.empty() && shown.back() == ' ') shown.pop_back();
  shown += std::string(".") + (type >= 32 && type < 127 ? type : '?');
  std::string place = " (file " + shown + ")";
  unsigned parameter1 = Word(entry, PARAMETER1), parameter2 = Word(entry, PARAMETER2);
  if (type == 'B') {
    // parameter1: the program with its variables; the autostart behind them.
    if (parameter1 > data.size() || parameter2 > parameter1) {
      medium.notes.push_back("File " + shown + " gives lengths of " + std::to_string(parameter1) +
                             " and " + std::to_string(parameter2) + " bytes that its " +
                             std::to_string(data.size()) + " bytes of sectors cannot hold, skipped");
      return;
    }
    unsigned autostart = 32768;
    if (data.size() - parameter1 >= 4 && Byte(data, parameter1) == AUTOSTART_MARK1 &&
        Byte(data, parameter1 + 1) == AUTOSTART_MARK2) {
      autostart = Word(data, parameter1 + 2);
    }
    AddTapeFile(medium, 0, name, data.substr(0, parameter1), autostart, parameter2, place);
    return;
  }
  if (type == 'C') {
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
  for (size_t i = 0; i < MAX_FILES; ++i) {
    std::string entry = file.substr(i * ENTRY_BYTES, ENTRY_BYTES);
    unsigned first = Byte(entry, 0);
    if (first == END_OF_CATALOGUE) break;
    if (first == DELETED) continue;
    ++files;
    size_t start = (Byte(entry, FIRST_TRACK) * SECTORS_PER_TRACK + Byte(entry, FIRST_SECTOR)) *
                   SECTOR_BYTES;
    size_t length = Byte(entry, SECTORS) * SECTOR_BYTES;
    if (Byte(entry, FIRST_SECTOR) >= SECTORS_PER_TRACK || start > file.size() ||
        length > file.size() - start) {
      std::string name = entry.substr(NAME, NAME_LENGTH);
      medium.notes.push_back("The catalogue places file \"" + ShownTapeName(name) +
                             "\" outside the disk, skipped");
      continue;
    }
    AddTrdosFile(entry, file.substr(start, length), medium);
  }
  if (files == 0) medium.notes.push_back("The disk's catalogue holds no file");
  return true;
}
