// Reads tape blocks from the lengths of the pulses between edges, as the
// ROM's loader does: a pilot tone of like pulses, two short sync pulses,
// then bits of two pulses each, a short pair for 0 and a long one for 1.
// The thresholds follow the recording: its speed comes from the pilot and
// the lengths of 0 and 1 are tracked through the block, so a tape that
// runs fast, slow or unevenly still reads.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "media/medium_image.h"

// T-states of the ROM's timings at 3.5 MHz.
constexpr double ROM_CLOCK = 3500000.0;
constexpr double ROM_PILOT = 2168, ROM_ZERO = 855, ROM_ONE = 1710;

struct PulseDecoder {
  Medium* medium = nullptr;  // where the blocks go
  // Each block's place: placeBefore + "at M:SS" when timed, else placeBefore alone.
  std::string placeBefore = " (";
  std::string placeAfter = ")";
  bool timed = true;

  enum class State { PILOT, SYNC2, DATA };
  State state = State::PILOT;
  long pilotPulses = 0;
  double pilotMean = 0, pilotStart = 0;
  double zeroPair = 0, onePair = 0;  // the lengths of the two bits' pulse pairs, as tracked
  bool haveHalf = false;
  double firstHalf = 0;
  std::string bytes;
  std::vector<bool> doubtful;
  unsigned current = 0;
  int bits = 0;
  bool currentDoubtful = false, anyDoubtful = false;
  long blocksFound = 0;
};

// One pulse of `tstates` that began `atSeconds` into the recording.
void FeedPulse(PulseDecoder& decoder, double tstates, double atSeconds);
// The recording ends: a block in progress is finished.
void FinishPulses(PulseDecoder& decoder);
