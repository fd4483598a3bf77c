// Finds what a file is from its content (never from its name) and reads
// it into tape blocks with the reader of its kind.
#pragma once

#include <string>

#include "media/medium_image.h"

// false: the file is of a kind found but cannot be read; error is the
// phrase behind the file's name ("is a TZX file of version 2.0 ...").
// A file of no known kind is read as a TAP: ReadTapImage's verdict is the
// result, with error empty.
bool ReadMedium(const std::string& file, Medium& medium, std::string& error);
