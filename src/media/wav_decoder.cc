#include "media/wav_decoder.h"

#include <cmath>

namespace {

// Chunks before the data (format, lists, cues) beyond this are no recording.
constexpr size_t MAX_HEAD = 1 << 20;
constexpr unsigned long MIN_RATE = 8000, MAX_RATE = 192000;
// A level this far from the middle is no edge however quiet the recording.
constexpr double FLOOR = 0.003;

bool Fault(WavDecoder& d, const std::string& text) {
  d.error = text;
  return false;
}

// "fmt " read: the decoder's weights from the rate.
bool TakeFormat(WavDecoder& d, const std::string& chunk) {
  if (chunk.size() < 16) return Fault(d, "is a WAV file with a format chunk cut short");
  unsigned format = Word(chunk, 0);
  if (format == 0xFFFE && chunk.size() >= 26) format = Word(chunk, 24);  // the extensible form
  d.channels = Word(chunk, 2);
  d.rate = Dword(chunk, 4);
  d.bits = Word(chunk, 14);
  if (format != 1) {
    return Fault(d, "is a WAV file of sample format " + std::to_string(format) +
                        ", not PCM");
  }
  if (d.bits != 8 && d.bits != 16 && d.bits != 24) {
    return Fault(d, "is a WAV file of " + std::to_string(d.bits) +
                        "-bit samples (8, 16 and 24 are read)");
  }
  if (d.channels < 1 || d.channels > 2) {
    return Fault(d, "is a WAV file of " + std::to_string(d.channels) +
                        " channels (mono and stereo are read)");
  }
  if (d.rate < MIN_RATE || d.rate > MAX_RATE) {
    return Fault(d, "is a WAV file of " + std::to_string(d.rate) +
                        " samples a second (8000 to 192000 are read)");
  }
  d.frameBytes = d.channels * d.bits / 8;
  double rate = static_cast<double>(d.rate);
  // The middle follows over 10 ms, far longer than any pulse; the size
  // rises within half a millisecond and falls over 50 ms, so a block's
  // signal is found at once and the silence behind it lets go slowly.
  d.dcWeight = 1.0 / (rate * 0.010);
  d.attackWeight = std::fmin(1.0, 1.0 / (rate * 0.0005));
  d.releaseWeight = 1.0 / (rate * 0.050);
  return true;
}

// Walks the chunks in head until the data chunk; false on a fault, true
// with d.inData unset when more header is needed.
bool ReadHead(WavDecoder& d) {
  if (d.head.size() < 12) return true;
  size_t pos = 12;
  bool haveFormat = d.frameBytes != 0;
  while (d.head.size() - pos >= 8) {
    std::string id = d.head.substr(pos, 4);
    unsigned long long length = Dword(d.head, pos + 4);
    if (id == "data") {
      if (!haveFormat) return Fault(d, "is a WAV file whose data comes before its format");
      d.inData = true;
      // Recordings written to a pipe give 0 or all ones: read to the end.
      d.dataLeft = length == 0 || length == 0xFFFFFFFFull ? ~0ull : length;
      std::string rest = d.head.substr(pos + 8);
      d.head.clear();
      return FeedWav(d, rest.data(), rest.size());
    }
    size_t padded = static_cast<size_t>(length + (length & 1));
    if (d.head.size() - pos - 8 < padded) break;
    if (id == "fmt ") {
      if (!TakeFormat(d, d.head.substr(pos + 8, static_cast<size_t>(length)))) return false;
      haveFormat = true;
    }
    pos += 8 + padded;
  }
  if (d.head.size() > MAX_HEAD) return Fault(d, "is a WAV file with no data chunk in its first MiB");
  return true;
}

double SampleAt(const WavDecoder& d, const uint8_t* p) {
  switch (d.bits) {
    case 8: return (p[0] - 128) / 128.0;
    case 16: return static_cast<int16_t>(p[0] | p[1] << 8) / 32768.0;
    default: {
      int32_t v = p[0] | p[1] << 8 | p[2] << 16;
      if (v & 0x800000) v -= 0x1000000;
      return v / 8388608.0;
    }
  }
}

void Edge(WavDecoder& d, double at) {
  if (d.lastEdge >= 0) {
    double rate = static_cast<double>(d.rate);
    FeedPulse(d.pulses, (at - d.lastEdge) / rate * ROM_CLOCK, d.lastEdge / rate);
  }
  d.lastEdge = at;
}

void Frames(WavDecoder& d, const uint8_t* p, size_t frames) {
  unsigned step = d.bits / 8;
  for (size_t f = 0; f < frames; ++f, p += d.frameBytes) {
    double v = SampleAt(d, p);
    if (d.channels == 2) v = (v + SampleAt(d, p + step)) / 2;
    if (!d.started) {
      d.middle = v;
      d.previous = 0;
      d.started = true;
    }
    d.middle += (v - d.middle) * d.dcWeight;
    double level = v - d.middle;
    double magnitude = std::fabs(level);
    d.size += (magnitude - d.size) * (magnitude > d.size ? d.attackWeight : d.releaseWeight);
    double now = static_cast<double>(d.sample);
    if ((level >= 0) != (d.previous >= 0) && d.sample > 0) {
      d.lastCross = now - 1 + d.previous / (d.previous - level);
    }
    double hysteresis = std::fmax(0.35 * d.size, FLOOR);
    if (!d.high && level > hysteresis) {
      d.high = true;
      Edge(d, d.lastCross);
    } else if (d.high && level < -hysteresis) {
      d.high = false;
      Edge(d, d.lastCross);
    }
    d.previous = level;
    ++d.sample;
  }
}

}  // namespace

bool IsWavFile(const std::string& start) {
  return start.size() >= 12 && start.compare(0, 4, "RIFF") == 0 &&
         start.compare(8, 4, "WAVE") == 0;
}

void StartWav(WavDecoder& decoder, Medium& medium) {
  decoder = WavDecoder{};
  decoder.medium = &medium;
  decoder.pulses.medium = &medium;
  medium.kind = MediumKind::WAV;
}

bool FeedWav(WavDecoder& d, const char* bytes, size_t n) {
  if (!d.error.empty()) return false;
  if (!d.inData) {
    d.head.append(bytes, n);
    return ReadHead(d);
  }
  if (d.ended) return true;
  if (n > d.dataLeft) {
    n = static_cast<size_t>(d.dataLeft);
    d.ended = true;  // chunks behind the data are not samples
  }
  d.dataLeft -= n;
  const uint8_t* p = reinterpret_cast<const uint8_t*>(bytes);
  if (!d.partialFrame.empty()) {
    size_t need = d.frameBytes - d.partialFrame.size();
    size_t take = need < n ? need : n;
    d.partialFrame.append(bytes, take);
    p += take;
    n -= take;
    if (d.partialFrame.size() < d.frameBytes) return true;
    Frames(d, reinterpret_cast<const uint8_t*>(d.partialFrame.data()), 1);
    d.partialFrame.clear();
  }
  size_t frames = n / d.frameBytes;
  Frames(d, p, frames);
  d.partialFrame.assign(reinterpret_cast<const char*>(p + frames * d.frameBytes),
                        n - frames * d.frameBytes);
  return true;
}

bool FinishWav(WavDecoder& d, std::string& error) {
  if (d.error.empty() && !d.inData) d.error = "is a WAV file without a data chunk";
  if (!d.error.empty()) {
    error = d.error;
    return false;
  }
  // The level stays where it last went; the final pulse ends with the file.
  Edge(d, static_cast<double>(d.sample));
  FinishPulses(d.pulses);
  if (d.pulses.blocksFound == 0) {
    d.medium->notes.push_back(
        "The recording (" + MinutesSeconds(static_cast<double>(d.sample) / static_cast<double>(d.rate)) +
        ") holds no block a Spectrum would load: no pilot tone, sync and data were found");
  }
  return true;
}

bool ReadWavFile(const std::string& file, Medium& medium, std::string& error) {
  WavDecoder decoder;
  StartWav(decoder, medium);
  FeedWav(decoder, file.data(), file.size());
  return FinishWav(decoder, error);
}
