// +3 disk images: the CPCEMU DSK container, standard or extended, holding
// a CP/M file system in the +3's layout (the disk geometry record in the
// first sector, or the +3's own format where it has none), whose files
// carry +3DOS headers.
#pragma once

#include <string>

#include "media/medium_image.h"

bool IsDskFile(const std::string& file);
bool ReadDskFile(const std::string& file, Medium& medium, std::string& error);
