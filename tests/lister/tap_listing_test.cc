// tambrix-list end to end on TAP files made by hand: the program line, the
// warnings about the tape, the switches and the exit status.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lister/lister_support.h"

namespace {

using namespace std::string_literals;

// Names in a header take ten characters, so the shorter ones in the cases below are filled up with
// blanks as well.
const std::string kBlankName(10, ' ');
// Six bytes: 00 0A for the number, 02 00 for the length, then E2 0D. Many byte counts in the
// expected warnings rest on this size.
const std::string kStop = Record(10, "\xE2\r");                       // 10 STOP
// The literal is split after \xF5 because a hex escape takes in every hex digit that follows, here
// the 1. The s suffix keeps the zero bytes, at which a plain C string would end. After 0E come the
// five bytes of the hidden number, with 99 as 63 hex in the third.
const std::string kHidden99 = Record(10, "\xF5" "1\x0E\0\0\x63\0\0\r"s);  // PRINT 1, holding 99

// Low byte first: 16384 becomes 00 40. The function of the same name in lister_support.cc is in an
// unnamed namespace and cannot be called from here.
std::string Word16(unsigned v) { return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; }

// A header block whose words say what the test wants, whatever follows.
std::string HeaderBlock(int type, const std::string& name, unsigned dataLength,
                        unsigned autostart, unsigned programLength) {
  // The data length is written as given and not compared with any block, so a case can claim 9
  // bytes and follow the header with 6.
  return TapBlockOf(0x00, std::string(1, static_cast<char>(type)) + name + Word16(dataLength) +
                              Word16(autostart) + Word16(programLength));
}

// Takes the image by value, so the caller's copy stays intact for the other cases. In a tape from
// ProgramTap with a ten-character name, offset 20 is the header's checksum: two length bytes, the
// flag and 17 header bytes come before it.
std::string WithByte(std::string image, size_t at, char value) {
  image[at] = value;
  return image;
}

// What a program with a blank name and no autostart gets; cases with a name, an autostart or a
// refused line spell out their own line.
const char* const kProgramLine = "Program \"          \": tambrix\n";
const char* const kUsage =
    "Usage: tambrix-list [-q] [-w] FileIn [FileOut]\n"
    "       -q = quiet: no line naming each program and its tambrix switches\n"
    "       -w = suppress generation of warnings\n";

struct TapCase {
  const char* what;
  std::string image;
  std::vector<std::string> args;
  // In these cases 0 goes with a complete listing, even if blocks that are no program were
  // skipped; 3 with a listing that was written although something about the program or its blocks
  // was wrong or could not be carried over; 1 with no listing at all.
  int exitStatus;
  // Both are compared in full, so the order of the warnings counts too.
  std::string out, err;
};

std::vector<TapCase> Cases() {
  std::string stopTap = ProgramTap(kStop);
  std::string bytes = HeaderBlock(3, "screen    ", 3, 16384, 32768) + TapBlockOf(0xFF, "abc");
  std::string programHeader = HeaderBlock(0, kBlankName, 6, 32768, 6);
  std::string variables = "\x61\0\0\x05\0\0"s;  // a = 5
  return {
      {"one program", stopTap, {"prog.tap"}, 0, "10 STOP\n", kProgramLine},
      {"-q, any case", stopTap, {"-Quiet", "prog.tap"}, 0, "10 STOP\n", ""},
      {"to a file", stopTap, {"prog.tap", "out.bas"}, 0, "", kProgramLine},
      {"name and autostart", ProgramTap(kStop, "MYPROG    ", 10), {"prog.tap"}, 0, "10 STOP\n",
       "Program \"MYPROG    \": tambrix -a10 -sMYPROG\n"},
      {"autostart 0 and a full name", ProgramTap(kStop, "ABCDEFGHIJ", 0), {"prog.tap"}, 0,
       "10 STOP\n", "Program \"ABCDEFGHIJ\": tambrix -a0 -sABCDEFGHIJ\n"},
      {"a name the shell must not split", ProgramTap(kStop, " MY PROG'S"), {"prog.tap"}, 0,
       "10 STOP\n", "Program \" MY PROG'S\": tambrix -s' MY PROG'\\''S'\n"},
      {"a name with a control code", ProgramTap(kStop, "AB\x01\x80      "), {"prog.tap"}, 0,
       "10 STOP\n", "Program \"AB{01}{80}      \": tambrix -s$'AB\\x01\\x80'\n"},
      {"a name with code 00", ProgramTap(kStop, "AB\0C      "s), {"prog.tap"}, 3, "10 STOP\n",
       "Program \"AB{00}C      \": tambrix -s'AB C'\n"
       "WARNING - Program \"AB{00}C      \": its name holds code 00, which no command line "
       "can carry\n"},
      {"autostart tambrix cannot set", ProgramTap(kStop, kBlankName, 10000), {"prog.tap"}, 3,
       "10 STOP\n",
       "Program \"          \": tambrix\n"
       "WARNING - Program \"          \": tambrix cannot set its autostart line 10000 (0 to "
       "9999 only)\n"},
      {"autostart above 32768", ProgramTap(kStop, kBlankName, 65535), {"prog.tap"}, 3,
       "10 STOP\n",
       "Program \"          \": tambrix\n"
       "WARNING - Program \"          \": its autostart value 65535 comes back as 32768 "
       "(none)\n"},
      {"-w", ProgramTap(kStop, kBlankName, 65535), {"-w", "prog.tap"}, 3, "10 STOP\n",
       kProgramLine},
      {"a line that cannot be exact", ProgramTap(kHidden99), {"prog.tap"}, 3, "10 PRINT 1\n",
       "Program \"          \": tambrix\n"
       "WARNING - Line 10 cannot be listed exactly: the number 1 has the hidden value 99, "
       "not 1\n"},
      {"header checksum", WithByte(stopTap, 20, 0x55), {"prog.tap"}, 3, "10 STOP\n",
       "Program \"          \": tambrix\nWARNING - Block 1 has a wrong checksum\n"},
      {"data checksum", WithByte(stopTap, stopTap.size() - 1, 0x55), {"prog.tap"}, 3,
       "10 STOP\n", "Program \"          \": tambrix\nWARNING - Block 2 has a wrong checksum\n"},
      {"data block cut off by the end of the file", stopTap.substr(0, stopTap.size() - 2),
       {"prog.tap"}, 3, "10 STOP\n",
       "Program \"          \": tambrix\n"
       "WARNING - Block 2 is cut short: the file holds 6 of its 8 bytes\n"
       "WARNING - Program \"          \": its data block holds 5 bytes, its header says 6\n"
       "WARNING - Line 10 cannot be listed exactly: it is cut short; it does not end with "
       "code 0D\n"},
      {"data block shorter than its header says",
       HeaderBlock(0, kBlankName, 9, 32768, 9) + TapBlockOf(0xFF, kStop), {"prog.tap"}, 3,
       "10 STOP\n",
       "Program \"          \": tambrix\n"
       "WARNING - Program \"          \": its data block holds 6 bytes, its header says 9\n"},
      {"data block longer than its header says", programHeader + TapBlockOf(0xFF, kStop + "xy"),
       {"prog.tap"}, 3, "10 STOP\n",
       "Program \"          \": tambrix\n"
       "WARNING - Program \"          \": its data block holds 8 bytes, its header says 6\n"
       "WARNING - Program \"          \": the 2 bytes after the program (variables) cannot "
       "be listed\n"},
      {"variables", ProgramTap(kStop + variables, kBlankName, 32768, 6), {"prog.tap"}, 3,
       "10 STOP\n",
       "Program \"          \": tambrix\n"
       "WARNING - Program \"          \": the 6 bytes after the program (variables) cannot "
       "be listed\n"},
      {"stray bytes after the last line", ProgramTap(kStop + "\x00\x14"s), {"prog.tap"}, 3,
       "10 STOP\n",
       "Program \"          \": tambrix\n"
       "WARNING - Program \"          \": 2 stray bytes after its last line cannot be listed\n"},
      {"a line longer than the block", ProgramTap("\x00\x0A\x09\x00\xF5\"ab"s), {"prog.tap"}, 3,
       "10 PRINT {22}{61}{62}\n",
       "Program \"          \": tambrix -n\n"
       "WARNING - Line 10 fails the syntax check (ERROR in line 10, statement 1 - Unexpected "
       "end of line); listed for tambrix -n\n"
       "WARNING - Line 10 cannot be listed exactly: it is cut short; it does not end with "
       "code 0D\n"},
      {"lines out of order", ProgramTap(Record(20, "\xE2\r") + kStop), {"prog.tap"}, 3,
       "20 STOP\n10 STOP\n",
       "Program \"          \": tambrix\n"
       "WARNING - Line 10 cannot be listed exactly: its number is smaller than the one "
       "before (20)\n"},
      {"duplicate line numbers come back", ProgramTap(kStop + kStop), {"prog.tap"}, 0,
       "10 STOP\n10 STOP\n", kProgramLine},
      {"blocks that are no program",
       bytes + TapBlockOf(0xFF, "x") + TapBlockOf(0x42, "y") + std::string("\0\0", 2) +
           HeaderBlock(1, "numbers   ", 1, 0, 0) + stopTap,
       {"prog.tap"}, 0, "10 STOP\n",
       "WARNING - Block 1 is not a program (Bytes \"screen    \"), skipped\n"
       "WARNING - Block 3 is not a program (a data block without a header), skipped\n"
       "WARNING - Block 4 is not a program (flag 42), skipped\n"
       "WARNING - Block 5 is empty, skipped\n"
       "WARNING - Block 6 is not a program (Number array \"numbers   \"), skipped\n"
       "Program \"          \": tambrix\n"},
      {"a run of empty blocks is one warning", stopTap + std::string(6, '\0'), {"prog.tap"}, 0,
       "10 STOP\n", std::string(kProgramLine) + "WARNING - Blocks 3 to 5 are empty, skipped\n"},
      // A file of zeros behind a program: read no further than any tape goes.
      {"more blocks than any tape", stopTap + std::string(2 * 70000, '\0'), {"prog.tap"}, 0,
       "10 STOP\n",
       std::string(kProgramLine) +
           "WARNING - Blocks 3 to 65536 are empty, skipped\n"
           "WARNING - 8932 bytes behind block 65536 not read: no tape holds more blocks\n"},
      {"a program header without data", programHeader + stopTap, {"prog.tap"}, 0, "10 STOP\n",
       "WARNING - Block 1 is a program header without its data block, skipped\n"
       "Program \"          \": tambrix\n"},
      {"two programs", stopTap + ProgramTap(Record(20, "\xE2\r"), "SECOND    ", 20),
       {"prog.tap"}, 0, "10 STOP\n\n20 STOP\n",
       "Program \"          \": tambrix\nProgram \"SECOND    \": tambrix -a20 -sSECOND\n"},
      {"unknown switch", stopTap, {"-x", "prog.tap"}, 1, kUsage, "Unknown switch 'x'\n"},
      {"a stray byte after the last block", stopTap + "x", {"prog.tap"}, 0, "10 STOP\n",
       std::string(kProgramLine) + "WARNING - 1 stray byte after the last block, skipped\n"},
      {"no TAP", "10 PRINT 1\n", {"prog.tap"}, 1, "", "ERROR - prog.tap is not a TAP file\n"},
      {"empty file", "", {"prog.tap"}, 1, "", "ERROR - prog.tap is not a TAP file\n"},
      {"no program", bytes, {"prog.tap"}, 1, "", "ERROR - prog.tap holds no program\n"},
      {"no such file", stopTap, {"none.tap"}, 1, "",
       "ERROR - Cannot open source file: No such file or directory\n"},
      {"a directory", stopTap, {"."}, 1, "", "ERROR - Cannot open source file: Is a directory\n"},
      {"output over the source", stopTap, {"prog.tap", "prog.tap"}, 1, "",
       "ERROR - Output file prog.tap is the source file\n"},
      {"no file name", stopTap, {"-q"}, 1, kUsage, ""},
      {"three file names", stopTap, {"prog.tap", "a.bas", "b.bas"}, 1, kUsage, ""},
  };
}

// The checks are EXPECT, not ASSERT, so one failing case does not hide the results of those after
// it; the trace names the case.
TEST(TambrixList, TapFiles) {
  for (const TapCase& c : Cases()) {
    SCOPED_TRACE(c.what);
    ListOutcome r = RunLister(c.image, c.args);
    EXPECT_EQ(c.exitStatus, r.exitStatus);
    EXPECT_EQ(c.out, r.out);
    EXPECT_EQ(c.err, r.err);
    // RunLister reads back out.bas and no other name, so the listing is checked just for rows of
    // exactly these two arguments. A row such as -q prog.tap out.bas would pass without its file
    // being looked at.
    bool toFile = c.args.size() == 2 && c.args[1] == "out.bas" && c.exitStatus == 0;
    if (toFile) {
      // The text is fixed, so a row that writes out.bas this way has to use an image that lists as
      // this one line.
      EXPECT_EQ("10 STOP\n", r.listing);
    }
  }
}

}  // namespace
