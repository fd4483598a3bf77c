// Microdrive cartridge images (MDR): each file gathered from its records,
// in the order of their record numbers whatever the order of the sectors.
#pragma once

#include <string>

#include "media/medium_image.h"

bool IsMdrFile(const std::string& file);
bool ReadMdrFile(const std::string& file, Medium& medium, std::string& error);
