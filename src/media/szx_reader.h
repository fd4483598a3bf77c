// .szx snapshots (ZX-State): blocks of registers and RAM pages, each page
// stored as it is or zlib-compressed; the 128K's paging comes from its
// SPCR block.
#pragma once

#include <string>

#include "media/medium_image.h"

bool IsSzxFile(const std::string& file);
bool ReadSzxFile(const std::string& file, Medium& medium, std::string& error);
