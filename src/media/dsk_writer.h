// A +3 disk image: the extended CPCEMU DSK container holding the standard
// +3 format (40 tracks, one side, nine 512-byte sectors numbered 1 to 9,
// one reserved track with the disk geometry record in its first sector,
// 1 KiB blocks, 64 directory entries in the first two), with each file as
// +3DOS writes it: its 128-byte header, then the data.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/run_state.h"
#include "media/medium.h"
#include "media/medium_files.h"

constexpr unsigned DSK_TRACKS = 40;
constexpr unsigned DSK_SECTORS = 9;
constexpr unsigned DSK_SECTOR_BYTES = 512;
constexpr unsigned DSK_FIRST_SECTOR = 1;
constexpr unsigned DSK_BLOCK_BYTES = 1024;
constexpr unsigned DSK_DIRECTORY_ENTRIES = 64;
constexpr unsigned DSK_DIRECTORY_BLOCKS = 2;
// The blocks of the 39 data tracks (the half block at the end is unused).
constexpr unsigned DSK_BLOCKS = (DSK_TRACKS - 1) * DSK_SECTORS * DSK_SECTOR_BYTES / DSK_BLOCK_BYTES;
constexpr unsigned DSK_FREE_BLOCKS_NEW = DSK_BLOCKS - DSK_DIRECTORY_BLOCKS;
constexpr uint8_t DSK_FILLER = 0xE5;

// The 11 bytes of a directory entry's name ("GAME    BAS") for a name
// "game.bas": letters upper-cased, at most 8 characters, a '.' and at most
// 3. False when the name cannot be one (empty, too long, a blank, a control
// character or one of <>.,;:=?*[]|/ in it).
bool DskEntryName(const std::string& name, char (&entry)[11]);

// Builds the whole image with the files, onto options.existing when that
// is set (an image of the same format, files kept where they are). False
// after an "ERROR - " message: a name the disk cannot hold or already
// holds, too many files or too much data (with the figures), an existing
// image that is no +3 disk.
bool BuildDskImage(RunState& run, const std::vector<MediumFile>& files,
                   const MediumOptions& options, std::vector<uint8_t>& image);
