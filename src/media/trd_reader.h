// TR-DOS disk images (TRD: the disk's sectors in order, track by track,
// both sides interleaved) and, through AddTrdosFile, the files of SCL
// archives.
#pragma once

#include <string>

#include "media/medium_image.h"

bool IsTrdFile(const std::string& file);
bool ReadTrdFile(const std::string& file, Medium& medium, std::string& error);

// entry: a catalogue entry (its first 14 bytes suffice); data: the file's
// sectors. BASIC and CODE files become tape files; the others notes.
void AddTrdosFile(const std::string& entry, const std::string& data, Medium& medium);
