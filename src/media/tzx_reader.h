// TZX 1.20 tapes. The standard-speed, turbo and pure-data blocks (IDs
// 0x10, 0x11, 0x14) hold tape blocks as they stand, and so does
// generalised data (0x19) of two data symbols; direct recordings and CSW
// blocks (0x15, 0x18) are decoded from their pulses as a recording is.
// Every other block is read past, with a note where it may hide data (a
// custom loader's generalised data, pulse sequences). Jumps, loops and
// calls are not followed: each block is read once, in file order, so a
// tape that loops for ever is still read to its end.
#pragma once

#include <string>

#include "media/medium_image.h"

bool IsTzxFile(const std::string& file);
bool ReadTzxFile(const std::string& file, Medium& medium, std::string& error);
