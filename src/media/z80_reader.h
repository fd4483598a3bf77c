// .z80 snapshots, versions 1 (48K, its memory compressed or not), 2 and 3
// (pages of 16 KiB each, compressed or not, 48K and 128K machines).
#pragma once

#include <string>

#include "media/medium_image.h"

// The header's own marks: version 1's program counter, or versions 2
// and 3 with their header length; whether a version 1 file unpacks to 48K.
bool IsZ80File(const std::string& file);
bool ReadZ80File(const std::string& file, Medium& medium, std::string& error);
