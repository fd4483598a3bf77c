// PZX tapes: their DATA blocks hold the bytes of tape blocks whatever
// pulses encode them; pulse, pause and browse blocks carry none.
#pragma once

#include <string>

#include "media/medium_image.h"

bool IsPzxFile(const std::string& file);
bool ReadPzxFile(const std::string& file, Medium& medium, std::string& error);
