// --format end to end: the output's name, what is refused before anything
// is written (with the file left as it was), --append onto each image.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "support/run_binary.h"

namespace {

const char* kStop = "10 STOP\n";

TEST(MediaFormat, OutputNamesTakeTheFormatsExtension) {
  struct Case {
    std::vector<std::string> args;
    std::string written;
  } cases[] = {
      {{"--format=tzx", "prog.bas"}, "prog.tzx"},
      {{"--format=wav", "prog.bas"}, "prog.wav"},
      {{"--format=plus3dos", "prog.bas"}, "prog.p3d"},
      {{"--format=raw", "prog.bas"}, "prog.raw"},
      {{"--format=dsk", "prog.bas"}, "prog.dsk"},
      {{"--format=trd", "prog.bas"}, "prog.trd"},
      {{"--format=scl", "prog.bas"}, "prog.scl"},
      {{"--format=mdr", "prog.bas"}, "prog.mdr"},
      {{"--format=tap", "prog.bas"}, "prog.tap"},
      {{"--format=dsk", "prog.bas", "out.bin"}, "out.dsk"},
      {{"--format=dsk", "prog.bas", "out.DSK"}, "out.DSK"},
      {{"--format=trd", "prog.bas", "out"}, "out.trd"},
      {{"prog.bas", "game.tzx", "--format=tzx"}, "game.tzx"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.written);
    std::vector<std::string> args = {"-q"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    RunOutcome r = RunTambrix(kStop, args);
    EXPECT_EQ(0, r.exitStatus) << r.err;
    EXPECT_EQ(2u, r.files.size());
    EXPECT_EQ(1u, r.files.count(c.written));
  }
}

TEST(MediaFormat, ASourceWithTheFormatsExtensionIsNotWrittenOver) {
  RunOutcome r = RunTambrix(kStop, {"-q", "--format=raw", "prog.raw"}, "prog.raw");
  EXPECT_EQ(1, r.exitStatus);
  EXPECT_EQ("ERROR - Output file prog.raw is the source file\n", r.err);
  EXPECT_EQ(kStop, r.files["prog.raw"]);
}

// Every refusal comes before the output exists; an old file stays.
TEST(MediaFormat, BadRequestsAreRefusedAndNothingIsWritten) {
  struct Case {
    std::vector<std::string> args;
    std::string err;  // the whole standard error
  };
  const std::string usage = "";
  std::vector<Case> cases = {
      {{"--format=tape"}, "Invalid option \"--format=tape\"\n"},
      {{"--format="}, "Invalid option \"--format=\"\n"},
      {{"--format=wav", "--wav-rate=11024"}, "Invalid option \"--wav-rate=11024\"\n"},
      {{"--format=wav", "--wav-rate=96001"}, "Invalid option \"--wav-rate=96001\"\n"},
      {{"--format=wav", "--wav-rate=44k"}, "Invalid option \"--wav-rate=44k\"\n"},
      {{"--format=wav", "--wav-bits=24"}, "Invalid option \"--wav-bits=24\"\n"},
      {{"--format=tzx", "--title="}, "Invalid option \"--title=\"\n"},
      {{"--boot"},
       "ERROR - --boot needs a medium with a boot file (--format=dsk, trd, scl or mdr); tap "
       "has none\n"},
      {{"--format=wav", "--boot"},
       "ERROR - --boot needs a medium with a boot file (--format=dsk, trd, scl or mdr); wav "
       "has none\n"},
      {{"--format=raw", "--code=c.bin@32768"},
       "ERROR - --format=raw holds the program alone: no blocks behind it (--code, --screen, "
       "--headerless, --block)\n"},
      {{"--format=plus3dos", "--append"},
       "ERROR - --append does not take --format=plus3dos: the file holds the program alone\n"},
      {{"--format=dsk", "-smy game"},
       "ERROR - A +3 disk cannot hold a file named \"my game\": its names are 1 to 8 "
       "characters, a '.' and up to 3, without blanks or <>.,;:=?*[]|/\n"},
      {{"--format=dsk", "-sgame.text"},
       "ERROR - A +3 disk cannot hold a file named \"game.text\": its names are 1 to 8 "
       "characters, a '.' and up to 3, without blanks or <>.,;:=?*[]|/\n"},
      {{"--format=trd", "-sthe_games"},
       "ERROR - out.trd cannot hold a file named \"the_games\": its names are 1 to 8 "
       "characters\n"},
      {{"--format=trd", "--title=the label"},
       "ERROR - A TR-DOS disk cannot be labelled \"the label\": its label is at most 8 "
       "characters\n"},
      {{"--format=mdr", "--title=cartridge 1"},
       "ERROR - A Microdrive cartridge cannot be named \"cartridge 1\": its name is at most "
       "10 characters\n"},
      {{"--format=dsk", "--headerless=c.bin"},
       "ERROR - Block 3 of the tape is a headerless data block: --format=dsk holds only files "
       "with their headers\n"},
      {{"--format=mdr", "--block=c.bin"},
       "ERROR - Block 3 of the tape is a block that is no file header: --format=mdr holds "
       "only files with their headers\n"},
      {{"--format=scl", "-sprog", "--code=c.bin@32768:prog"}, ""},
      {{"--format=dsk", "-sprog", "--code=c.bin@32768:prog"},
       "ERROR - Two files would be named PROG on out.dsk\n"},
      {{"--format=mdr", "-sprog", "--code=c.bin@32768:prog"},
       "ERROR - Two files would be named prog on out.mdr\n"},
  };
  std::map<std::string, std::string> files = {{"c.bin", "\xC9"}};
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& a : c.args) shown += a + " ";
    SCOPED_TRACE(shown);
    std::vector<std::string> args = {"-q"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.push_back("prog.bas");
    std::string extension = ".tap";
    for (const std::string& a : c.args) {
      if (a.rfind("--format=", 0) == 0) extension = "." + a.substr(9);
    }
    if (extension == ".plus3dos") extension = ".p3d";
    std::string output = "out" + extension;
    args.push_back(output);
    std::map<std::string, std::string> withOld = files;
    withOld[output] = "old contents";
    RunOutcome r = RunTambrix(kStop, args, "prog.bas", withOld);
    if (c.err.empty()) {
      // Not every medium minds: TR-DOS tells a program from CODE by type.
      EXPECT_EQ(0, r.exitStatus) << r.err;
      continue;
    }
    EXPECT_EQ(1, r.exitStatus);
    EXPECT_EQ(0u, r.err.find(c.err)) << r.err;
    EXPECT_EQ("old contents", r.files[output]);
    EXPECT_EQ(3u, r.files.size());  // no temporary left behind
  }
}

TEST(MediaFormat, TooMuchForTheDiskNamesTheFigures) {
  std::map<std::string, std::string> files = {{"big.bin", std::string(49152, 'x')}};
  std::vector<std::string> args = {"-q", "--format=trd", "prog.bas"};
  std::vector<std::string> dsk = {"-q", "--format=dsk", "prog.bas"};
  std::vector<std::string> mdr = {"-q", "--format=mdr", "prog.bas"};
  for (int i = 0; i < 14; ++i) {
    std::string option = "--code=big.bin@16384:b" + std::to_string(i);
    args.push_back(option);
    if (i < 4) dsk.push_back(option);
    if (i < 3) mdr.push_back(option);
  }
  RunOutcome trd = RunTambrix(kStop, args, "prog.bas", files);
  EXPECT_EQ(1, trd.exitStatus);
  EXPECT_EQ("ERROR - Too much data for prog.trd: the files need 2689 sectors of 256 bytes, "
            "the disk has 2544 free of 2544\n",
            trd.err);
  EXPECT_EQ(0u, trd.files.count("prog.trd"));
  RunOutcome disk = RunTambrix(kStop, dsk, "prog.bas", files);
  EXPECT_EQ(1, disk.exitStatus);
  EXPECT_EQ("ERROR - Too much data for prog.dsk: the files need 197 KiB, the disk has 173 "
            "KiB free of 173\n",
            disk.err);
  RunOutcome cartridge = RunTambrix(kStop, mdr, "prog.bas", files);
  EXPECT_EQ(1, cartridge.exitStatus);
  EXPECT_EQ("ERROR - Too much data for prog.mdr: the files need 292 sectors of 512 bytes, "
            "the cartridge has 254 free of 254\n",
            cartridge.err);
}

// An image appended to gets the run's files behind its own; one that is no
// image of the format, or already holds a name, is refused untouched.
TEST(MediaFormat, AppendAddsToEachImageAndRefusesWhatItCannot) {
  for (const char* format : {"tzx", "dsk", "trd", "scl", "mdr"}) {
    SCOPED_TRACE(format);
    std::string ext = std::string(".") + format;
    RunOutcome first = RunTambrix(kStop, {"-q", "-sone", std::string("--format=") + format,
                                          "prog.bas", "out" + ext});
    ASSERT_EQ(0, first.exitStatus) << first.err;
    std::string image = first.files["out" + ext];
    RunOutcome second =
        RunTambrix(kStop, {"-q", "-stwo", std::string("--format=") + format, "--append",
                           "prog.bas", "out" + ext},
                   "prog.bas", {{"out" + ext, image}});
    EXPECT_EQ(0, second.exitStatus) << second.err;
    std::string both = second.files["out" + ext];
    EXPECT_NE(image, both);
    if (std::string(format) == "tzx") {
      EXPECT_EQ(image, both.substr(0, image.size()));
    } else {
      EXPECT_EQ(image.size() + (std::string(format) == "scl" ? 14 + 256 : 0), both.size());
    }
    bool upper = std::string(format) == "dsk";  // +3DOS names are upper case
    EXPECT_NE(std::string::npos, both.find(upper ? "TWO" : "two"));
    EXPECT_NE(std::string::npos, both.find(upper ? "ONE" : "one"));
    if (std::string(format) != "tzx") {
      RunOutcome again =
          RunTambrix(kStop, {"-q", "-sone", std::string("--format=") + format, "--append",
                             "prog.bas", "out" + ext},
                     "prog.bas", {{"out" + ext, image}});
      EXPECT_EQ(1, again.exitStatus);
      EXPECT_NE(std::string::npos, again.err.find("already holds a file named")) << again.err;
      EXPECT_EQ(image, again.files["out" + ext]);
    }
    for (const std::string& damaged : {std::string("not an image at all"),
                                       image.substr(0, image.size() / 2)}) {
      RunOutcome refused = RunTambrix(kStop, {"-q", std::string("--format=") + format,
                                              "--append", "prog.bas", "out" + ext},
                                      "prog.bas", {{"out" + ext, damaged}});
      EXPECT_EQ(1, refused.exitStatus);
      EXPECT_EQ(0u, refused.err.find("ERROR - Cannot append to out" + ext + ": it is no "))
          << refused.err;
      EXPECT_EQ(damaged, refused.files["out" + ext]);
      EXPECT_EQ(2u, refused.files.size());
    }
  }
}

// A recording goes on behind the old one: its samples kept, the header's
// lengths made whole; one at other settings, or no recording, is refused.
TEST(MediaFormat, AppendGoesOnWithARecording) {
  RunOutcome first = RunTambrix(kStop, {"-q", "--format=wav", "--wav-rate=22050", "prog.bas"});
  ASSERT_EQ(0, first.exitStatus) << first.err;
  std::string old = first.files["prog.wav"];
  RunOutcome alone = RunTambrix("10 PRINT 1\n", {"-q", "--format=wav", "--wav-rate=22050",
                                                  "prog.bas"});
  std::string added = alone.files["prog.wav"];
  RunOutcome second = RunTambrix("10 PRINT 1\n", {"-q", "--format=wav", "--wav-rate=22050",
                                                   "--append", "prog.bas"},
                                 "prog.bas", {{"prog.wav", old}});
  ASSERT_EQ(0, second.exitStatus) << second.err;
  std::string both = second.files["prog.wav"];
  ASSERT_EQ(old.size() + added.size() - 44, both.size());
  EXPECT_EQ(old.substr(44), both.substr(44, old.size() - 44));
  auto word32 = [&](size_t at) {
    return static_cast<uint8_t>(both[at]) | static_cast<uint8_t>(both[at + 1]) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(both[at + 2])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(both[at + 3])) << 24;
  };
  EXPECT_EQ(both.size() - 8, word32(4));
  EXPECT_EQ(both.size() - 44, word32(40));
  EXPECT_EQ(old.substr(0, 4), both.substr(0, 4));
  struct Case {
    std::vector<std::string> args;
    std::string file, err;
  } refused[] = {
      {{"--wav-rate=44100"}, old,
       "ERROR - Cannot append to prog.wav: it is no recording to go on with (a recording at "
       "22050 Hz and 8 bits, this run's is at 44100 Hz and 8)\n"},
      {{"--wav-rate=22050"}, "RIFF, but no recording",
       "ERROR - Cannot append to prog.wav: it is no recording to go on with (no RIFF WAVE "
       "header)\n"},
      {{"--wav-rate=22050"}, old.substr(0, old.size() - 1),
       "ERROR - Cannot append to prog.wav: it is no recording to go on with (its header's "
       "lengths are not the file's)\n"},
  };
  for (const Case& c : refused) {
    std::vector<std::string> args = {"-q", "--format=wav", "--append"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.push_back("prog.bas");
    RunOutcome r = RunTambrix(kStop, args, "prog.bas", {{"prog.wav", c.file}});
    EXPECT_EQ(1, r.exitStatus);
    EXPECT_EQ(c.err, r.err);
    EXPECT_EQ(c.file, r.files["prog.wav"]);
  }
}

// The loader check counts the blocks of a TZX appended to as it counts a
// TAP's: the same warnings, naming the same blocks.
TEST(MediaFormat, TheLoaderCheckCountsTheBlocksOfATzxAppendedTo) {
  const char* loader = "10 STOP\n";
  std::map<std::string, std::string> warnings;
  for (const char* format : {"tap", "tzx"}) {
    std::string out = std::string("out.") + format;
    RunOutcome first = RunTambrix(kStop, {"-q", std::string("--format=") + format, "prog.bas", out});
    ASSERT_EQ(0, first.exitStatus) << first.err;
    RunOutcome second = RunTambrix(loader, {"-q", std::string("--format=") + format, "--append",
                                            "prog.bas", out, "--code=c.bin@32768"},
                                   "prog.bas", {{out, first.files[out]}, {"c.bin", "\xC9"}});
    EXPECT_EQ(0, second.exitStatus) << second.err;
    warnings[format] = second.out;  // warnings go with the other messages
  }
  EXPECT_NE(std::string::npos, warnings["tap"].find("block 5")) << warnings["tap"];
  EXPECT_EQ(warnings["tap"], warnings["tzx"]);
}

TEST(MediaFormat, BootNamesTheProgramAsTheMachineStartsIt) {
  struct Case {
    const char* format;
    std::string name;  // as the image holds it
  } cases[] = {{"dsk", "DISK       "}, {"trd", "boot    B"}, {"scl", "boot    B"},
               {"mdr", "run       "}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    RunOutcome r = RunTambrix(kStop, {"-q", "-sgame", "--boot",
                                      std::string("--format=") + c.format, "prog.bas"});
    EXPECT_EQ(0, r.exitStatus) << r.err;
    EXPECT_NE(std::string::npos, r.files["prog." + std::string(c.format)].find(c.name));
  }
}

TEST(MediaFormat, AFailedConversionAppendsNothing) {
  RunOutcome first = RunTambrix(kStop, {"-q", "--format=dsk", "prog.bas"});
  std::string image = first.files["prog.dsk"];
  RunOutcome bad = RunTambrix("10 PRINT (\n", {"-q", "-sother", "--format=dsk", "--append",
                                               "prog.bas"},
                              "prog.bas", {{"prog.dsk", image}});
  EXPECT_EQ(1, bad.exitStatus);
  EXPECT_EQ(image, bad.files["prog.dsk"]);
}

TEST(MediaFormat, StandardOutputAndDevicesTakeTheImage) {
  RunOutcome r = RunTambrix(kStop, {"-q", "--format=raw", "prog.bas", "-"});
  EXPECT_EQ(0, r.exitStatus) << r.err;
  EXPECT_EQ(FromHex("00 0A 02 00 E2 0D"), r.out);
  RunOutcome full = RunTambrix(kStop, {"-q", "--format=wav", "prog.bas", "/dev/full"});
  EXPECT_EQ(1, full.exitStatus);
  EXPECT_EQ("ERROR - Write error: No space left on device\n", full.err);
}

}  // namespace
