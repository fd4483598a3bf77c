// Every medium lists exactly as the TAP it was made from: the media made by
// tools nobody on the team wrote (tapeconv, snapconv, cpmtools' cpmcp,
// scl2trd) from the project's own tapes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "media/inflate.h"
#include "media/media_support.h"
#include "support/run_binary.h"

namespace {



// The listing and exit status must be the TAP's; the line naming the
// program too, unless `err` is given.
void ExpectListsAs(const Scratch& scratch, const std::string& file, const Listed& tap,
                   const std::string* err = nullptr) {
  SCOPED_TRACE(file);
  Listed listed = ListIn(scratch, {file});
  EXPECT_EQ(tap.exitStatus, listed.exitStatus) << listed.err;
  EXPECT_EQ(tap.out, listed.out);
  EXPECT_EQ(err ? *err : tap.err, listed.err);
}

TEST(TapeMedia, TapeconvTzxAndCswAndPzxListAsTheTap) {
  NEED_TOOL("tapeconv");
  for (const auto& [name, listing] : TestListings()) {
    Scratch scratch;
    std::string tap = MakeTap(scratch, name, listing);
    ASSERT_FALSE(tap.empty()) << name;
    Listed fromTap = ListIn(scratch, {name + ".tap"});
    ASSERT_EQ(0, fromTap.exitStatus) << fromTap.err;
    ASSERT_EQ(0, scratch.Shell("tapeconv " + name + ".tap " + name + ".tzx && tapeconv " + name +
                               ".tap " + name + ".csw"));
    // No tool here writes PZX: this one is written by the test, and
    // libspectrum must find every block's checksum right in it and play it
    // (tape2wav) as a recording that lists as the TAP too.
    scratch.Write(name + ".pzx", PzxOf(tap));
    std::string pzxList;
    ASSERT_EQ(0, scratch.Shell("tzxlist " + name + ".pzx && tape2wav " + name + ".pzx pzx.wav",
                               &pzxList));
    EXPECT_EQ(std::string::npos, pzxList.find("(FAIL)"));
    EXPECT_NE(std::string::npos, pzxList.find("(PASS)"));
    for (const char* file : {".tzx", ".csw", ".pzx"}) ExpectListsAs(scratch, name + file, fromTap);
    ExpectListsAs(scratch, "pzx.wav", fromTap);
  }
}

std::string W16(unsigned v) { return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; }
std::string W24(unsigned long v) { return W16(v & 0xFFFF) + static_cast<char>(v >> 16); }
std::string Tzx10() { return std::string("ZXTape!\x1A\x01\x14", 10); }

TEST(TapeMedia, TurboPureDataAndSkippedTzxBlocks) {
  NEED_TOOL("tzxlist");
  Scratch scratch;
  std::string tap = MakeTap(scratch, "tour", TestListings()[1].second);
  std::vector<std::string> blocks = TapBlocks(tap);
  Listed fromTap = ListIn(scratch, {"tour.tap"});
  // The header at turbo speed, the data as pure data; texts, a loop and a
  // custom loader's block around them.
  std::string tzx = std::string("ZXTape!\x1A\x01\x14", 10);
  tzx += std::string("\x30\x05") + "hello";
  tzx += std::string("\x24") + W16(2);
  for (const std::string& part : {std::string(1, '\x11'), W16(1800), W16(600), W16(650), W16(700),
                                  W16(1400), W16(4000), std::string(1, '\x08'), W16(1000),
                                  W24(blocks[0].size()), blocks[0]}) {
    tzx += part;
  }
  tzx += "\x25";
  for (const std::string& part : {std::string(1, '\x14'), W16(700), W16(1400),
                                  std::string(1, '\x08'), W16(1000), W24(blocks[1].size()),
                                  blocks[1]}) {
    tzx += part;
  }
  tzx += std::string("\x12") + W16(2168) + W16(100);
  tzx += std::string("\x32") + W16(4) + std::string("\x01\x00\x01", 3) + "x";
  scratch.Write("turbo.tzx", tzx);
  std::string out;
  ASSERT_EQ(0, scratch.Shell("tzxlist turbo.tzx", &out)) << out;
  std::string err =
      "WARNING - TZX block 2 (ID 24) changes the order of play: jumps, loops and calls are not "
      "followed, each block is read once in file order\n"
      "WARNING - TZX block 6 (ID 12) holds pulses for a custom loader; any data they carry is "
      "not read\n" +
      fromTap.err;
  ExpectListsAs(scratch, "turbo.tzx", fromTap, &err);
}

// Version 1 of CSW: tapeconv writes version 2 with Z-RLE, whose pulses,
// inflated, are version 1's data behind its 32-byte header.
TEST(TapeMedia, CswVersion1ListsAsTheTap) {
  NEED_TOOL("tapeconv");
  Scratch scratch;
  MakeTap(scratch, "tour", TestListings()[1].second);
  Listed fromTap = ListIn(scratch, {"tour.tap"});
  ASSERT_EQ(0, scratch.Shell("tapeconv tour.tap tour.csw"));
  std::string csw = scratch.Read("tour.csw");
  ASSERT_EQ(2, csw[0x21]);
  std::string rle;
  ASSERT_EQ(InflateResult::OK,
            InflateBounded(csw.substr(0x34 + static_cast<uint8_t>(csw[0x23])), 1 << 26, rle));
  std::string v1 = csw.substr(0, 0x17) + std::string("\x01\x01", 2) + csw.substr(0x19, 2) +
                   std::string("\x01\x00\x00\x00\x00", 5) + rle;
  scratch.Write("v1.csw", v1);
  ExpectListsAs(scratch, "v1.csw", fromTap);
}

// Recordings inside a TZX: a CSW block made of tapeconv's CSW, and a direct
// recording of tape2wav's samples, each decoded as a recording is.
TEST(TapeMedia, TzxRecordingBlocksAreDecoded) {
  NEED_TOOL("tapeconv");
  NEED_TOOL("tape2wav");
  Scratch scratch;
  MakeTap(scratch, "tour", TestListings()[1].second);
  Listed fromTap = ListIn(scratch, {"tour.tap"});
  ASSERT_EQ(0, scratch.Shell("tapeconv tour.tap tour.csw && tape2wav tour.tap tour.wav"));
  std::string csw = scratch.Read("tour.csw");
  ASSERT_GT(csw.size(), 0x34u);
  std::string pulses = csw.substr(0x34 + static_cast<uint8_t>(csw[0x23]));
  unsigned long rate = static_cast<uint8_t>(csw[0x19]) | static_cast<uint8_t>(csw[0x1A]) << 8 |
                       static_cast<unsigned long>(static_cast<uint8_t>(csw[0x1B])) << 16;
  std::string cswBlock;
  for (const std::string& part : {std::string(1, '\x18'), W16((10 + pulses.size()) & 0xFFFF),
                                  W16((10 + pulses.size()) >> 16), W16(0), W24(rate),
                                  std::string(1, csw[0x21]), csw.substr(0x1D, 4), pulses}) {
    cswBlock += part;
  }
  scratch.Write("csw.tzx", Tzx10() + cswBlock);
  ExpectListsAs(scratch, "csw.tzx", fromTap);
  // One bit a sample: above the middle is 1.
  std::string wav = scratch.Read("tour.wav");
  std::string samples = wav.substr(wav.find("data") + 8);
  std::string bits((samples.size() + 7) / 8, '\0');
  for (size_t i = 0; i < samples.size(); ++i) {
    if (static_cast<uint8_t>(samples[i]) >= 128) bits[i / 8] |= static_cast<char>(0x80 >> (i % 8));
  }
  std::string direct;
  unsigned lastBits = samples.size() % 8 ? static_cast<unsigned>(samples.size() % 8) : 8;
  for (const std::string& part : {std::string(1, '\x15'), W16(79), W16(0),
                                  std::string(1, static_cast<char>(lastBits)), W24(bits.size()),
                                  bits}) {
    direct += part;
  }
  scratch.Write("direct.tzx", Tzx10() + direct);
  ExpectListsAs(scratch, "direct.tzx", fromTap);
  // libspectrum takes the direct recording for a sound TZX file and plays it
  // as the tape (its TZX reader knows no CSW blocks).
  std::string out;
  EXPECT_EQ(0, scratch.Shell("tzxlist direct.tzx && tape2wav direct.tzx d.wav", &out))
      << out;
  ExpectListsAs(scratch, "d.wav", fromTap);
}

// Generalised data (ID 0x19) at the ROM's timings, as some archives store
// every block: libspectrum plays it (tape2wav) as the tape, and it lists as
// the TAP.
TEST(TapeMedia, GeneralisedDataOfTwoSymbolsIsRead) {
  NEED_TOOL("tzxlist");
  NEED_TOOL("tape2wav");
  Scratch scratch;
  std::string tap = MakeTap(scratch, "tour", TestListings()[1].second);
  Listed fromTap = ListIn(scratch, {"tour.tap"});
  std::string tzx = Tzx10();
  for (const std::string& block : TapBlocks(tap)) {
    bool header = static_cast<uint8_t>(block[0]) < 128;
    std::string body;
    unsigned long bits = block.size() * 8;
    for (const std::string& part :
         {W16(1000), W16(2) + W16(0), std::string("\x02\x02", 2), W16(bits & 0xFFFF),
          W16(bits >> 16), std::string("\x02\x02", 2),
          // pilot symbols: the pilot pulse, the two sync pulses; then their stream
          std::string(1, '\0') + W16(2168) + W16(0), std::string(1, '\0') + W16(667) + W16(735),
          std::string(1, '\0') + W16(header ? 8063 : 3223), std::string(1, '\x01') + W16(1),
          // data symbols: 0 and 1
          std::string(1, '\0') + W16(855) + W16(855), std::string(1, '\0') + W16(1710) + W16(1710),
          block}) {
      body += part;
    }
    tzx += std::string(1, '\x19') + W16(body.size() & 0xFFFF) + W16(body.size() >> 16) + body;
  }
  scratch.Write("general.tzx", tzx);
  std::string out;
  ASSERT_EQ(0, scratch.Shell("tzxlist general.tzx && tape2wav general.tzx general.wav", &out))
      << out;
  ExpectListsAs(scratch, "general.tzx", fromTap);
  ExpectListsAs(scratch, "general.wav", fromTap);
}

// Line numbers and keywords as listbasic shows them: its listing of the
// snapshot is its listing of the TAP.
// The numbers that begin the lines of a listing, blanks before them allowed.
std::vector<int> LineNumbers(const std::string& listing) {
  std::vector<int> numbers;
  std::istringstream lines(listing);
  std::string line;
  while (std::getline(lines, line)) {
    size_t start = line.find_first_not_of(' ');
    if (start == std::string::npos || !isdigit(static_cast<unsigned char>(line[start]))) continue;
    numbers.push_back(std::stoi(line.substr(start)));
  }
  return numbers;
}

void ExpectListbasicAgrees(const Scratch& scratch, const std::string& snapshot,
                           const std::string& tap, const std::string& listing) {
  if (!HaveTool("listbasic")) return;
  std::string fromSnapshot, fromTap;
  scratch.Shell("listbasic " + snapshot, &fromSnapshot);
  scratch.Shell("listbasic " + tap, &fromTap);
  EXPECT_EQ(fromTap, fromSnapshot) << snapshot;
  EXPECT_EQ(LineNumbers(listing), LineNumbers(fromSnapshot)) << snapshot;
}

TEST(Snapshots, SnapconvZ80AndSzxAndOwnVersionsListAsTheTap) {
  NEED_TOOL("snapconv");
  for (const auto& [name, listing] : TestListings()) {
    SCOPED_TRACE(name);
    Scratch scratch;
    std::string tap = MakeTap(scratch, name, listing);
    Listed fromTap = ListIn(scratch, {name + ".tap"});
    // A snapshot has no autostart line: the command says so and sets none.
    std::string err = fromTap.err;
    size_t a = err.find(" -a");
    if (a != std::string::npos) err.erase(a, err.find_first_of(" \n", a + 1) - a);
    err.insert(err.find('\n'), "  # no autostart line: a snapshot keeps none");
    std::string memory = MemoryWith(tap);
    scratch.Write("m48.sna", Sna48Of(memory));
    scratch.Write("m128.sna", Sna128Of(memory));
    scratch.Write("v1.z80", Z80v1Of(memory, true));
    scratch.Write("v1raw.z80", Z80v1Of(memory, false));
    scratch.Write("v2.z80", Z80v2Of(memory));
    ASSERT_EQ(0, scratch.Shell("snapconv m48.sna v3.z80 && snapconv -n m48.sna v3raw.z80 && "
                               "snapconv m48.sna m48.szx && snapconv -n m48.sna raw.szx && "
                               "snapconv m128.sna m128.z80 && snapconv m128.sna m128.szx 2>/dev/null"));
    for (const char* file : {"m48.sna", "m128.sna", "v1.z80", "v1raw.z80", "v2.z80", "v3.z80",
                             "v3raw.z80", "m48.szx", "raw.szx", "m128.z80", "m128.szx"}) {
      Listed expected = fromTap;
      // -a gone, the program comes back the same.
      ExpectListsAs(scratch, file, expected, &err);
      ExpectListbasicAgrees(scratch, file, name + ".tap", fromTap.out);
    }
  }
}

TEST(Snapshots, VariablesAreNotedNotListed) {
  Scratch scratch;
  std::string tap = MakeTap(scratch, "hello", TestListings()[0].second);
  // LET a=1 as the variables area holds it.
  scratch.Write("vars.sna", Sna48Of(MemoryWith(tap, std::string("\x61\x00\x00\x01\x00\x00", 6))));
  Listed listed = ListIn(scratch, {"vars.sna"});
  EXPECT_EQ(0, listed.exitStatus);
  EXPECT_NE(std::string::npos,
            listed.err.find("WARNING - The snapshot's variables (6 bytes from "))
      << listed.err;
}

TEST(Disks, Plus3dosFileAndCpmtoolsDisksListAsTheTap) {
  NEED_TOOL("cpmcp");
  NEED_TOOL("dskform");
  for (const auto& [name, listing] : TestListings()) {
    SCOPED_TRACE(name);
    Scratch scratch;
    std::string tap = MakeTap(scratch, name, listing);
    std::vector<std::string> blocks = TapBlocks(tap);
    Listed fromTap = ListIn(scratch, {name + ".tap"});
    scratch.Write("prog.p3d", Plus3dosOf(blocks[0], blocks[1].substr(1, blocks[1].size() - 2)));
    ExpectListsAs(scratch, "prog.p3d", fromTap);
    for (const char* type : {"dsk", "edsk"}) {
      std::string disk = std::string(type) + ".img";
      std::string out;
      ASSERT_EQ(0, scratch.Shell(std::string("dskform -type ") + type + " -format pcw180 " + disk +
                                 " >/dev/null && cpmcp -f pcw -T " + type + " " + disk +
                                 " prog.p3d 0:PROG.BAS && cpmls -f pcw -T " + type + " " + disk,
                                 &out))
          << out;
      EXPECT_NE(std::string::npos, out.find("prog.bas")) << out;
      // The disk's file name is the program's name.
      std::string err = fromTap.err;
      err.replace(err.find("\"          \""), 12, "\"PROG.BAS  \"");
      err.insert(err.find('\n'), " -sPROG.BAS");
      ExpectListsAs(scratch, disk, fromTap, &err);
    }
  }
}

TEST(Disks, SclArchiveAndItsTrdFromScl2trdListAsTheTap) {
  NEED_TOOL("scl2trd");
  Scratch scratch;
  std::string tap = MakeTap(scratch, "tour", TestListings()[1].second);
  std::vector<std::string> blocks = TapBlocks(tap);
  std::string data = blocks[1].substr(1, blocks[1].size() - 2);
  scratch.Write("prog.scl", SclOf({TrdosBasic("tour", data, static_cast<unsigned>(data.size()), 10),
                                   {std::string("code    C\x00\x80\x03\x00\x01", 14),
                                    std::string("\x01\x02\x03") + std::string(253, '\0')}}));
  std::string out;
  ASSERT_EQ(0, scratch.Shell("scl2trd prog.scl prog.trd", &out)) << out;
  Listed fromScl = ListIn(scratch, {"prog.scl"});
  EXPECT_EQ(0, fromScl.exitStatus) << fromScl.err;
  Listed fromTap = ListIn(scratch, {"tour.tap"});
  EXPECT_EQ(fromTap.out, fromScl.out);
  EXPECT_EQ(
      "Program \"tour      \": tambrix -a10 -stour\n"
      "WARNING - Block 3 (file code.C) is not a program (Bytes \"code      \"), skipped\n",
      fromScl.err);
  ExpectListsAs(scratch, "prog.trd", fromScl);
}

// Two programs on one disk: each listed, and --split gives each its file.
TEST(Disks, EveryProgramIsListedAndSplit) {
  Scratch scratch;
  auto listings = TestListings();
  std::string first = MakeTap(scratch, "hello", listings[0].second);
  std::string second = MakeTap(scratch, "idioms", listings[3].second);
  auto file = [](const std::string& tap, const std::string& name, unsigned line) {
    std::vector<std::string> blocks = TapBlocks(tap);
    std::string data = blocks[1].substr(1, blocks[1].size() - 2);
    return TrdosBasic(name, data, static_cast<unsigned>(data.size()), line);
  };
  scratch.Write("two.scl", SclOf({file(first, "hello", 10), file(second, "idioms", 20)}));
  Listed both = ListIn(scratch, {"two.scl"});
  EXPECT_EQ(0, both.exitStatus) << both.err;
  EXPECT_EQ(ListIn(scratch, {"hello.tap"}).out + "\n" + ListIn(scratch, {"idioms.tap"}).out,
            both.out);
  Listed split = ListIn(scratch, {"--split", "two.scl"});
  EXPECT_EQ(0, split.exitStatus) << split.err;
  EXPECT_EQ("Program \"hello     \": tambrix -a10 -shello two-1-hello.bas\n"
            "Program \"idioms    \": tambrix -a20 -sidioms two-2-idioms.bas\n",
            split.err);
  EXPECT_EQ(ListIn(scratch, {"idioms.tap"}).out, scratch.Read("two-2-idioms.bas"));
}

}  // namespace
