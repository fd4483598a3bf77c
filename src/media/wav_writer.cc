#include "media/wav_writer.h"

#include <cstring>

#include "media/medium_files.h"

namespace {

// Levels well inside the range (a cheap player's amplifier clips less), the
// silence in the middle; an edge is a change between the two levels.
constexpr uint8_t LOW_8 = 0x20, HIGH_8 = 0xE0, SILENCE_8 = 0x80;
constexpr int16_t LOW_16 = -24576, HIGH_16 = 24576, SILENCE_16 = 0;
// Behind the last bit the level changes once more, so that the ROM sees
// the last bit's closing edge, and stays for a millisecond.
constexpr unsigned END_PULSE = WAV_CLOCK / 1000;
constexpr unsigned SILENCE_SECONDS = 1;
constexpr size_t BUFFER_BYTES = 1 << 16;

// Turns pulses into samples: the clock counts T-states from the start, and
// a pulse ends on the sample its end time falls in, so rounding never adds
// up over a recording.
struct Recorder {
  const WavSettings& settings;
  ByteSink* sink;  // null: only count
  uint64_t clock = 0;  // T-states so far
  uint64_t samples = 0;  // samples so far
  bool high = false;
  std::vector<uint8_t> buffer = {};  // empty when only counting
  size_t used = 0;

  uint64_t SampleAt(uint64_t tstates) const {
    return (tstates * settings.rate + WAV_CLOCK / 2) / WAV_CLOCK;
  }

  void Flush() {
    if (sink && used > 0) Put(*sink, buffer.data(), used);
    used = 0;
  }

  // `count` samples of the level, or of silence.
  void Emit(uint64_t count, bool silence) {
    samples += count;
    if (!sink) return;
    if (settings.bits == 8) {
      uint8_t level = silence ? SILENCE_8 : high ? HIGH_8 : LOW_8;
      while (count > 0) {
        size_t take = BUFFER_BYTES - used;
        if (take > count) take = static_cast<size_t>(count);
        std::memset(buffer.data() + used, level, take);
        used += take;
        count -= take;
        if (used == BUFFER_BYTES) Flush();
      }
      return;
    }
    int16_t level = silence ? SILENCE_16 : high ? HIGH_16 : LOW_16;
    uint8_t lo = static_cast<uint8_t>(static_cast<uint16_t>(level) & 0xFF);
    uint8_t hi = static_cast<uint8_t>(static_cast<uint16_t>(level) >> 8);
    while (count > 0) {
      size_t take = (BUFFER_BYTES - used) / 2;
      if (take > count) take = static_cast<size_t>(count);
      uint8_t* at = buffer.data() + used;
      for (size_t i = 0; i < take; ++i) {
        at[2 * i] = lo;
        at[2 * i + 1] = hi;
      }
      used += 2 * take;
      count -= take;
      if (used + 2 > BUFFER_BYTES) Flush();
    }
  }

  void Span(unsigned tstates, bool silence) {
    clock += tstates;
    uint64_t end = SampleAt(clock);
    Emit(end - samples, silence);
  }

  void Pulse(unsigned tstates) {
    Span(tstates, false);
    high = !high;
  }

  void Block(const TapeBlock& block) {
    // Each block begins low, whatever the silence before it reads as.
    high = false;
    unsigned pilot = !block.empty() && block[0] < 0x80 ? HEADER_PILOT_PULSES : DATA_PILOT_PULSES;
    for (unsigned i = 0; i < pilot; ++i) Pulse(PILOT_PULSE);
    Pulse(SYNC1_PULSE);
    Pulse(SYNC2_PULSE);
    uint8_t sum = 0;
    auto byte = [&](uint8_t value) {
      for (int bit = 7; bit >= 0; --bit) {
        unsigned length = (value >> bit) & 1 ? ONE_PULSE : ZERO_PULSE;
        Pulse(length);
        Pulse(length);
      }
    };
    for (uint8_t value : block) {
      sum ^= value;
      byte(value);
    }
    byte(sum);
    Pulse(END_PULSE);
    for (unsigned s = 0; s < SILENCE_SECONDS; ++s) Span(WAV_CLOCK, true);
  }
};

}  // namespace

void PutWavHeader(uint8_t (&h)[WAV_HEADER_BYTES], const WavSettings& settings,
                  uint64_t dataBytes) {
  unsigned bytesPerSample = settings.bits / 8;
  std::memcpy(h, "RIFF", 4);
  PutLittleLong(h + 4, static_cast<uint32_t>(dataBytes + WAV_HEADER_BYTES - 8));
  std::memcpy(h + 8, "WAVEfmt ", 8);
  PutLittleLong(h + 16, 16);
  PutLittleWord(h + 20, 1);  // PCM
  PutLittleWord(h + 22, 1);  // mono
  PutLittleLong(h + 24, settings.rate);
  PutLittleLong(h + 28, settings.rate * bytesPerSample);
  PutLittleWord(h + 32, bytesPerSample);
  PutLittleWord(h + 34, settings.bits);
  std::memcpy(h + 36, "data", 4);
  PutLittleLong(h + 40, static_cast<uint32_t>(dataBytes));
}

std::string WavAppendProblem(const uint8_t (&h)[WAV_HEADER_BYTES], uint64_t fileBytes,
                             const WavSettings& settings) {
  if (fileBytes < WAV_HEADER_BYTES || std::memcmp(h, "RIFF", 4) != 0 ||
      std::memcmp(h + 8, "WAVEfmt ", 8) != 0) {
    return "no RIFF WAVE header";
  }
  if (LittleLong(h + 16) != 16 || LittleWord(h + 20) != 1 || LittleWord(h + 22) != 1 ||
      std::memcmp(h + 36, "data", 4) != 0) {
    return "not PCM mono with its samples behind a 44-byte header";
  }
  unsigned rate = LittleLong(h + 24), bits = LittleWord(h + 34);
  if (rate != settings.rate || bits != settings.bits) {
    return "a recording at " + std::to_string(rate) + " Hz and " + std::to_string(bits) +
           " bits, this run's is at " + std::to_string(settings.rate) + " Hz and " +
           std::to_string(settings.bits);
  }
  if (LittleLong(h + 40) != fileBytes - WAV_HEADER_BYTES ||
      LittleLong(h + 4) != fileBytes - 8 || (fileBytes - WAV_HEADER_BYTES) % (bits / 8) != 0) {
    return "its header's lengths are not the file's";
  }
  return "";
}

uint64_t WavSampleCount(const std::vector<TapeBlock>& blocks, const WavSettings& settings) {
  // Counting needs no buffer: the recorder is asked for the samples alone.
  Recorder counter{settings, nullptr};
  for (const TapeBlock& block : blocks) counter.Block(block);
  return counter.samples;
}

uint64_t WavFileBytes(const std::vector<TapeBlock>& blocks, const WavSettings& settings) {
  return WAV_HEADER_BYTES + WavSampleCount(blocks, settings) * (settings.bits / 8);
}

bool WriteWav(const std::vector<TapeBlock>& blocks, const WavSettings& settings, ByteSink& sink) {
  uint8_t header[WAV_HEADER_BYTES];
  PutWavHeader(header, settings, WavSampleCount(blocks, settings) * (settings.bits / 8));
  return Put(sink, header, sizeof header) && WriteWavSamples(blocks, settings, sink);
}

bool WriteWavSamples(const std::vector<TapeBlock>& blocks, const WavSettings& settings,
                     ByteSink& sink) {
  Recorder recorder{settings, &sink};
  recorder.buffer.resize(BUFFER_BYTES);
  for (const TapeBlock& block : blocks) {
    recorder.Block(block);
    if (sink.failed) return false;
  }
  recorder.Flush();
  return !sink.failed;
}
