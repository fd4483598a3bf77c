// An SCL archive of TR-DOS files: "SINCLAIR", the count, the 14-byte
// entries, the files' sectors and the checksum (media/trdos_catalogue.h);
// the files as on a TRD disk.
#pragma once

#include <cstdint>
#include <vector>

#include "base/run_state.h"
#include "media/medium.h"
#include "media/medium_files.h"

// Builds the archive, onto options.existing when set (its files first).
// False after an "ERROR - " message: as MakeTrdosFiles, a file already in
// it, too many files for a disk (with the figures), an existing archive
// that is no SCL or has a wrong checksum.
bool BuildSclImage(RunState& run, const std::vector<MediumFile>& files,
                   const MediumOptions& options, std::vector<uint8_t>& image);
