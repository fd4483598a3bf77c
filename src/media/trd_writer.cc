#include "media/trd_writer.h"

#include <cstring>

#include "base/report.h"
#include "media/tap_reader.h"

namespace {

constexpr size_t INFO_AT = TRDOS_INFO_SECTOR * TRDOS_SECTOR_BYTES;

std::string ShownEntry(const TrdosEntry& entry) {
  std::string name(entry.name, TRDOS_NAME_BYTES);
  while (!name.empty() && name.back() == ' ') name.pop_back();
  return ShownTapeName(name) + " <" + entry.type + ">";
}

bool SameFile(const TrdosEntry& a, const TrdosEntry& b) {
  return std::memcmp(a.name, b.name, TRDOS_NAME_BYTES) == 0 && a.type == b.type;
}

// The disk as an image holds it, and what its catalogue says.
struct TrdDisk {
  std::vector<uint8_t> bytes;
  std::vector<TrdosEntry> entries;  // every catalogue entry, deleted ones too
  unsigned firstFreeSector = 0, firstFreeTrack = 1;
  unsigned freeSectors = TRDOS_FREE_SECTORS_NEW;
};

std::string ReadTrd(const std::vector<uint8_t>& file, TrdDisk& disk) {
  if (file.size() != TRD_IMAGE_BYTES) {
    return std::to_string(file.size()) + " bytes, not the " + std::to_string(TRD_IMAGE_BYTES) +
           " of an 80-track double-sided disk";
  }
  const uint8_t* info = file.data() + INFO_AT;
  if (info[TRDOS_INFO_ID] != TRDOS_ID) return "no TR-DOS mark in its disk information";
  if (info[TRDOS_INFO_DISK_TYPE] != TRDOS_DISK_80_TRACKS_2_SIDES) {
    return "its disk information says another disk type";
  }
  disk.bytes = file;
  unsigned count = info[TRDOS_INFO_FILES];
  if (count > TRDOS_MAX_FILES) return "its catalogue counts more than 128 files";
  unsigned end = TRDOS_SECTORS_PER_TRACK;  // the first sector behind every file
  for (unsigned i = 0; i < count; ++i) {
    const uint8_t* at = file.data() + i * TRDOS_ENTRY_BYTES;
    if (at[0] == 0) return "its catalogue ends before the files it counts";
    TrdosEntry entry = ReadTrdosEntry(at);
    unsigned first = entry.track * TRDOS_SECTORS_PER_TRACK + entry.sector;
    if (entry.sector >= TRDOS_SECTORS_PER_TRACK || entry.track == 0 ||
        first + entry.sectors > TRDOS_TRACKS * TRDOS_SECTORS_PER_TRACK) {
      return "catalogue entry " + std::to_string(i + 1) + " lies outside the disk";
    }
    if (first + entry.sectors > end) end = first + entry.sectors;
    disk.entries.push_back(entry);
  }
  disk.firstFreeSector = info[TRDOS_INFO_FIRST_FREE_SECTOR];
  disk.firstFreeTrack = info[TRDOS_INFO_FIRST_FREE_TRACK];
  unsigned firstFree = disk.firstFreeTrack * TRDOS_SECTORS_PER_TRACK + disk.firstFreeSector;
  if (disk.firstFreeSector >= TRDOS_SECTORS_PER_TRACK || firstFree < end ||
      firstFree > TRDOS_TRACKS * TRDOS_SECTORS_PER_TRACK) {
    return "its first free sector lies inside a file or outside the disk";
  }
  disk.freeSectors = TRDOS_TRACKS * TRDOS_SECTORS_PER_TRACK - firstFree;
  return "";
}

void NewTrd(TrdDisk& disk, const std::string& label) {
  disk.bytes.assign(TRD_IMAGE_BYTES, 0);
  uint8_t* info = disk.bytes.data() + INFO_AT;
  info[TRDOS_INFO_DISK_TYPE] = TRDOS_DISK_80_TRACKS_2_SIDES;
  info[TRDOS_INFO_ID] = TRDOS_ID;
  std::memset(info + TRDOS_INFO_BLANKS, ' ', 9);
  std::memset(info + TRDOS_INFO_LABEL, ' ', TRDOS_LABEL_BYTES);
  std::memcpy(info + TRDOS_INFO_LABEL, label.data(),
              label.size() < TRDOS_LABEL_BYTES ? label.size() : TRDOS_LABEL_BYTES);
}

}  // namespace

bool MakeTrdosFiles(RunState& run, const std::vector<MediumFile>& files, const char* medium,
                    std::vector<TrdosFile>& out) {
  out.clear();
  for (const MediumFile& file : files) {
    TrdosFile made;
    TrdosEntry& entry = made.entry;
    if (file.name.empty() || file.name.size() > TRDOS_NAME_BYTES) {
      ReportError(run, "ERROR - %s cannot hold a file named \"%s\": its names are 1 to 8 "
                       "characters\n", medium, ShownTapeName(file.name).c_str());
      return false;
    }
    std::memcpy(entry.name, file.name.data(), file.name.size());
    made.bytes = file.data;
    if (file.type == FILE_TYPE_PROGRAM) {
      entry.type = TRDOS_TYPE_BASIC;
      entry.param1 = file.length;
      entry.param2 = file.param2;
      made.bytes.push_back(TRDOS_BASIC_END);
      made.bytes.push_back(TRDOS_BASIC_AUTOSTART_MARK);
      made.bytes.push_back(static_cast<uint8_t>(file.param1 & 0xFF));
      made.bytes.push_back(static_cast<uint8_t>(file.param1 >> 8));
    } else if (file.type == FILE_TYPE_BYTES) {
      entry.type = TRDOS_TYPE_CODE;
      entry.param1 = file.param1;
      entry.param2 = file.length;
    } else {
      ReportError(run, "ERROR - %s holds no arrays: the file \"%s\" (block %d) is one\n",
                  medium, ShownTapeName(file.name).c_str(), file.block);
      return false;
    }
    size_t sectors = (made.bytes.size() + TRDOS_SECTOR_BYTES - 1) / TRDOS_SECTOR_BYTES;
    if (sectors == 0) sectors = 1;
    if (sectors > 255) {
      ReportError(run, "ERROR - %s cannot hold the file \"%s\": %zu sectors, a file at most "
                       "255\n", medium, ShownTapeName(file.name).c_str(), sectors);
      return false;
    }
    entry.sectors = static_cast<uint8_t>(sectors);
    made.bytes.resize(sectors * TRDOS_SECTOR_BYTES, 0);
    for (const TrdosFile& before : out) {
      if (SameFile(before.entry, entry)) {
        ReportError(run, "ERROR - Two files would be named %s on %s\n",
                    ShownEntry(entry).c_str(), medium);
        return false;
      }
    }
    out.push_back(std::move(made));
  }
  return true;
}

bool BuildTrdImage(RunState& run, const std::vector<MediumFile>& files,
                   const MediumOptions& options, std::vector<uint8_t>& image) {
  const char* output = options.outputName.c_str();
  TrdDisk disk;
  if (options.existing) {
    std::string problem = ReadTrd(*options.existing, disk);
    if (!problem.empty()) {
      ReportError(run, "ERROR - Cannot append to %s: it is no TRD disk image (%s)\n", output,
                  problem.c_str());
      return false;
    }
  } else {
    if (options.title.size() > TRDOS_LABEL_BYTES) {
      ReportError(run, "ERROR - A TR-DOS disk cannot be labelled \"%s\": its label is at most "
                       "8 characters\n", options.title.c_str());
      return false;
    }
    NewTrd(disk, options.title);
  }
  std::vector<TrdosFile> made;
  if (!MakeTrdosFiles(run, files, output, made)) return false;
  unsigned sectors = 0;
  for (const TrdosFile& file : made) {
    for (const TrdosEntry& known : disk.entries) {
      if (known.name[0] != 0x01 && SameFile(known, file.entry)) {
        ReportError(run, "ERROR - %s already holds a file named %s\n", output,
                    ShownEntry(file.entry).c_str());
        return false;
      }
    }
    sectors += file.entry.sectors;
  }
  if (disk.entries.size() + made.size() > TRDOS_MAX_FILES) {
    ReportError(run, "ERROR - Too many files for %s: %zu with those on it, a TR-DOS disk "
                     "holds %u\n", output, disk.entries.size() + made.size(), TRDOS_MAX_FILES);
    return false;
  }
  if (sectors > disk.freeSectors) {
    ReportError(run, "ERROR - Too much data for %s: the files need %u sectors of 256 bytes, "
                     "the disk has %u free of %u\n", output, sectors, disk.freeSectors,
                TRDOS_FREE_SECTORS_NEW);
    return false;
  }
  unsigned next = disk.firstFreeTrack * TRDOS_SECTORS_PER_TRACK + disk.firstFreeSector;
  for (TrdosFile& file : made) {
    file.entry.track = static_cast<uint8_t>(next / TRDOS_SECTORS_PER_TRACK);
    file.entry.sector = static_cast<uint8_t>(next % TRDOS_SECTORS_PER_TRACK);
    PutTrdosEntry(file.entry, disk.bytes.data() + disk.entries.size() * TRDOS_ENTRY_BYTES);
    disk.entries.push_back(file.entry);
    std::memcpy(disk.bytes.data() + static_cast<size_t>(next) * TRDOS_SECTOR_BYTES,
                file.bytes.data(), file.bytes.size());
    next += file.entry.sectors;
  }
  uint8_t* info = disk.bytes.data() + INFO_AT;
  info[TRDOS_INFO_FIRST_FREE_SECTOR] = static_cast<uint8_t>(next % TRDOS_SECTORS_PER_TRACK);
  info[TRDOS_INFO_FIRST_FREE_TRACK] = static_cast<uint8_t>(next / TRDOS_SECTORS_PER_TRACK);
  info[TRDOS_INFO_FILES] = static_cast<uint8_t>(disk.entries.size());
  PutLittleWord(info + TRDOS_INFO_FREE_SECTORS, disk.freeSectors - sectors);
  image = std::move(disk.bytes);
  return true;
}
