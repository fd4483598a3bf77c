// +3DOS files: the 128-byte header, then the data; alone or from a disk.
#pragma once

#include <string>

#include "media/medium_image.h"

bool IsPlus3dosFile(const std::string& file);
bool ReadPlus3dosFile(const std::string& file, Medium& medium, std::string& error);

// One file of a disk, `name` its tape name and `place` its place in the
// messages; a file without a valid header becomes a note.
void AddPlus3dosFile(const std::string& file, const std::string& name, const std::string& place,
                     Medium& medium);
