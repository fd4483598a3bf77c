// A recording of the tape for a real Spectrum's EAR socket: PCM mono, the
// ROM's own timings at 3.5 MHz, one second of silence behind each block.
// It is written as it is made, through a small buffer: the memory it takes
// does not grow with the recording.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "media/blocks.h"
#include "media/byte_sink.h"

struct WavSettings {
  unsigned rate = 44100;  // samples a second
  unsigned bits = 8;      // 8 (unsigned) or 16 (signed)
};

// The ROM's timings, in T-states of a 3.5 MHz Spectrum.
constexpr unsigned WAV_CLOCK = 3500000;
constexpr unsigned PILOT_PULSE = 2168, SYNC1_PULSE = 667, SYNC2_PULSE = 735;
constexpr unsigned ZERO_PULSE = 855, ONE_PULSE = 1710;
constexpr unsigned HEADER_PILOT_PULSES = 8063, DATA_PILOT_PULSES = 3223;
constexpr size_t WAV_HEADER_BYTES = 44;

// The number of samples the recording of these blocks takes.
uint64_t WavSampleCount(const std::vector<TapeBlock>& blocks, const WavSettings& settings);

// Its length in bytes, header included.
uint64_t WavFileBytes(const std::vector<TapeBlock>& blocks, const WavSettings& settings);

// The RIFF header and the samples. False when the sink failed.
bool WriteWav(const std::vector<TapeBlock>& blocks, const WavSettings& settings, ByteSink& sink);

// The samples alone, for a recording that goes on behind another.
bool WriteWavSamples(const std::vector<TapeBlock>& blocks, const WavSettings& settings,
                     ByteSink& sink);

// The header of a recording of dataBytes of samples.
void PutWavHeader(uint8_t (&header)[WAV_HEADER_BYTES], const WavSettings& settings,
                  uint64_t dataBytes);

// Whether a recording of fileBytes that begins with `header` can be gone on
// with at these settings: "" when it is one this writer makes (PCM mono,
// the same rate and bits, its samples to the end of the file), else what
// it is not.
std::string WavAppendProblem(const uint8_t (&header)[WAV_HEADER_BYTES], uint64_t fileBytes,
                             const WavSettings& settings);
