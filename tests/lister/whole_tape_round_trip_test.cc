// Whole tapes round the circle: tambrix-list --blocks writes the blocks
// behind the first program as files and prints one tambrix command; a real
// shell runs it, and the tape it makes must be the tape listed, byte for
// byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "lister/lister_support.h"
#include "support/run_binary.h"

namespace {

namespace fs = std::filesystem;

std::string Word16(unsigned value) {
  return {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF)};
}

std::string HeaderOf(uint8_t type, std::string name, unsigned length, unsigned first,
                     unsigned second) {
  name.resize(10, ' ');
  return TapBlockOf(0x00, std::string(1, static_cast<char>(type)) + name + Word16(length) +
                              Word16(first) + Word16(second));
}

const std::string kProgram = ProgramTap(Record(10, "\xE2\x0D"), "LOADER    ", 10);

struct Rebuilt {
  int exitStatus = -1;
  std::string out, err, tap;
};

// Puts the listing and the block files in a fresh folder and runs the
// command there with bash, tambrix being the binary under test.
Rebuilt RunCommand(const ListOutcome& listed, const std::string& command,
                   const std::string& tapePath) {
  char tmpl[] = "/tmp/tbxwhole-XXXXXX";
  fs::path dir = mkdtemp(tmpl);
  for (const auto& [name, contents] : listed.files) {
    if (name.back() == '/') {
      fs::create_directories(dir / name);
    } else {
      std::ofstream(dir / name, std::ios::binary) << contents;
    }
  }
  Rebuilt r;
  std::string line = command;
  if (line.back() == '\n') line.pop_back();
  EXPECT_EQ(0u, line.rfind("tambrix ", 0)) << line;
  line = std::string("'") + TAMBRIX_BINARY + "' -q" + line.substr(7);
  r.exitStatus = RunInFolder(dir, "/bin/bash", {"-c", line}, r.out, r.err);
  r.tap = ReadFile(dir / tapePath);
  EXPECT_EQ("", TzxlistChecksumProblems(dir / tapePath));
  fs::remove_all(dir);
  return r;
}

// Lists image with --blocks=out into out.bas, runs the command printed and
// checks that the tape comes back the same.
void ExpectRoundTrip(const std::string& image) {
  ListOutcome listed = RunLister(image, {"--blocks=out", "prog.tap", "out.bas"});
  ASSERT_EQ(0, listed.exitStatus) << listed.err;
  Rebuilt rebuilt = RunCommand(listed, listed.out, "out/prog.tap");
  EXPECT_EQ(0, rebuilt.exitStatus) << rebuilt.err;
  EXPECT_EQ(ToHex(image), ToHex(rebuilt.tap)) << listed.out;
}

std::string TapeOf(const std::string& listing, const std::vector<std::string>& args,
                   const std::map<std::string, std::string>& files) {
  std::vector<std::string> all = {"-q", "-w", "-a10", "-sLOADER", "prog.bas"};
  all.insert(all.end(), args.begin(), args.end());
  RunOutcome r = RunTambrix(listing, all, "prog.bas", files);
  EXPECT_EQ(0, r.exitStatus) << r.err;
  return r.Tap();
}

const std::string kLoader = "10 CLEAR 24999: LOAD \"\" SCREEN$: LOAD \"\" CODE: RANDOMIZE USR 25000\n";

// Every kind of block the options write, names a shell would change.
TEST(WholeTapeRoundTrip, TapesTambrixMade) {
  std::string screen(6912, '\0');
  for (size_t i = 0; i < screen.size(); ++i) screen[i] = static_cast<char>(i * 13);
  std::string all;
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  const std::map<std::string, std::string> files = {
      {"title.scr", screen}, {"game.bin", all}, {"level.bin", "\x01\x02"},
      {"odd.blk", "\x42odd"}, {"big.bin", std::string(40000, 'x')}};
  const std::vector<std::vector<std::string>> tapes = {
      {"--screen=title.scr", "--code=game.bin@25000"},
      {"--screen=title.scr", "--code=game.bin@25000", "--headerless=level.bin",
       "--block=odd.blk", "--code=big.bin@0x6000:big"},
      {"--code=game.bin@32768:it's $x\\\x01"},
      {"--code=game.bin@32768:a:b@c", "--code=title.scr@16384:s:1"},  // a screen named s:1
      {"--code=game.bin@32768:", "--screen=title.scr:"},
      {"--code=game.bin@65280:  blanks  "},
  };
  for (const std::vector<std::string>& args : tapes) {
    SCOPED_TRACE(testing::PrintToString(args));
    ExpectRoundTrip(TapeOf(kLoader, args, files));
  }
  // A second program on the tape goes round as blocks.
  std::string first = TapeOf("10 LOAD \"\"\n", {}, {});
  RunOutcome second = RunTambrix("10 CLEAR 24999: LOAD \"\" CODE\n",
                                 {"-q", "-snext", "--append", "prog.bas", "--code=game.bin@25000"},
                                 "prog.bas", {{"prog.tap", first}, {"game.bin", all}});
  ASSERT_EQ(0, second.exitStatus) << second.err;
  ExpectRoundTrip(second.Tap());
}

// Headers the options cannot write go round as stored blocks.
TEST(WholeTapeRoundTrip, HeadersOnlyStoredBlocksGive) {
  std::string data(100, 'd');
  const std::pair<const char*, std::string> tapes[] = {
      {"second parameter 0", HeaderOf(3, "zero", 100, 32768, 0) + TapBlockOf(0xFF, data)},
      {"second parameter 32882", HeaderOf(3, "other", 100, 32768, 32882) + TapBlockOf(0xFF, data)},
      {"start 0", HeaderOf(3, "rom", 100, 0, 32768) + TapBlockOf(0xFF, data)},
      {"past 65535", HeaderOf(3, "wrap", 100, 65500, 32768) + TapBlockOf(0xFF, data)},
      {"a length the data does not have",
       HeaderOf(3, "short", 200, 32768, 32768) + TapBlockOf(0xFF, data)},
      {"a name with code 0", HeaderOf(3, std::string("a\0b", 3), 100, 32768, 32768) +
                                 TapBlockOf(0xFF, data)},
      {"a number array", HeaderOf(1, "numbers", 8, 0, 0) + TapBlockOf(0xFF, std::string(8, '\0'))},
      {"a header alone at the end", HeaderOf(3, "alone", 100, 32768, 32768)},
      {"two headers", HeaderOf(3, "one", 100, 32768, 32768) + HeaderOf(3, "two", 100, 32768, 32768) +
                          TapBlockOf(0xFF, data)},
      {"other flags", TapBlockOf(0x42, "x") + TapBlockOf(0x00, "short header") +
                          TapBlockOf(0x80, "")},
      {"an empty data block", TapBlockOf(0xFF, "")},
      {"a second program", ProgramTap(Record(20, "\xE2\x0D"), "next      ", 20)},
  };
  for (const auto& [what, blocks] : tapes) {
    SCOPED_TRACE(what);
    ExpectRoundTrip(kProgram + blocks);
  }
}

// The command, pinned: plain options where they give the same bytes, the
// files named after block number and name.
TEST(WholeTapeRoundTrip, TheCommand) {
  std::string tape = kProgram + HeaderOf(3, "title", 6912, 16384, 32768) +
                     TapBlockOf(0xFF, std::string(6912, 's')) +
                     HeaderOf(3, "MY GAME", 3, 25000, 32768) + TapBlockOf(0xFF, "abc") +
                     TapBlockOf(0xFF, "level") + HeaderOf(3, "odd", 3, 25000, 0) +
                     TapBlockOf(0xFF, "abc");
  ListOutcome listed = RunLister(tape, {"-q", "--blocks=out", "prog.tap", "out.bas"});
  EXPECT_EQ(0, listed.exitStatus);
  EXPECT_EQ("", listed.err);
  EXPECT_EQ("10 STOP\n", listed.listing);
  EXPECT_EQ("tambrix -a10 -sLOADER out.bas out/prog.tap --screen=out/3-title.scr:title "
            "'--code=out/5-MY_GAME.bin@25000:MY GAME' --headerless=out/7.bin "
            "--block=out/8-odd.blk --headerless=out/9.bin\n",
            listed.out);
  EXPECT_EQ(std::string(6912, 's'), listed.files["out/3-title.scr"]);
  EXPECT_EQ("abc", listed.files["out/5-MY_GAME.bin"]);
  EXPECT_EQ("level", listed.files["out/7.bin"]);
  EXPECT_EQ(std::string("\0\3odd       \3\0\xA8\x61\0\0", 18), listed.files["out/8-odd.blk"]);

  // With the listing on standard output the command goes to standard error
  // and reads the listing from standard input.
  ListOutcome piped = RunLister(tape, {"-q", "--blocks=out", "prog.tap"});
  EXPECT_EQ(0, piped.exitStatus);
  EXPECT_EQ("10 STOP\n", piped.out);
  EXPECT_EQ("tambrix -a10 -sLOADER - out/prog.tap --screen=out/3-title.scr:title "
            "'--code=out/5-MY_GAME.bin@25000:MY GAME' --headerless=out/7.bin "
            "--block=out/8-odd.blk --headerless=out/9.bin\n",
            piped.err);
}

struct UnfitCase {
  const char* what;
  std::string blocksAround;  // before the program, behind it
  bool before;
  std::string warning;
  std::string rebuilt;  // the tape the command gives instead
};

// What no command can give back is said, and the run ends with status 3.
TEST(WholeTapeRoundTrip, WhatCannotComeBack) {
  std::string bad = TapBlockOf(0xFF, "data");
  bad.back() ^= 1;
  const UnfitCase cases[] = {
      {"a wrong checksum", bad, false,
       "WARNING - Block 3 has a wrong checksum: the rebuilt tape gets the right one\n",
       kProgram + TapBlockOf(0xFF, "data")},
      {"a block before the program", TapBlockOf(0xFF, "first"), true,
       "WARNING - Block 1 comes before the first program, where no tambrix command puts a "
       "block: it is left out\n",
       kProgram},
      {"a block cut short", TapBlockOf(0xFF, "data").substr(0, 5), false,
       "WARNING - Block 3 is cut short, which no tambrix option writes: it is left out\n",
       kProgram},
      {"a stray byte", "\x01", false,
       "WARNING - The stray byte behind the last block is left out\n", kProgram},
  };
  for (const UnfitCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::string tape = c.before ? c.blocksAround + kProgram : kProgram + c.blocksAround;
    ListOutcome listed = RunLister(tape, {"-q", "--blocks=out", "prog.tap", "out.bas"});
    EXPECT_EQ(3, listed.exitStatus);
    EXPECT_EQ(c.warning, listed.err);
    Rebuilt rebuilt = RunCommand(listed, listed.out, "out/prog.tap");
    EXPECT_EQ(0, rebuilt.exitStatus) << rebuilt.err;
    EXPECT_EQ(ToHex(c.rebuilt), ToHex(rebuilt.tap));
  }
}

struct ClashCase {
  const char* what;
  std::vector<std::string> args;
  std::string err;
};

// A listing that is one of the block files would be written, then lost
// under the block: refused before anything is written.
TEST(WholeTapeRoundTrip, AListingThatIsABlockFile) {
  std::string tape = kProgram + HeaderOf(3, "title", 6912, 16384, 32768) +
                     TapBlockOf(0xFF, std::string(6912, 's'));
  const ClashCase cases[] = {
      {"by the same name", {"--blocks=bo", "prog.tap", "bo/3-title.scr"},
       "ERROR - Output file bo/3-title.scr is block file bo/3-title.scr\n"},
      {"by another spelling", {"--blocks=./bo/", "prog.tap", "bo//3-title.scr"},
       "ERROR - Output file bo//3-title.scr is block file ./bo/3-title.scr\n"},
      {"in this folder", {"--blocks=.", "prog.tap", "3-title.scr"},
       "ERROR - Output file 3-title.scr is block file ./3-title.scr\n"},
  };
  for (const ClashCase& c : cases) {
    SCOPED_TRACE(c.what);
    ListOutcome listed = RunLister(tape, c.args);
    EXPECT_EQ(1, listed.exitStatus);
    EXPECT_EQ(c.err, listed.err.substr(listed.err.find("ERROR")));
    EXPECT_TRUE(listed.files.empty()) << listed.files.begin()->first;
  }
  // The listing where the command would put the rebuilt tape: the command
  // names another.
  ListOutcome beside = RunLister(tape, {"-q", "--blocks=.", "-", "tape.tap"}, true);
  EXPECT_EQ(0, beside.exitStatus);
  EXPECT_EQ("tambrix -a10 -sLOADER tape.tap ./tape-rebuilt.tap --screen=./3-title.scr:title\n",
            beside.out);
  EXPECT_EQ("10 STOP\n", beside.files["tape.tap"]);
}

TEST(WholeTapeRoundTrip, OptionMistakes) {
  ListOutcome empty = RunLister(kProgram, {"--blocks=", "prog.tap"});
  EXPECT_EQ(1, empty.exitStatus);
  EXPECT_EQ(0u, empty.err.find("Invalid option \"--blocks=\"\n"));
  ListOutcome both = RunLister(kProgram, {"--blocks=out", "--split", "prog.tap"});
  EXPECT_EQ(1, both.exitStatus);
  EXPECT_EQ("ERROR - --blocks lists one program and --split many: give one of them\n", both.err);
  EXPECT_EQ(0u, both.files.count("out/"));
  // A tape listed in its own folder is never the one the command writes.
  ListOutcome here = RunLister(kProgram + TapBlockOf(0xFF, "x"), {"-q", "--blocks=.", "prog.tap"});
  EXPECT_EQ(0, here.exitStatus);
  EXPECT_EQ("tambrix -a10 -sLOADER - ./prog-rebuilt.tap --headerless=./3.bin\n", here.err);
}

}  // namespace
