// A Microdrive cartridge image (layout in media/mdr_sector.h): each file
// as the Interface 1's SAVE * writes it, its 9-byte header and data split
// into records of 512 bytes, one to a sector, every checksum as the
// Interface 1 computes it; the sectors no file uses are free.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/run_state.h"
#include "media/medium.h"
#include "media/medium_files.h"

// Builds the whole image with the files, named options.title or else the
// first file's name, onto options.existing when set (its name and files
// kept). False after an "ERROR - " message: a name of more than 10
// characters, a file already on it, too many sectors (with the figures),
// an existing image that is no cartridge or has a wrong checksum.
bool BuildMdrImage(RunState& run, const std::vector<MediumFile>& files,
                   const MediumOptions& options, std::vector<uint8_t>& image);
