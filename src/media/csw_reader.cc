#include "media/csw_reader.h"

#include <cstring>

#include "media/inflate.h"

namespace {

const char kSignature[] = "Compressed Square Wave\x1A";
constexpr size_t SIGNATURE_LENGTH = sizeof kSignature - 1;
// Far more pulse data than any tape: a zlib stream that claims more is refused.
constexpr size_t MAX_PULSE_DATA = size_t{256} << 20;

// Run-length pulses: a byte is a pulse of that many samples; 0 is followed
// by the length as four bytes. Pieces may cut a long pulse anywhere.
struct RleReader {
  PulseDecoder* decoder;
  double tstatesPerSample, secondsPerSample;
  double now;
  int longBytes = -1;  // -1: none pending, else how many of the four are in
  unsigned long longValue = 0;

  void Pulse(unsigned long samples) {
    FeedPulse(*decoder, static_cast<double>(samples) * tstatesPerSample, now);
    now += static_cast<double>(samples) * secondsPerSample;
  }

  void Feed(const uint8_t* bytes, size_t n) {
    for (size_t i = 0; i < n; ++i) {
      uint8_t b = bytes[i];
      if (longBytes >= 0) {
        longValue |= static_cast<unsigned long>(b) << (8 * longBytes);
        if (++longBytes == 4) {
          Pulse(longValue);
          longBytes = -1;
        }
      } else if (b == 0) {
        longBytes = 0;
        longValue = 0;
      } else {
        Pulse(b);
      }
    }
  }
};

}  // namespace

bool IsCswFile(const std::string& file) {
  return file.size() >= SIGNATURE_LENGTH && file.compare(0, SIGNATURE_LENGTH, kSignature) == 0;
}

bool DecodeCswPulses(const std::string& data, bool zrle, unsigned long rate, double startSeconds,
                     PulseDecoder& decoder, std::string& error) {
  if (rate == 0) {
    error = "gives a sample rate of 0";
    return false;
  }
  RleReader rle{&decoder, ROM_CLOCK / static_cast<double>(rate), 1.0 / static_cast<double>(rate),
                startSeconds};
  if (!zrle) {
    rle.Feed(reinterpret_cast<const uint8_t*>(data.data()), data.size());
    return true;
  }
  InflateResult result = InflateEach(data, MAX_PULSE_DATA, [&rle](const uint8_t* bytes, size_t n) {
    rle.Feed(bytes, n);
  });
  if (result == InflateResult::TOO_LARGE) {
    error = "holds compressed pulses that expand beyond 256 MiB";
    return false;
  }
  if (result == InflateResult::DAMAGED) {
    error = "holds a damaged or cut zlib stream of pulses";
    return false;
  }
  return true;
}

bool ReadCswFile(const std::string& file, Medium& medium, std::string& error) {
  medium.kind = MediumKind::CSW;
  if (file.size() < 0x20) {
    error = "is a CSW file cut short in its header";
    return false;
  }
  unsigned major = Byte(file, 0x17);
  unsigned long rate;
  unsigned compression;
  size_t dataStart;
  if (major == 1) {
    rate = Word(file, 0x19);
    compression = Byte(file, 0x1B);
    dataStart = 0x20;
  } else if (major == 2) {
    if (file.size() < 0x34) {
      error = "is a CSW file cut short in its header";
      return false;
    }
    rate = Dword(file, 0x19);
    compression = Byte(file, 0x21);
    dataStart = 0x34 + Byte(file, 0x23);
    if (dataStart > file.size()) {
      error = "is a CSW file whose header extension runs past its end";
      return false;
    }
  } else {
    error = "is a CSW file of version " + std::to_string(major) + ", which is not read (1 and 2 are)";
    return false;
  }
  if (compression != 1 && !(compression == 2 && major == 2)) {
    error = "is a CSW file of compression type " + std::to_string(compression) +
            ", which is not read";
    return false;
  }
  PulseDecoder decoder;
  decoder.medium = &medium;
  if (!DecodeCswPulses(file.substr(dataStart), compression == 2, rate, 0, decoder, error)) {
    error = "is a CSW file that " + error;
    return false;
  }
  FinishPulses(decoder);
  return true;
}
