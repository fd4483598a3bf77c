// WAV recordings of a tape (PCM, 8, 16 or 24 bits, mono or stereo, 8,000
// to 192,000 samples a second), decoded as they stream in: memory stays
// the same however long the recording is. The signal's middle and size
// are tracked as it goes, so a DC offset, a quiet or inverted recording
// or noise does not move the edges; each edge is placed where the signal
// crosses its middle, between samples.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "media/medium_image.h"
#include "media/pulse_decoder.h"

bool IsWavFile(const std::string& start);  // the first 12 bytes will do

struct WavDecoder {
  Medium* medium = nullptr;
  PulseDecoder pulses;
  std::string error;  // set once the file is found unreadable
  // The header until the data chunk begins.
  std::string head;
  bool inData = false, ended = false;
  unsigned channels = 0, bits = 0, frameBytes = 0;
  unsigned long rate = 0;
  unsigned long long dataLeft = 0;
  std::string partialFrame;
  // The signal.
  unsigned long long sample = 0;
  double middle = 0, size = 0, previous = 0;
  double dcWeight = 0, attackWeight = 0, releaseWeight = 0;
  bool high = false, started = false;
  double lastCross = 0, lastEdge = -1;
};

void StartWav(WavDecoder& decoder, Medium& medium);
// The next bytes of the file; false once it is found unreadable.
bool FeedWav(WavDecoder& decoder, const char* bytes, size_t n);
// The end of the file; false with error when it held no recording.
bool FinishWav(WavDecoder& decoder, std::string& error);

// A whole file in memory.
bool ReadWavFile(const std::string& file, Medium& medium, std::string& error);
