// SCL archives of TR-DOS files: "SINCLAIR", the count of files, their
// catalogue entries, their sectors in order, and a checksum of it all.
#pragma once

#include <string>

#include "media/medium_image.h"

bool IsSclFile(const std::string& file);
bool ReadSclFile(const std::string& file, Medium& medium, std::string& error);
