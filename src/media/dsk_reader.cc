#include "media/dsk_reader.h"

#include <algorithm>
#include <map>
#include <vector>

#include "media/plus3dos_reader.h"

namespace {

const char kStandard[] = "MV - CPC";
const char kExtended[] = "EXTENDED CPC DSK File";
constexpr size_t DISK_INFO = 256, TRACK_INFO = 256;
constexpr size_t DIRECTORY_ENTRY = 32;
constexpr unsigned DELETED = 0xE5;

// Where each sector's bytes are in the image, by cylinder, side and ID.
struct Sector {
  unsigned id = 0;
  size_t at = 0, size = 0;
};

struct Disk {
  std::vector<std::vector<Sector>> tracks;  // cylinder * sides + side, sectors by ID
  unsigned sides = 1;
};

bool ReadContainer(const std::string& file, Disk& disk, std::string& error) {
  bool extended = file.compare(0, sizeof kExtended - 1, kExtended) == 0;
  unsigned cylinders = Byte(file, 0x30);
  disk.sides = Byte(file, 0x31);
  if (disk.sides < 1 || disk.sides > 2) {
    error = "is a DSK image of " + std::to_string(disk.sides) + " sides";
    return false;
  }
  size_t pos = DISK_INFO;
  for (unsigned t = 0; t < cylinders * disk.sides; ++t) {
    size_t trackSize = extended ? Byte(file, 0x34 + t) * 256u : Word(file, 0x32);
    std::vector<Sector> sectors;
    if (trackSize == 0) {  // an unformatted track
      disk.tracks.push_back(sectors);
      continue;
    }
    if (trackSize < TRACK_INFO || trackSize > file.size() - pos ||
        file.compare(pos, 10, "Track-Info") != 0) {
      break;  // the tracks read so far are the disk
    }
    unsigned count = Byte(file, pos + 0x15);
    unsigned sizeCode = Byte(file, pos + 0x14);
    size_t at = pos + TRACK_INFO;
    for (unsigned s = 0; s < count && 0x18 + 8 * s + 8 <= TRACK_INFO; ++s) {
      size_t info = pos + 0x18 + 8 * s;
      Sector sector;
      sector.id = Byte(file, info + 2);
      unsigned code = extended ? Byte(file, info + 3) : sizeCode;
      sector.size = extended ? Word(file, info + 6) : (code < 7 ? 128u << code : 0);
      sector.at = at;
      if (sector.size > pos + trackSize - at) break;
      at += sector.size;
      sectors.push_back(sector);
    }
    std::sort(sectors.begin(), sectors.end(),
              [](const Sector& a, const Sector& b) { return a.id < b.id; });
    disk.tracks.push_back(sectors);
    pos += trackSize;
  }
  if (disk.tracks.empty()) {
    error = "is a DSK image without a track";
    return false;
  }
  return true;
}

// The +3's CP/M layout.
struct Layout {
  unsigned sectorsPerTrack = 9, sectorSize = 512, reservedTracks = 1;
  unsigned blockSize = 1024, directoryBlocks = 2;
};

}  // namespace

bool IsDskFile(const std::string& file) {
  return file.size() >= DISK_INFO &&
         (file.compare(0, sizeof kStandard - 1, kStandard) == 0 ||
          file.compare(0, sizeof kExtended - 1, kExtended) == 0);
}

bool ReadDskFile(const std::string& file, Medium& medium, std::string& error) {
  medium.kind = MediumKind::DSK;
  Disk disk;
  if (!ReadContainer(file, disk, error)) return false;
  // The logical sectors of the file system, track by track from track 0.
  std::vector<const Sector*> logical;
  for (const std::vector<Sector>& track : disk.tracks) {
    for (const Sector& sector : track) logical.push_back(&sector);
  }
  if (logical.empty() || logical[0]->size < 16) {
    error = "is a DSK image whose first track holds no sector";
    return false;
  }
  Layout layout;
  const Sector& first = *logical[0];
  unsigned formatType = Byte(file, first.at);
  // A disk geometry record: +3 format 0 (or 3, the PCW's double-density one).
  if (formatType == 0 || formatType == 3) {
    unsigned sectorShift = Byte(file, first.at + 4), blockShift = Byte(file, first.at + 6);
    // Within what a drive formats: at most 18 sectors of up to 1 KiB, so
    // that a lying geometry record cannot make the disk huge.
    unsigned perTrack = Byte(file, first.at + 3);
    if (perTrack > 0 && perTrack <= 18 && sectorShift <= 3 && blockShift >= 3 &&
        blockShift < 8 && Byte(file, first.at + 7) > 0) {
      layout.sectorsPerTrack = Byte(file, first.at + 3);
      layout.sectorSize = 128u << sectorShift;
      layout.reservedTracks = Byte(file, first.at + 5);
      layout.blockSize = 128u << blockShift;
      layout.directoryBlocks = Byte(file, first.at + 7);
    }
  }
  // Byte by byte of the file system: from the reserved tracks on, as far
  // as the tracks are whole.
  std::string area;
  size_t skip = 0;
  for (size_t t = 0; t < disk.tracks.size(); ++t) {
    const std::vector<Sector>& track = disk.tracks[t];
    if (t < layout.reservedTracks) continue;
    for (unsigned s = 0; s < layout.sectorsPerTrack; ++s) {
      if (s < track.size() && track[s].size == layout.sectorSize) {
        area.append(file, track[s].at, track[s].size);
      } else {
        area.append(layout.sectorSize, static_cast<char>(DELETED));
        ++skip;
      }
    }
  }
  if (skip > 0) {
    medium.notes.push_back("The disk lacks " + std::to_string(skip) +
                           " sectors of its format; they are read as empty");
  }
  size_t blocks = area.size() / layout.blockSize;
  bool wideBlocks = blocks > 255;  // block numbers of two bytes
  size_t directoryBytes = layout.directoryBlocks * layout.blockSize;
  if (directoryBytes > area.size()) {
    error = "is a DSK image too small for its own directory";
    return false;
  }
  // The files by user and name: each extent's block numbers by its number.
  struct Extent {
    unsigned number, records;
    std::vector<unsigned> blocks;
  };
  std::map<std::string, std::vector<Extent>> files;
  std::vector<std::string> order;
  for (size_t at = 0; at + DIRECTORY_ENTRY <= directoryBytes; at += DIRECTORY_ENTRY) {
    unsigned user = Byte(area, at);
    if (user > 15) continue;  // deleted (E5), labels and time stamps
    std::string name;
    for (size_t i = 1; i < 12; ++i) name += static_cast<char>(Byte(area, at + i) & 0x7F);
    std::string key = std::to_string(user) + ":" + name;
    Extent extent;
    extent.number = Byte(area, at + 12) + 32 * Byte(area, at + 14);
    extent.records = Byte(area, at + 15);
    for (size_t i = 16; i < 32; i += wideBlocks ? 2 : 1) {
      unsigned block = wideBlocks ? Word(area, at + i) : Byte(area, at + i);
      if (block != 0) extent.blocks.push_back(block);
    }
    if (files.find(key) == files.end()) order.push_back(key);
    files[key].push_back(extent);
  }
  for (const std::string& key : order) {
    std::vector<Extent>& extents = files[key];
    std::sort(extents.begin(), extents.end(),
              [](const Extent& a, const Extent& b) { return a.number < b.number; });
    std::string raw = key.substr(key.find(':') + 1);
    std::string base = raw.substr(0, 8), extension = raw.substr(8);
    while (!base.empty() && base.back() == ' ') base.pop_back();
    while (!extension.empty() && extension.back() == ' ') extension.pop_back();
    std::string shown = extension.empty() ? base : base + "." + extension;
    // A tape name holds 10 bytes: the extension goes where it does not fit.
    std::string tapeName = shown.size() <= 10 ? shown : base;
    std::string data;
    bool outside = false, twice = false;
    std::vector<bool> used(blocks, false);
    for (const Extent& extent : extents) {
      for (unsigned block : extent.blocks) {
        if (block < layout.directoryBlocks || block >= blocks) {
          outside = true;
          continue;
        }
        twice |= used[block];
        used[block] = true;
        data.append(area, block * layout.blockSize, layout.blockSize);
      }
    }
    if (outside || twice) {
      medium.notes.push_back("File " + shown + "'s directory entries name blocks " +
                             (outside ? "outside the disk" : "more than once") +
                             ": it is read without them");
    }
    const Extent& last = extents.back();
    size_t records = static_cast<size_t>(last.number) * 128 + last.records;
    if (records * 128 < data.size()) data.resize(records * 128);
    AddPlus3dosFile(data, tapeName, " (file " + shown + ")", medium);
  }
  if (order.empty()) medium.notes.push_back("The disk's directory holds no file");
  return true;
}
