// The media encoders as functions: hand-worked bytes of the small formats,
// a recording decoded back into its blocks, the disk and cartridge layouts
// read back through the layout headers the readers share.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/run_state.h"
#include "media/dsk_writer.h"
#include "media/mdr_sector.h"
#include "media/mdr_writer.h"
#include "media/medium.h"
#include "media/medium_files.h"
#include "media/plus3dos_header.h"
#include "media/scl_writer.h"
#include "media/trd_writer.h"
#include "media/trdos_catalogue.h"
#include "media/tzx_writer.h"
#include "media/wav_writer.h"
#include "support/run_binary.h"

namespace {

std::string Bytes(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }
std::vector<uint8_t> Vec(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// The program "10 STOP" named "prog", autostart 10, as the driver's
// blocks give it; a CODE file "jet" of 3 bytes at 32768 behind.
std::vector<TapeBlock> SmallTape() {
  return {Vec(FromHex("00 00 70 72 6F 67 20 20 20 20 20 20 06 00 0A 00 06 00")),
          Vec(FromHex("FF 00 0A 02 00 E2 0D")),
          Vec(FromHex("00 03 6A 65 74 20 20 20 20 20 20 20 03 00 00 80 00 80")),
          Vec(FromHex("FF C9 00 01"))};
}

RunState QuietRun() {
  RunState run;
  run.errorStream = std::tmpfile();
  return run;
}

std::string Errors(RunState& run) {
  std::rewind(run.errorStream);
  std::string text;
  char buffer[512];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, run.errorStream)) > 0) text.append(buffer, n);
  return text;
}

TEST(WriteTzx, HeaderInfoAndStandardSpeedBlocks) {
  std::vector<uint8_t> out;
  ByteSink sink = MemorySink(out);
  ASSERT_TRUE(WriteTzx({Vec(FromHex("FF 01 02"))}, TzxInfo{"Hi", "", "1984"}, true, sink));
  EXPECT_EQ("5A 58 54 61 70 65 21 1A 01 14 "
            "32 0B 00 02 00 02 48 69 03 04 31 39 38 34 "
            "10 E8 03 04 00 FF 01 02 FC",
            ToHex(Bytes(out)));
  EXPECT_EQ("", TzxProblem(out));
}

TEST(TzxProblem, Table) {
  std::string head = FromHex("5A 58 54 61 70 65 21 1A 01 14");
  struct Case {
    std::string file, problem;
  } cases[] = {
      {head, ""},
      {head + FromHex("20 00 00 30 01 41"), ""},
      {"ZXTape!", "no TZX signature"},
      {head + FromHex("10 E8 03 05 00 FF"), "block 1 runs past the end of the file"},
      {head + FromHex("20 00 00 7F"), "block 2 has the unknown ID 0x7F"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToHex(c.file));
    EXPECT_EQ(c.problem, TzxProblem(Vec(c.file)));
  }
}

TEST(Plus3DosHeader, FieldsAndChecksum) {
  Plus3DosHeader fields{128 + 6, 0, 6, 10, 6};
  uint8_t header[PLUS3DOS_HEADER_BYTES];
  PutPlus3DosHeader(fields, header);
  EXPECT_EQ("50 4C 55 53 33 44 4F 53 1A 01 00 86 00 00 00 00 06 00 0A 00 06 00 00",
            ToHex(std::string(header, header + 23)));
  unsigned sum = 0;
  for (int i = 0; i < 127; ++i) sum += header[i];
  EXPECT_EQ(sum % 256, header[127]);
  Plus3DosHeader back;
  ASSERT_TRUE(ReadPlus3DosHeader(header, sizeof header, back));
  EXPECT_EQ(134u, back.fileLength);
  EXPECT_EQ(10, back.param1);
  header[127] ^= 1;
  EXPECT_FALSE(ReadPlus3DosHeader(header, sizeof header, back));
}

TEST(MdrChecksum, AsTheInterface1AddsWithEndAroundCarry) {
  // The Interface 1's loop: add, fold the carry back in, 255 becomes 0.
  auto interface1 = [](const std::vector<uint8_t>& bytes) {
    unsigned e = 0;
    for (uint8_t b : bytes) {
      unsigned a = e + b;
      bool carry = a > 255;
      a = (a & 0xFF) + 1 + (carry ? 1 : 0);
      a &= 0xFF;
      e = a == 0 ? 0 : a - 1;
    }
    return static_cast<uint8_t>(e);
  };
  std::vector<std::vector<uint8_t>> cases = {
      {}, {254}, {255}, {1, 254}, {200, 200}, {255, 255, 255}, std::vector<uint8_t>(512, 0xFF)};
  for (const auto& c : cases) EXPECT_EQ(interface1(c), MdrChecksum(c.data(), c.size()));
}

// Reads an 8-bit recording back: the lengths of its runs of one level, in
// samples, turned into T-states, as a loader sees edges.
std::vector<TapeBlock> DecodeWav(const std::vector<uint8_t>& wav, unsigned rate, unsigned bits) {
  std::vector<TapeBlock> blocks;
  size_t step = bits / 8;
  auto level = [&](size_t i) {
    if (bits == 8) return wav[44 + i] > 0x80 ? 1 : wav[44 + i] < 0x80 ? -1 : 0;
    int16_t v = static_cast<int16_t>(wav[44 + 2 * i] | wav[45 + 2 * i] << 8);
    return v > 0 ? 1 : v < 0 ? -1 : 0;
  };
  size_t count = (wav.size() - 44) / step;
  std::vector<double> pulses;  // T-states; 0 for silence
  size_t i = 0;
  while (i < count) {
    int l = level(i);
    size_t j = i;
    while (j < count && level(j) == l) ++j;
    pulses.push_back(l == 0 ? 0 : (j - i) * 3500000.0 / rate);
    i = j;
  }
  size_t p = 0;
  while (p < pulses.size()) {
    // A pilot: many pulses near 2168.
    size_t pilot = 0;
    while (p < pulses.size() && pulses[p] > 1900 && pulses[p] < 2450) ++p, ++pilot;
    if (pilot < 100) {
      ++p;
      continue;
    }
    p += 2;  // the two sync pulses
    TapeBlock block;
    while (p + 16 <= pulses.size() && pulses[p] > 500 && pulses[p] < 2100 && pulses[p + 1] > 0) {
      uint8_t byte = 0;
      for (int b = 0; b < 8; ++b) {
        byte = static_cast<uint8_t>(byte << 1 | (pulses[p] + pulses[p + 1] > 2565 ? 1 : 0));
        p += 2;
      }
      block.push_back(byte);
    }
    if (!block.empty()) block.pop_back();  // the checksum
    blocks.push_back(block);
  }
  return blocks;
}

TEST(WriteWav, DecodesBackIntoItsBlocksAtEveryRateAndWidth) {
  std::vector<TapeBlock> tape = SmallTape();
  for (unsigned rate : {11025u, 22050u, 44100u, 48000u, 96000u}) {
    for (unsigned bits : {8u, 16u}) {
      SCOPED_TRACE(std::to_string(rate) + " Hz, " + std::to_string(bits) + " bits");
      std::vector<uint8_t> wav;
      ByteSink sink = MemorySink(wav);
      WavSettings settings{rate, bits};
      ASSERT_TRUE(WriteWav(tape, settings, sink));
      EXPECT_EQ(WavFileBytes(tape, settings), wav.size());
      EXPECT_EQ("RIFF", Bytes(wav).substr(0, 4));
      EXPECT_EQ(wav.size() - 8, LittleLong(&wav[4]));
      EXPECT_EQ(rate, LittleLong(&wav[24]));
      EXPECT_EQ(bits, LittleWord(&wav[34]));
      EXPECT_EQ(wav.size() - 44, LittleLong(&wav[40]));
      EXPECT_EQ(tape, DecodeWav(wav, rate, bits));
    }
  }
}

TEST(WriteWav, TakesTheRomsTimeAndNeverHandsOnMoreThanItsBuffer) {
  // Header block: 8063 pilot pulses, the syncs, 19 bytes of two pulses a
  // bit, the end pulse, a second of silence.
  std::vector<TapeBlock> one = {SmallTape()[0]};
  uint64_t tstates = 8063ull * 2168 + 667 + 735 + 3500 + 3500000;
  uint8_t sum = 0;
  for (uint8_t b : one[0]) sum ^= b;
  std::vector<uint8_t> bytes = one[0];
  bytes.push_back(sum);
  for (uint8_t b : bytes) {
    for (int bit = 0; bit < 8; ++bit) tstates += (b >> bit & 1) ? 2 * 1710 : 2 * 855;
  }
  WavSettings settings{44100, 8};
  EXPECT_EQ((tstates * 44100 + 1750000) / 3500000, WavSampleCount(one, settings));
  struct Largest {
    size_t most = 0;
  } largest;
  ByteSink sink;
  sink.context = &largest;
  sink.write = [](void* context, const uint8_t*, size_t size) {
    auto* l = static_cast<Largest*>(context);
    if (size > l->most) l->most = size;
    return true;
  };
  std::vector<TapeBlock> big(40, TapeBlock(65534, 0x55));
  big[0][0] = 0xFF;
  ASSERT_TRUE(WriteWav(big, WavSettings{96000, 16}, sink));
  EXPECT_GT(sink.written, 100000000u);
  EXPECT_LE(largest.most, 65536u);
}

TEST(PairMediumFiles, HeadersWithTheirDataBecomeFiles) {
  std::vector<MediumFile> files;
  int fault = 0;
  std::string why;
  ASSERT_TRUE(PairMediumFiles(SmallTape(), files, fault, why));
  ASSERT_EQ(2u, files.size());
  EXPECT_EQ("prog", files[0].name);
  EXPECT_EQ(10, files[0].param1);
  EXPECT_EQ("jet", files[1].name);
  EXPECT_EQ(32768, files[1].param1);
  EXPECT_EQ(3, files[1].block);
  std::vector<TapeBlock> headerless = SmallTape();
  headerless.push_back(Vec(FromHex("FF 01")));
  EXPECT_FALSE(PairMediumFiles(headerless, files, fault, why));
  EXPECT_EQ(5, fault);
  EXPECT_EQ("a headerless data block", why);
  std::vector<TapeBlock> lone = SmallTape();
  lone.pop_back();
  EXPECT_FALSE(PairMediumFiles(lone, files, fault, why));
  EXPECT_EQ(3, fault);
  EXPECT_EQ("a header without its data block", why);
}

TEST(DskEntryName, Table) {
  struct Case {
    const char* name;
    const char* entry;  // null: refused
  } cases[] = {
      {"prog", "PROG       "},   {"game.bas", "GAME    BAS"}, {"DISK", "DISK       "},
      {"12345678", "12345678   "}, {"123456789", nullptr},      {"a.long", nullptr},
      {"my game", nullptr},       {"", nullptr},                {"a*b", nullptr},
      {".bas", nullptr},          {"x.y.z", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    char entry[11];
    bool ok = DskEntryName(c.name, entry);
    EXPECT_EQ(c.entry != nullptr, ok);
    if (ok && c.entry) {
      EXPECT_EQ(c.entry, std::string(entry, 11));
    }
  }
}

std::vector<MediumFile> SmallFiles() {
  std::vector<MediumFile> files;
  int fault;
  std::string why;
  PairMediumFiles(SmallTape(), files, fault, why);
  return files;
}

TEST(BuildDskImage, DirectoryAndFilesWhereThePlus3KeepsThem) {
  RunState run = QuietRun();
  MediumOptions options;
  options.outputName = "prog.dsk";
  std::vector<uint8_t> image;
  ASSERT_TRUE(BuildDskImage(run, SmallFiles(), options, image)) << Errors(run);
  ASSERT_EQ(256u + 40 * (256 + 9 * 512), image.size());
  EXPECT_EQ("EXTENDED CPC DSK File\r\nDisk-Info\r\n", Bytes(image).substr(0, 34));
  auto sector = [&](unsigned track, unsigned id) {
    return &image[256 + track * (256 + 4608) + 256 + (id - 1) * 512];
  };
  EXPECT_EQ("00 00 28 09 02 01 03 02 2A 52", ToHex(std::string(sector(0, 1), sector(0, 1) + 10)));
  const uint8_t* directory = sector(1, 1);
  EXPECT_EQ(std::string("\0PROG       \0\0\0\x02\x02", 17), Bytes({directory, directory + 17}));
  EXPECT_EQ(std::string("\0JET        \0\0\0\x02\x03", 17),
            Bytes({directory + 32, directory + 49}));
  EXPECT_EQ(0xE5, directory[64]);
  // Block 2 is the third and fourth sector of track 1.
  Plus3DosHeader header;
  ASSERT_TRUE(ReadPlus3DosHeader(sector(1, 5), 512, header));
  EXPECT_EQ(134u, header.fileLength);
  EXPECT_EQ(10, header.param1);
  EXPECT_EQ("00 0A 02 00 E2 0D", ToHex(std::string(sector(1, 5) + 128, sector(1, 5) + 134)));
}

TEST(BuildTrdImage, CatalogueDiskInformationAndAutostartBehindTheProgram) {
  RunState run = QuietRun();
  MediumOptions options;
  options.outputName = "prog.trd";
  std::vector<uint8_t> image;
  ASSERT_TRUE(BuildTrdImage(run, SmallFiles(), options, image)) << Errors(run);
  ASSERT_EQ(TRD_IMAGE_BYTES, image.size());
  TrdosEntry program = ReadTrdosEntry(&image[0]);
  EXPECT_EQ("prog    ", std::string(program.name, 8));
  EXPECT_EQ('B', program.type);
  EXPECT_EQ(6, program.param1);
  EXPECT_EQ(6, program.param2);
  EXPECT_EQ(1, program.sectors);
  EXPECT_EQ(0, program.sector);
  EXPECT_EQ(1, program.track);
  TrdosEntry code = ReadTrdosEntry(&image[16]);
  EXPECT_EQ('C', code.type);
  EXPECT_EQ(32768, code.param1);
  EXPECT_EQ(3, code.param2);
  EXPECT_EQ(1, code.sector);
  EXPECT_EQ(0, image[32]);
  EXPECT_EQ("00 0A 02 00 E2 0D 80 AA 0A 00", ToHex(Bytes({&image[4096], &image[4106]})));
  const uint8_t* info = &image[0x800];
  EXPECT_EQ(2, info[TRDOS_INFO_FIRST_FREE_SECTOR]);
  EXPECT_EQ(1, info[TRDOS_INFO_FIRST_FREE_TRACK]);
  EXPECT_EQ(0x16, info[TRDOS_INFO_DISK_TYPE]);
  EXPECT_EQ(2, info[TRDOS_INFO_FILES]);
  EXPECT_EQ(2544u - 2, LittleWord(info + TRDOS_INFO_FREE_SECTORS));
  EXPECT_EQ(0x10, info[TRDOS_INFO_ID]);
}

TEST(BuildSclImage, EntriesFilesAndChecksum) {
  RunState run = QuietRun();
  MediumOptions options;
  options.outputName = "prog.scl";
  std::vector<uint8_t> image;
  ASSERT_TRUE(BuildSclImage(run, SmallFiles(), options, image)) << Errors(run);
  ASSERT_EQ(9u + 2 * 14 + 2 * 256 + 4, image.size());
  EXPECT_EQ("SINCLAIR", Bytes(image).substr(0, 8));
  EXPECT_EQ(2, image[8]);
  uint32_t sum = 0;
  for (size_t i = 0; i + 4 < image.size(); ++i) sum += image[i];
  EXPECT_EQ(sum, LittleLong(&image[image.size() - 4]));
  // Appending the same files again is refused; other ones are added.
  options.existing = &image;
  std::vector<uint8_t> again;
  EXPECT_FALSE(BuildSclImage(run, SmallFiles(), options, again));
  EXPECT_NE(std::string::npos, Errors(run).find("already holds a file named prog <B>"));
}

TEST(BuildMdrImage, RecordsAsTheInterface1SavesThem) {
  RunState run = QuietRun();
  MediumOptions options;
  options.outputName = "prog.mdr";
  std::vector<uint8_t> image;
  ASSERT_TRUE(BuildMdrImage(run, SmallFiles(), options, image)) << Errors(run);
  ASSERT_EQ(MDR_IMAGE_BYTES, image.size());
  EXPECT_EQ(0, image.back());
  for (unsigned i = 0; i < MDR_SECTORS; ++i) {
    const uint8_t* s = &image[i * MDR_SECTOR_BYTES];
    EXPECT_EQ(MDR_SECTORS - i, s[MDR_HDNUMB]);
    EXPECT_EQ("prog      ", std::string(s + MDR_HDNAME, s + MDR_HDNAME + 10));
    EXPECT_EQ(MdrChecksum(s, 14), s[MDR_HDCHK]);
    EXPECT_EQ(MdrChecksum(s + 15, 14), s[MDR_DESCHK]);
    EXPECT_EQ(MdrChecksum(s + 30, 512), s[MDR_DCHK]);
  }
  const uint8_t* first = &image[0];
  EXPECT_EQ(MDR_RECORD_EOF | MDR_RECORD_NOT_PRINT, first[MDR_RECFLG]);
  EXPECT_EQ(9u + 6, LittleWord(first + MDR_RECLEN));
  EXPECT_EQ("prog      ", std::string(first + MDR_RECNAM, first + MDR_RECNAM + 10));
  EXPECT_EQ("00 06 00 05 5D 06 00 0A 00 00 0A 02 00 E2 0D",
            ToHex(std::string(first + MDR_DATA, first + MDR_DATA + 15)));
  const uint8_t* second = &image[MDR_SECTOR_BYTES];
  EXPECT_EQ("03 03 00 00 80 FF FF FF FF C9 00 01",
            ToHex(std::string(second + MDR_DATA, second + MDR_DATA + 12)));
  EXPECT_EQ(0, image[2 * MDR_SECTOR_BYTES + MDR_RECFLG]);
}

TEST(WriteMedium, BlocksAMediumCannotHoldAreRefusedBeforeAnyByte) {
  struct Case {
    MediumFormat format;
    std::vector<TapeBlock> blocks;
    MediumOptions options;
    std::string error;
  };
  std::vector<TapeBlock> headerless = SmallTape();
  headerless.push_back(Vec(FromHex("FF 01")));
  std::vector<TapeBlock> longName = SmallTape();
  std::memcpy(&longName[2][2], "background", 10);
  MediumOptions title;
  title.title = "a long cartridge";
  std::vector<Case> cases = {
      {MediumFormat::DSK, headerless, {}, "ERROR - Block 5 of the tape is a headerless data block"},
      {MediumFormat::TRD, longName, {}, "cannot hold a file named \"background\": its names are 1 to 8"},
      {MediumFormat::DSK, longName, {}, "A +3 disk cannot hold a file named \"background\""},
      {MediumFormat::MDR, SmallTape(), title, "cannot be named \"a long cartridge\""},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.error);
    RunState run = QuietRun();
    std::vector<uint8_t> out;
    ByteSink sink = MemorySink(out);
    c.options.outputName = "out";
    EXPECT_FALSE(WriteMedium(run, c.format, c.options, c.blocks, sink));
    EXPECT_TRUE(out.empty());
    EXPECT_NE(std::string::npos, Errors(run).find(c.error)) << Errors(run);
  }
}

TEST(WriteMedium, TooMuchForTheMediumNamesTheFigures) {
  // 60 CODE files of 6 KiB: 360 KiB for a disk of 173, 360 sectors for a
  // cartridge of 254; 130 small ones are too many for TR-DOS.
  std::vector<TapeBlock> big = {SmallTape()[0], SmallTape()[1]};
  for (int i = 0; i < 130; ++i) {
    TapeBlock header = SmallTape()[2];
    std::string name = "f";
    name += std::to_string(i);
    std::memcpy(&header[2], name.data(), name.size());
    unsigned length = i < 60 ? 6000 : 1;
    header[12] = static_cast<uint8_t>(length & 0xFF);
    header[13] = static_cast<uint8_t>(length >> 8);
    big.push_back(header);
    big.push_back(TapeBlock(length + 1, 0));
    big.back()[0] = 0xFF;
  }
  struct Case {
    MediumFormat format;
    const char* error;
  } cases[] = {
      {MediumFormat::DSK, "ERROR - Too many files for out: they need 131 directory entries, the disk has 64 free of 64"},
      {MediumFormat::TRD, "ERROR - Too many files for out: 131 with those on it, a TR-DOS disk holds 128"},
      {MediumFormat::MDR, "ERROR - Too much data for out: the files need 791 sectors of 512 bytes, the cartridge has 254 free of 254"},
  };
  for (const Case& c : cases) {
    RunState run = QuietRun();
    std::vector<uint8_t> out;
    ByteSink sink = MemorySink(out);
    MediumOptions options;
    options.outputName = "out";
    EXPECT_FALSE(WriteMedium(run, c.format, options, big, sink));
    EXPECT_TRUE(out.empty());
    EXPECT_NE(std::string::npos, Errors(run).find(c.error)) << Errors(run);
  }
}

}  // namespace
