// A file as +3DOS writes it: the 128-byte header (media/plus3dos_header.h)
// and the data. On its own (--format=plus3dos) and inside a +3 disk.
#pragma once

#include <cstdint>
#include <vector>

#include "media/byte_sink.h"
#include "media/medium_files.h"

// The header and the data of the file, as one byte string.
std::vector<uint8_t> Plus3DosFile(const MediumFile& file);

// False when the sink failed.
bool WritePlus3Dos(const MediumFile& file, ByteSink& sink);
