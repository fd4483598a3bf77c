// CSW (compressed square wave) recordings, versions 1 and 2: pulse lengths
// in samples, run-length coded and in version 2 perhaps zlib-compressed
// (Z-RLE). The pulses go through the ROM-like decoder; TZX's CSW blocks
// (ID 0x18) come here too.
#pragma once

#include <string>

#include "media/medium_image.h"
#include "media/pulse_decoder.h"

bool IsCswFile(const std::string& file);

// The whole file; false with error (the phrase behind the file's name).
bool ReadCswFile(const std::string& file, Medium& medium, std::string& error);

// RLE pulse data at `rate` samples a second into the decoder, the clock
// starting at `startSeconds`; zrle: the data is a zlib stream first.
bool DecodeCswPulses(const std::string& data, bool zrle, unsigned long rate, double startSeconds,
                     PulseDecoder& decoder, std::string& error);
