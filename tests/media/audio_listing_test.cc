// Recordings of the project's tapes made by tape2wav (fuse-emulator-utils)
// and damaged by sox the way cassettes and their players damage them; each
// must list exactly as its TAP does. The wow, a slow wobble of speed that
// sox has no effect for, is made here by resampling.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "media/media_support.h"

namespace {


struct Damage {
  const char* name;
  const char* sox;  // the sox command, IN and OUT standing for the files; "" for the wow
};

// In the order of the table.
const Damage kDamages[] = {
    {"clean", "cp IN OUT"},
    {"11025 Hz 8 bits", "sox IN -r 11025 -b 8 OUT"},
    {"22050 Hz 16 bits", "sox IN -r 22050 -b 16 OUT"},
    {"48000 Hz 16 bits", "sox IN -r 48000 -b 16 OUT"},
    {"96000 Hz 16 bits", "sox IN -r 96000 -b 16 OUT"},
    {"24 bits", "sox IN -b 24 OUT"},
    {"stereo", "sox IN -c 2 OUT"},
    {"inverted", "sox IN OUT vol -1"},
    {"speed +10%", "sox IN OUT speed 1.1"},
    {"speed -10%", "sox IN OUT speed 0.9"},
    {"-6 dB", "sox IN -b 16 OUT vol -6dB"},
    {"-20 dB", "sox IN -b 16 OUT vol -20dB"},
    {"white noise 20 dB SNR",
     "sox -n -r 44100 -b 16 noise.wav synth $(soxi -D IN) whitenoise vol 0.173 && "
     "sox -m IN noise.wav -b 16 OUT"},
    {"DC offset", "sox IN -b 16 OUT vol 0.5 dcshift 0.3"},
    {"low-pass 4 kHz", "sox IN -b 16 OUT lowpass 4000"},
    {"wow", ""},
};

// 8-bit mono WAV, as tape2wav writes it, resampled with its speed
// swinging by 3% once every two seconds; 16-bit mono out.
std::string Wow(const std::string& wav) {
  size_t data = wav.find("data");
  if (data == std::string::npos) return "";
  std::string samples = wav.substr(data + 8);
  unsigned rate = static_cast<uint8_t>(wav[24]) | static_cast<uint8_t>(wav[25]) << 8;
  std::string out;
  double at = 0;
  const double pi = std::acos(-1.0);
  while (at + 1 < static_cast<double>(samples.size())) {
    size_t i = static_cast<size_t>(at);
    double f = at - static_cast<double>(i);
    double a = static_cast<uint8_t>(samples[i]) - 128.0, b = static_cast<uint8_t>(samples[i + 1]) - 128.0;
    int v = static_cast<int>(std::lround((a + (b - a) * f) * 256));
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>(v >> 8 & 0xFF);
    at += 1 + 0.03 * std::sin(2 * pi * at / rate / 2.0);
  }
  auto w32 = [](unsigned long v) {
    return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8 & 0xFF),
                       static_cast<char>(v >> 16 & 0xFF), static_cast<char>(v >> 24 & 0xFF)};
  };
  std::string header = "RIFF" + w32(36 + out.size()) + "WAVEfmt " + w32(16) +
                       std::string("\x01\x00\x01\x00", 4) + w32(rate) + w32(rate * 2) +
                       std::string("\x02\x00\x10\x00", 4) + "data" + w32(out.size());
  return header + out;
}

std::string Replace(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

TEST(AudioMedia, DamagedRecordingsListAsTheirTap) {
  NEED_TOOL("tape2wav");
  NEED_TOOL("sox");
  const auto listings = TestListings();
  for (const auto& [name, listing] : {listings[0], listings[1]}) {
    Scratch scratch;
    MakeTap(scratch, name, listing);
    Listed fromTap = ListIn(scratch, {name + ".tap"});
    ASSERT_EQ(0, scratch.Shell("tape2wav " + name + ".tap clean.wav"));
    for (const Damage& damage : kDamages) {
      SCOPED_TRACE(name + ": " + damage.name);
      if (*damage.sox) {
        std::string out;
        ASSERT_EQ(0, scratch.Shell(Replace(Replace(damage.sox, "IN", "clean.wav"), "OUT", "damaged.wav"),
                                   &out))
            << out;
      } else {
        scratch.Write("damaged.wav", Wow(scratch.Read("clean.wav")));
      }
      Listed listed = ListIn(scratch, {"damaged.wav"});
      EXPECT_EQ(fromTap.exitStatus, listed.exitStatus) << listed.err;
      EXPECT_EQ(fromTap.out, listed.out);
      EXPECT_EQ(fromTap.err, listed.err);
    }
  }
}

// A burst of noise in the program's data block: the block is reported
// with its place and left out; --damaged lists it with its doubtful lines.
TEST(AudioMedia, MisreadBlockIsReportedNotListedUnlessDamaged) {
  NEED_TOOL("tape2wav");
  Scratch scratch;
  MakeTap(scratch, "hello", TestListings()[0].second);
  ASSERT_EQ(0, scratch.Shell("tape2wav hello.tap clean.wav"));
  std::string wav = scratch.Read("clean.wav");
  size_t data = wav.find("data") + 8;
  unsigned x = 1;
  // 9.5 s in, 20 ms long: inside the data block's bits.
  for (size_t i = data + 44100 * 95 / 10; i < data + 44100 * 95 / 10 + 882 && i < wav.size(); ++i) {
    x = x * 1103515245 + 12345;
    wav[i] = static_cast<char>(x >> 16);
  }
  scratch.Write("damaged.wav", wav);
  Listed listed = ListIn(scratch, {"damaged.wav"});
  EXPECT_EQ(1, listed.exitStatus);
  EXPECT_EQ("", listed.out);
  EXPECT_NE(std::string::npos,
            listed.err.find("WARNING - Block 2 (at 0:0"))
      << listed.err;
  EXPECT_NE(std::string::npos,
            listed.err.find("fails its checksum: it was misread from the recording, and its "
                            "program is not listed (--damaged lists it)\n"))
      << listed.err;
  EXPECT_NE(std::string::npos, listed.err.find("ERROR - damaged.wav holds no program read without a fault"))
      << listed.err;
  Listed anyway = ListIn(scratch, {"--damaged", "damaged.wav"});
  EXPECT_EQ(3, anyway.exitStatus);
  EXPECT_FALSE(anyway.out.empty());
  EXPECT_NE(std::string::npos, anyway.err.find("may be wrong: block 2 (at 0:0")) << anyway.err;
}

}  // namespace
