// What the snapshot readers share: the 48K the processor sees from 16384
// up, and the BASIC program found in it through the system variables.
#pragma once

#include <string>

#include "media/medium_image.h"

constexpr size_t RAM_START = 16384;
constexpr size_t RAM_BYTES = 49152;

// memory: RAM_BYTES, address 16384 first. Adds the program between PROG
// and VARS as a tape file without autostart, notes the variables behind it;
// false with error when the system variables hold no program.
bool AddSnapshotProgram(const std::string& memory, Medium& medium, std::string& error);

// The ROM's block compression of .z80 files (ED ED count byte) into out,
// at most `limit` bytes; v1 data ends at 00 ED ED 00. The bytes of in used.
size_t UnpackZ80(const std::string& in, size_t from, size_t limit, bool v1, std::string& out);
