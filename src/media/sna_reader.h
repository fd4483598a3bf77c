// .sna snapshots: 48K (27 bytes of registers, then the 48K of memory) and
// 128K (the same with the paged bank, then the other banks). The memory as
// the processor sees it is in the first 48K either way.
#pragma once

#include <string>

#include "media/medium_image.h"

bool IsSnaFile(const std::string& file);  // by its length, the format's only mark
bool ReadSnaFile(const std::string& file, Medium& medium, std::string& error);
