// A TR-DOS disk image (TRD): 80 double-sided tracks of sixteen 256-byte
// sectors, the catalogue and the disk information on track 0 (layout in
// media/trdos_catalogue.h), the files one behind the other from track 1.
// A program keeps its autostart line behind its bytes, as TR-DOS does.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/run_state.h"
#include "media/medium.h"
#include "media/medium_files.h"
#include "media/trdos_catalogue.h"

// A file as TR-DOS stores it: its entry (start not yet set) and its
// sectors' bytes, the last sector filled up with zeros.
struct TrdosFile {
  TrdosEntry entry;
  std::vector<uint8_t> bytes;
};

// Turns the tape's files into TR-DOS files. False after an "ERROR - "
// message naming `medium` ("a TR-DOS disk") for a name it cannot hold
// (more than 8 characters, or none) or a file TR-DOS has no type for, or
// two of the same name and type.
bool MakeTrdosFiles(RunState& run, const std::vector<MediumFile>& files, const char* medium,
                    std::vector<TrdosFile>& out);

// Builds the whole image with the files, onto options.existing when set.
// False after an "ERROR - " message: as MakeTrdosFiles, a file already on
// the disk, too many files or sectors (with the figures), an existing
// image that is no TRD.
bool BuildTrdImage(RunState& run, const std::vector<MediumFile>& files,
                   const MediumOptions& options, std::vector<uint8_t>& image);
