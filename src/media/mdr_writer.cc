#include "media/mdr_writer.h"

#include <cstring>

#include "base/report.h"
#include "media/mdr_sector.h"
#include "media/tap_reader.h"

namespace {

uint8_t* SectorAt(std::vector<uint8_t>& image, unsigned index) {
  return image.data() + static_cast<size_t>(index) * MDR_SECTOR_BYTES;
}

void PutName(uint8_t* at, const std::string& name) {
  std::memset(at, ' ', MDR_NAME_BYTES);
  std::memcpy(at, name.data(), name.size() < MDR_NAME_BYTES ? name.size() : MDR_NAME_BYTES);
}

void SealHeader(uint8_t* sector) {
  sector[MDR_HDCHK] = MdrChecksum(sector + MDR_HDFLAG, MDR_HDCHK - MDR_HDFLAG);
}
void SealRecord(uint8_t* sector) {
  sector[MDR_DESCHK] = MdrChecksum(sector + MDR_RECFLG, MDR_DESCHK - MDR_RECFLG);
  sector[MDR_DCHK] = MdrChecksum(sector + MDR_DATA, MDR_DATA_BYTES);
}

// A sector no file uses: the Interface 1 takes one whose record is not
// the last of a file and not full.
bool IsFree(const uint8_t* sector) {
  return (sector[MDR_RECFLG] & MDR_RECORD_EOF) == 0 &&
         LittleWord(sector + MDR_RECLEN) < MDR_DATA_BYTES;
}

void NewCartridge(std::vector<uint8_t>& image, const std::string& name) {
  image.assign(MDR_IMAGE_BYTES, 0);
  for (unsigned i = 0; i < MDR_SECTORS; ++i) {
    uint8_t* sector = SectorAt(image, i);
    sector[MDR_HDFLAG] = MDR_HEADER_FLAG;
    sector[MDR_HDNUMB] = static_cast<uint8_t>(MDR_SECTORS - i);
    PutName(sector + MDR_HDNAME, name);
    SealHeader(sector);
    SealRecord(sector);
  }
}

// "" when the image is a cartridge with every checksum right; else what
// is wrong. Collects the names of the files on it.
std::string ReadCartridge(const std::vector<uint8_t>& image, std::vector<std::string>& names,
                          unsigned& freeSectors) {
  if (image.size() != MDR_IMAGE_BYTES) {
    return std::to_string(image.size()) + " bytes, not the " + std::to_string(MDR_IMAGE_BYTES) +
           " of a cartridge";
  }
  freeSectors = 0;
  for (unsigned i = 0; i < MDR_SECTORS; ++i) {
    const uint8_t* s = image.data() + static_cast<size_t>(i) * MDR_SECTOR_BYTES;
    std::string where = "sector " + std::to_string(i + 1);
    if ((s[MDR_HDFLAG] & 1) != 1 || s[MDR_HDCHK] != MdrChecksum(s, MDR_HDCHK)) {
      return where + " has a bad header";
    }
    if ((s[MDR_RECFLG] & 1) != 0 ||
        s[MDR_DESCHK] != MdrChecksum(s + MDR_RECFLG, MDR_DESCHK - MDR_RECFLG)) {
      return where + " has a bad record descriptor";
    }
    if (IsFree(s)) {
      ++freeSectors;
      continue;
    }
    if (s[MDR_DCHK] != MdrChecksum(s + MDR_DATA, MDR_DATA_BYTES)) {
      return where + " has a wrong data checksum";
    }
    if (s[MDR_RECNUM] == 0) {
      names.emplace_back(reinterpret_cast<const char*>(s + MDR_RECNAM), MDR_NAME_BYTES);
    }
  }
  return "";
}

std::string Trimmed(std::string name) {
  while (!name.empty() && name.back() == ' ') name.pop_back();
  return name;
}

}  // namespace

bool BuildMdrImage(RunState& run, const std::vector<MediumFile>& files,
                   const MediumOptions& options, std::vector<uint8_t>& image) {
  const char* output = options.outputName.c_str();
  std::vector<std::string> names;
  unsigned freeSectors = MDR_SECTORS;
  if (options.existing) {
    std::string problem = ReadCartridge(*options.existing, names, freeSectors);
    if (!problem.empty()) {
      ReportError(run, "ERROR - Cannot append to %s: it is no Microdrive cartridge (%s)\n",
                  output, problem.c_str());
      return false;
    }
    image = *options.existing;
  } else {
    std::string name = options.title.empty() && !files.empty() ? files[0].name : options.title;
    if (name.size() > MDR_NAME_BYTES) {
      ReportError(run, "ERROR - A Microdrive cartridge cannot be named \"%s\": its name is at "
                       "most 10 characters\n", ShownTapeName(name).c_str());
      return false;
    }
    NewCartridge(image, name);
  }
  unsigned needed = 0;
  std::vector<std::string> padded;
  for (const MediumFile& file : files) {
    if (file.name.empty() || file.name.size() > MDR_NAME_BYTES) {
      ReportError(run, "ERROR - A Microdrive cartridge cannot hold a file named \"%s\": its "
                       "names are 1 to 10 characters\n", ShownTapeName(file.name).c_str());
      return false;
    }
    std::string name = file.name;
    name.resize(MDR_NAME_BYTES, ' ');
    for (const std::string& known : names) {
      if (known == name) {
        ReportError(run, "ERROR - %s already holds a file named %s\n", output,
                    ShownTapeName(Trimmed(name)).c_str());
        return false;
      }
    }
    for (const std::string& known : padded) {
      if (known == name) {
        ReportError(run, "ERROR - Two files would be named %s on %s\n",
                    ShownTapeName(Trimmed(name)).c_str(), output);
        return false;
      }
    }
    padded.push_back(name);
    size_t bytes = MDR_FILE_HEADER_BYTES + file.data.size();
    needed += static_cast<unsigned>((bytes + MDR_DATA_BYTES - 1) / MDR_DATA_BYTES);
  }
  if (needed > freeSectors) {
    ReportError(run, "ERROR - Too much data for %s: the files need %u sectors of 512 bytes, "
                     "the cartridge has %u free of %u\n", output, needed, freeSectors,
                MDR_SECTORS);
    return false;
  }
  unsigned next = 0;
  for (size_t f = 0; f < files.size(); ++f) {
    const MediumFile& file = files[f];
    std::vector<uint8_t> stream = {file.type};
    PutLittleWord(stream, file.length);
    bool program = file.type == FILE_TYPE_PROGRAM;
    PutLittleWord(stream, program ? MDR_PROGRAM_START : file.param1);
    PutLittleWord(stream, program ? file.param2 : 0xFFFF);
    PutLittleWord(stream, program ? file.param1 : 0xFFFF);
    stream.insert(stream.end(), file.data.begin(), file.data.end());
    size_t records = (stream.size() + MDR_DATA_BYTES - 1) / MDR_DATA_BYTES;
    for (size_t r = 0; r < records; ++r) {
      while (!IsFree(SectorAt(image, next))) ++next;
      uint8_t* sector = SectorAt(image, next++);
      size_t from = r * MDR_DATA_BYTES;
      size_t take = stream.size() - from < MDR_DATA_BYTES ? stream.size() - from : MDR_DATA_BYTES;
      bool last = r + 1 == records;
      sector[MDR_RECFLG] = static_cast<uint8_t>(MDR_RECORD_NOT_PRINT | (last ? MDR_RECORD_EOF : 0));
      sector[MDR_RECNUM] = static_cast<uint8_t>(r);
      PutLittleWord(sector + MDR_RECLEN, static_cast<unsigned>(take));
      std::memcpy(sector + MDR_RECNAM, padded[f].data(), MDR_NAME_BYTES);
      std::memset(sector + MDR_DATA, 0, MDR_DATA_BYTES);
      std::memcpy(sector + MDR_DATA, stream.data() + from, take);
      SealRecord(sector);
    }
  }
  return true;
}
