#include "media/dsk_writer.h"

#include <cstring>

#include "base/report.h"
#include "media/plus3dos_header.h"
#include "media/plus3dos_writer.h"
#include "media/tap_reader.h"

namespace {

constexpr char EXTENDED_SIGNATURE[] = "EXTENDED CPC DSK File\r\nDisk-Info\r\n";
constexpr char STANDARD_SIGNATURE[] = "MV - CPC";
constexpr char TRACK_SIGNATURE[] = "Track-Info\r\n";
constexpr char CREATOR[] = "TAMBRIX";
constexpr size_t INFO_BYTES = 256;
constexpr size_t TRACK_BYTES = DSK_SECTORS * DSK_SECTOR_BYTES;
constexpr size_t DISK_BYTES = DSK_TRACKS * TRACK_BYTES;
constexpr uint8_t SIZE_CODE = 2;  // 128 << 2 = 512
constexpr uint8_t GAP3 = 0x52;
constexpr size_t ENTRY_BYTES = 32;
constexpr size_t RECORD_BYTES = 128;
constexpr unsigned BLOCKS_PER_EXTENT = 16;  // 8-bit block numbers
constexpr unsigned RECORDS_PER_EXTENT = 128;
constexpr uint8_t FREE_ENTRY = 0xE5;

// The disk geometry record the +3's FORMAT writes: type 0 (+3), one side,
// 40 tracks, 9 sectors, sector size 512, 1 reserved track, blocks of 1 KiB,
// 2 directory blocks, the read/write and format gaps.
constexpr uint8_t GEOMETRY_RECORD[16] = {0x00, 0x00, 40, 9, 2, 1, 3, 2, 0x2A, 0x52,
                                       0, 0, 0, 0, 0, 0};

size_t SectorOffset(unsigned track, unsigned sector) {
  return (static_cast<size_t>(track) * DSK_SECTORS + (sector - DSK_FIRST_SECTOR)) *
         DSK_SECTOR_BYTES;
}
size_t BlockOffset(unsigned block) {
  return TRACK_BYTES + static_cast<size_t>(block) * DSK_BLOCK_BYTES;
}

// The flat disk (tracks in order, sectors 1 to 9 in each) and what its
// directory says.
struct Disk {
  std::vector<uint8_t> bytes;
  std::vector<bool> usedBlocks = std::vector<bool>(DSK_BLOCKS, false);
  std::vector<std::string> names;  // the 11 bytes of each file's entries
  unsigned freeEntries = DSK_DIRECTORY_ENTRIES;
};

void NewDisk(Disk& disk) {
  disk.bytes.assign(DISK_BYTES, DSK_FILLER);
  std::memcpy(disk.bytes.data(), GEOMETRY_RECORD, sizeof GEOMETRY_RECORD);
  for (unsigned b = 0; b < DSK_DIRECTORY_BLOCKS; ++b) disk.usedBlocks[b] = true;
}

uint8_t* Entry(Disk& disk, unsigned index) {
  return disk.bytes.data() + BlockOffset(0) + index * ENTRY_BYTES;
}

// Reads an existing image into the flat disk; "" when it is a +3 disk,
// else what it is not.
std::string ReadDisk(const std::vector<uint8_t>& file, Disk& disk) {
  bool extended = file.size() >= INFO_BYTES &&
                  std::memcmp(file.data(), EXTENDED_SIGNATURE, 34) == 0;
  bool standard = file.size() >= INFO_BYTES &&
                  std::memcmp(file.data(), STANDARD_SIGNATURE, 8) == 0;
  if (!extended && !standard) return "no DSK signature";
  unsigned tracks = file[0x30], sides = file[0x31];
  // Another number of tracks would not be written back as it was.
  if (sides != 1 || tracks != DSK_TRACKS) {
    return std::to_string(tracks) + " tracks on " + std::to_string(sides) +
           " sides, not the +3's 40 on one";
  }
  disk.bytes.assign(DISK_BYTES, DSK_FILLER);
  size_t pos = INFO_BYTES;
  for (unsigned t = 0; t < DSK_TRACKS; ++t) {
    size_t trackSize = extended ? static_cast<size_t>(file[0x34 + t]) * 256
                                : LittleWord(&file[0x32]);
    std::string where = "track " + std::to_string(t);
    if (trackSize < INFO_BYTES || pos + trackSize > file.size()) {
      return where + " runs past the end of the file";
    }
    const uint8_t* track = &file[pos];
    if (std::memcmp(track, TRACK_SIGNATURE, 12) != 0) return where + " has no track header";
    unsigned count = track[0x15];
    if (count != DSK_SECTORS || track[0x14] != SIZE_CODE) {
      return where + " is not nine sectors of 512 bytes";
    }
    size_t data = pos + INFO_BYTES;
    for (unsigned s = 0; s < count; ++s) {
      const uint8_t* info = track + 0x18 + 8 * s;
      unsigned id = info[2];
      size_t length = extended ? LittleWord(info + 6) : DSK_SECTOR_BYTES;
      if (id < DSK_FIRST_SECTOR || id >= DSK_FIRST_SECTOR + DSK_SECTORS || info[3] != SIZE_CODE ||
          length != DSK_SECTOR_BYTES || data + length > pos + trackSize) {
        return where + " has a sector that is no +3 sector";
      }
      std::memcpy(&disk.bytes[SectorOffset(t, id)], &file[data], DSK_SECTOR_BYTES);
      data += length;
    }
    pos += trackSize;
  }
  // A disk the +3 formatted has its geometry record first, or is all 0xE5
  // there (the format it then takes for granted).
  const uint8_t* geometry = disk.bytes.data();
  if (geometry[0] != DSK_FILLER &&
      (geometry[0] != 0 || geometry[2] != DSK_TRACKS || geometry[3] != DSK_SECTORS ||
       geometry[4] != 2 || geometry[5] != 1 || geometry[6] != 3 ||
       geometry[7] != DSK_DIRECTORY_BLOCKS)) {
    return "its disk geometry record is not the +3's standard format";
  }
  for (unsigned b = 0; b < DSK_DIRECTORY_BLOCKS; ++b) disk.usedBlocks[b] = true;
  disk.freeEntries = 0;
  for (unsigned i = 0; i < DSK_DIRECTORY_ENTRIES; ++i) {
    const uint8_t* entry = Entry(disk, i);
    if (entry[0] == FREE_ENTRY) {
      ++disk.freeEntries;
      continue;
    }
    if (entry[0] > 15) continue;  // a label or time stamp entry: left alone
    for (int k = 0; k < 16; ++k) {
      unsigned block = entry[16 + k];
      if (block == 0) continue;
      if (block < DSK_DIRECTORY_BLOCKS || block >= DSK_BLOCKS || disk.usedBlocks[block]) {
        return "directory entry " + std::to_string(i + 1) + " names a block that is no file's";
      }
      disk.usedBlocks[block] = true;
    }
    if (entry[0] == 0) {
      std::string name;
      for (int k = 1; k < 12; ++k) name += static_cast<char>(entry[k] & 0x7F);
      bool known = false;
      for (const std::string& n : disk.names) known = known || n == name;
      if (!known) disk.names.push_back(name);
    }
  }
  return "";
}

std::string ShownEntryName(const std::string& entry) {
  std::string base = entry.substr(0, 8), ext = entry.substr(8, 3);
  while (!base.empty() && base.back() == ' ') base.pop_back();
  while (!ext.empty() && ext.back() == ' ') ext.pop_back();
  return ext.empty() ? base : base + "." + ext;
}

void PutTrackInfo(uint8_t* at, unsigned track) {
  std::memcpy(at, TRACK_SIGNATURE, 12);
  at[0x10] = static_cast<uint8_t>(track);
  at[0x11] = 0;
  at[0x14] = SIZE_CODE;
  at[0x15] = DSK_SECTORS;
  at[0x16] = GAP3;
  at[0x17] = DSK_FILLER;
  for (unsigned s = 0; s < DSK_SECTORS; ++s) {
    uint8_t* info = at + 0x18 + 8 * s;
    info[0] = static_cast<uint8_t>(track);
    info[1] = 0;
    info[2] = static_cast<uint8_t>(DSK_FIRST_SECTOR + s);
    info[3] = SIZE_CODE;
    PutLittleWord(info + 6, DSK_SECTOR_BYTES);
  }
}

void PutContainer(const Disk& disk, std::vector<uint8_t>& image) {
  image.assign(INFO_BYTES + DSK_TRACKS * (INFO_BYTES + TRACK_BYTES), 0);
  std::memcpy(image.data(), EXTENDED_SIGNATURE, 34);
  std::memcpy(image.data() + 0x22, CREATOR, sizeof CREATOR - 1);
  image[0x30] = DSK_TRACKS;
  image[0x31] = 1;
  for (unsigned t = 0; t < DSK_TRACKS; ++t) {
    image[0x34 + t] = static_cast<uint8_t>((INFO_BYTES + TRACK_BYTES) / 256);
    uint8_t* track = image.data() + INFO_BYTES + t * (INFO_BYTES + TRACK_BYTES);
    PutTrackInfo(track, t);
    std::memcpy(track + INFO_BYTES, disk.bytes.data() + t * TRACK_BYTES, TRACK_BYTES);
  }
}

}  // namespace

bool DskEntryName(const std::string& name, char (&entry)[11]) {
  std::memset(entry, ' ', sizeof entry);
  size_t dot = name.rfind('.');
  std::string base = dot == std::string::npos ? name : name.substr(0, dot);
  std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1);
  if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
  auto take = [](const std::string& part, char* out) {
    for (char c : part) {
      unsigned char u = static_cast<unsigned char>(c);
      if (u <= ' ' || u >= 0x7F || std::strchr("<>.,;:=?*[]|/", c)) return false;
      *out++ = c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
    }
    return true;
  };
  return take(base, entry) && take(ext, entry + 8);
}

bool BuildDskImage(RunState& run, const std::vector<MediumFile>& files,
                   const MediumOptions& options, std::vector<uint8_t>& image) {
  const char* output = options.outputName.c_str();
  Disk disk;
  if (options.existing) {
    std::string problem = ReadDisk(*options.existing, disk);
    if (!problem.empty()) {
      ReportError(run, "ERROR - Cannot append to %s: it is no +3 disk image (%s)\n", output,
                  problem.c_str());
      return false;
    }
  } else {
    NewDisk(disk);
  }
  // Names, space and entries are all judged before the disk is touched.
  std::vector<std::string> entryNames;
  unsigned blocksNeeded = 0, entriesNeeded = 0;
  for (const MediumFile& file : files) {
    char entry[11];
    if (!DskEntryName(file.name, entry)) {
      ReportError(run,
                  "ERROR - A +3 disk cannot hold a file named \"%s\": its names are 1 to 8 "
                  "characters, a '.' and up to 3, without blanks or <>.,;:=?*[]|/\n",
                  ShownTapeName(file.name).c_str());
      return false;
    }
    std::string name(entry, 11);
    for (const std::string& known : disk.names) {
      if (known == name) {
        ReportError(run, "ERROR - %s already holds a file named %s\n", output,
                    ShownEntryName(name).c_str());
        return false;
      }
    }
    for (const std::string& known : entryNames) {
      if (known == name) {
        ReportError(run, "ERROR - Two files would be named %s on %s\n",
                    ShownEntryName(name).c_str(), output);
        return false;
      }
    }
    entryNames.push_back(name);
    size_t bytes = PLUS3DOS_HEADER_BYTES + file.data.size();
    unsigned blocks = static_cast<unsigned>((bytes + DSK_BLOCK_BYTES - 1) / DSK_BLOCK_BYTES);
    blocksNeeded += blocks;
    entriesNeeded += (blocks + BLOCKS_PER_EXTENT - 1) / BLOCKS_PER_EXTENT;
  }
  unsigned freeBlocks = 0;
  for (bool used : disk.usedBlocks) freeBlocks += used ? 0 : 1;
  if (entriesNeeded > disk.freeEntries) {
    ReportError(run,
                "ERROR - Too many files for %s: they need %u directory entries, the disk has "
                "%u free of %u\n",
                output, entriesNeeded, disk.freeEntries, DSK_DIRECTORY_ENTRIES);
    return false;
  }
  if (blocksNeeded > freeBlocks) {
    ReportError(run,
                "ERROR - Too much data for %s: the files need %u KiB, the disk has %u KiB "
                "free of %u\n",
                output, blocksNeeded, freeBlocks, DSK_FREE_BLOCKS_NEW);
    return false;
  }
  unsigned nextEntry = 0, nextBlock = 0;
  for (size_t f = 0; f < files.size(); ++f) {
    std::vector<uint8_t> bytes = Plus3DosFile(files[f]);
    size_t records = (bytes.size() + RECORD_BYTES - 1) / RECORD_BYTES;
    // The last record is filled up with zeros, as the header's length says
    // where the file ends.
    bytes.resize(records * RECORD_BYTES, 0);
    unsigned blocks = static_cast<unsigned>((bytes.size() + DSK_BLOCK_BYTES - 1) / DSK_BLOCK_BYTES);
    for (unsigned extent = 0; extent * BLOCKS_PER_EXTENT < blocks; ++extent) {
      while (Entry(disk, nextEntry)[0] != FREE_ENTRY) ++nextEntry;
      uint8_t* entry = Entry(disk, nextEntry);
      std::memset(entry, 0, ENTRY_BYTES);
      std::memcpy(entry + 1, entryNames[f].data(), 11);
      entry[12] = static_cast<uint8_t>(extent & 0x1F);
      entry[14] = static_cast<uint8_t>(extent >> 5);
      size_t left = records - extent * RECORDS_PER_EXTENT;
      entry[15] = static_cast<uint8_t>(left > RECORDS_PER_EXTENT ? RECORDS_PER_EXTENT : left);
      for (unsigned k = 0; k < BLOCKS_PER_EXTENT; ++k) {
        unsigned index = extent * BLOCKS_PER_EXTENT + k;
        if (index >= blocks) break;
        while (disk.usedBlocks[nextBlock]) ++nextBlock;
        disk.usedBlocks[nextBlock] = true;
        entry[16 + k] = static_cast<uint8_t>(nextBlock);
        size_t from = static_cast<size_t>(index) * DSK_BLOCK_BYTES;
        size_t take = bytes.size() - from < DSK_BLOCK_BYTES ? bytes.size() - from : DSK_BLOCK_BYTES;
        std::memcpy(disk.bytes.data() + BlockOffset(nextBlock), bytes.data() + from, take);
      }
    }
  }
  PutContainer(disk, image);
  return true;
}
