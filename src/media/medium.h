// The media a run can write besides the TAP, and one entry that encodes a
// run's tape into any of them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/run_state.h"
#include "media/blocks.h"
#include "media/byte_sink.h"

enum class MediumFormat { TAP, TZX, WAV, PLUS3DOS, RAW, DSK, TRD, SCL, MDR };

struct MediumFormatInfo {
  MediumFormat format;
  const char* name;       // as --format takes it
  const char* extension;  // of a derived output name, with its '.'
  bool programOnly;       // holds the program and nothing else
  const char* bootName;   // the file a machine starts by itself; null for none
};

// Null for an unknown name.
const MediumFormatInfo* FindMediumFormat(const char* name);
const MediumFormatInfo& MediumInfo(MediumFormat format);

constexpr unsigned WAV_RATE_LOWEST = 11025, WAV_RATE_HIGHEST = 96000;

struct MediumOptions {
  std::string title, author, year;  // --title, --author, --year
  unsigned wavRate = 44100;         // --wav-rate
  unsigned wavBits = 8;             // --wav-bits
  bool boot = false;                // --boot
  // The name of a program without one (no -s): the source's, as a header
  // would be named from it.
  std::string fallbackName;
  std::string outputName;  // as messages name the output
  // --append: the image as it is, checked by the encoder before anything.
  const std::vector<uint8_t>* existing = nullptr;
};

// Encodes the blocks (the program's header and data first, then the ones
// behind it, each flag and contents) into the sink as `format`. Everything
// that can be judged is judged before the first byte goes out: false with
// an "ERROR - " message printed, and nothing written, for blocks or names
// the medium cannot hold or an image to append to that is no sound one;
// false after "ERROR - Write error" when the sink failed.
bool WriteMedium(RunState& run, MediumFormat format, const MediumOptions& options,
                 const std::vector<TapeBlock>& blocks, ByteSink& sink);
