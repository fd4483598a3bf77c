// Whole tapes through the real binary: the program, then the blocks the
// options add, in command-line order; faults found before the output is
// touched; tapes appended to.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "support/run_binary.h"
#include "support/texts.h"

namespace {

// One TAP block: length, flag and contents, checksum.
std::string Block(const std::string& flagAndContents) {
  // The length counts flag, contents and checksum but not its own two bytes: FF C9 gives 3,
  // written 03 00. Flag and contents may be 65534 bytes at most, or the length no longer fits two
  // bytes.
  size_t length = flagAndContents.size() + 1;
  // The checksum is the XOR of flag and contents, so FF ^ C9 gives 36. The length bytes stay out
  // of it.
  char sum = 0;
  for (char c : flagAndContents) sum ^= c;
  // Low byte first. The braces choose the constructor that takes a list of characters, so a zero
  // byte, such as the high byte of a short length, is kept; a C string would end there.
  return std::string{static_cast<char>(length & 0xFF), static_cast<char>(length >> 8)} +
         flagAndContents + sum;
}

// Low byte first, as in the block lengths: 32768 becomes 00 80 and 25000 becomes A8 61. Bits above
// the sixteenth are dropped.
std::string Word(unsigned value) {
  return std::string{static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
}

// Flag 0, type, ten bytes of name and three words make 18 bytes, so with the checksum the block
// length is 19, the 13 00 that opens the headers worked by hand.
std::string Header(uint8_t type, std::string name, unsigned length, unsigned first,
                   unsigned second) {
  // One call does both jobs: a short name is filled up with blanks and a long one is cut, so
  // averyverylongname becomes averyveryl and an empty name ten blanks.
  name.resize(10, ' ');
  return Block(std::string{'\0', static_cast<char>(type)} + name + Word(length) + Word(first) +
               Word(second));
}

// A CODE file as the ROM's SAVE writes it.
std::string Code(const std::string& name, unsigned start, const std::string& data) {
  // Two blocks: the header with the load address, then the data behind a flag of FF. One byte of
  // data gives 21 bytes of header block and 5 of data block, 26 together.
  return Header(3, name, static_cast<unsigned>(data.size()), start, 32768) +
         Block("\xFF" + data);
}

// `10 STOP` with no autostart, worked by hand.
const std::string kStopTap = FromHex(
    "13 00 00 00 20 20 20 20 20 20 20 20 20 20 06 00 00 80 06 00 80 "
    "08 00 FF 00 0A 02 00 E2 0D 18");
// The listing that kStopTap is the tape of. Its line is 00 0A, the number with the high byte
// first, 02 00, the length of the rest with the low byte first, then E2 and 0D.
const std::string kStop = "10 STOP\n";

// 6912 bytes are 6144 of pixels and 768 of colours. As 7 is odd, the pattern runs through 256
// different values before it repeats, so a lost or shifted byte shows.
const std::string kScreen = [] {
  std::string s(6912, '\0');
  for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<char>(i * 7);
  return s;
}();
// Holds the zero byte and both line end characters, so a tape made through C strings or text mode
// would differ. The counter is an int because a char could not reach 256.
const std::string kAllBytes = [] {
  std::string s;
  for (int i = 0; i < 256; ++i) s += static_cast<char>(i);
  return s;
}();

struct WholeTapeCase {
  const char* what;
  std::vector<std::string> args;  // after "-q -w prog.bas"
  std::map<std::string, std::string> files;
  int exitStatus;
  std::string err;
  std::string tap;  // prog.tap afterwards; "" when it must not exist
};

const WholeTapeCase kWriteCases[] = {
    // The CODE header worked by hand: 03 ^ 'c' ^ 9 blanks ^ 01 ^ 80 ^ 80 = 41.
    {"code, by hand", {"--code=c.bin@32768"}, {{"c.bin", "\xC9"}}, 0, "",
     kStopTap + FromHex("13 00 00 03 63 20 20 20 20 20 20 20 20 20 01 00 00 80 00 80 41 "
                        "03 00 FF C9 36")},
    {"hexadecimal with 0x and a name", {"--code=c.bin@0x8000:GAME"}, {{"c.bin", "\xC9"}}, 0, "",
     kStopTap + Code("GAME", 32768, "\xC9")},
    {"hexadecimal with $", {"--code=c.bin@$FFFF:z"}, {{"c.bin", "\xC9"}}, 0, "",
     kStopTap + Code("z", 65535, "\xC9")},
    {"the lowest address, every byte value", {"--code=all.bin@16384"}, {{"all.bin", kAllBytes}},
     0, "", kStopTap + Code("all", 16384, kAllBytes)},
    {"an empty name is ten blanks", {"--code=c.bin@25000:"}, {{"c.bin", "ab"}}, 0, "",
     kStopTap + Code("", 25000, "ab")},
    {"a name of ten, any bytes", {"--code=c.bin@25000:%s\"\\\x01x:@9"}, {{"c.bin", "ab"}}, 0,
     "", kStopTap + Code("%s\"\\\x01x:@9", 25000, "ab")},
    {"the default name is cut to ten", {"--code=averyverylongname.bin@25000"},
     {{"averyverylongname.bin", "ab"}}, 0, "", kStopTap + Code("averyveryl", 25000, "ab")},
    {"up to the end of memory", {"--code=c.bin@65534"}, {{"c.bin", "ab"}}, 0, "",
     kStopTap + Code("c", 65534, "ab")},
    {"a screen", {"--screen=title.scr"}, {{"title.scr", kScreen}}, 0, "",
     kStopTap + Code("title", 16384, kScreen)},
    {"a screen with a name", {"--screen=title.scr:Loading"}, {{"title.scr", kScreen}}, 0, "",
     kStopTap + Code("Loading", 16384, kScreen)},
    {"headerless", {"--headerless=level.bin"}, {{"level.bin", "\x01\x02\x03"}}, 0, "",
     kStopTap + Block("\xFF\x01\x02\x03")},
    {"a stored block keeps its flag", {"--block=odd.blk"}, {{"odd.blk", "\x42\x01\x02"}}, 0, "",
     kStopTap + Block("\x42\x01\x02")},
    {"a stored flag alone", {"--block=flag.blk"}, {{"flag.blk", std::string(1, '\0')}}, 0, "",
     kStopTap + Block(std::string(1, '\0'))},
    {"in command-line order",
     {"--headerless=level.bin", "--screen=title.scr", "--block=odd.blk", "--code=c.bin@30000"},
     {{"level.bin", "L"}, {"title.scr", kScreen}, {"odd.blk", "\x42"}, {"c.bin", "C"}}, 0, "",
     kStopTap + Block("\xFFL") + Code("title", 16384, kScreen) + Block("\x42") +
         Code("c", 30000, "C")},
    {"the largest files",
     {"--code=c.bin@16384", "--headerless=h.bin", "--block=s.blk"},
     {{"c.bin", std::string(49152, 'c')},
      {"h.bin", std::string(65533, 'h')},
      {"s.blk", std::string(65534, 's')}},
     0, "",
     kStopTap + Code("c", 16384, std::string(49152, 'c')) + Block("\xFF" + std::string(65533, 'h')) +
         Block(std::string(65534, 's'))},
    {"the same file twice", {"--code=c.bin@30000", "--code=c.bin@40000:again"},
     {{"c.bin", "C"}}, 0, "", kStopTap + Code("c", 30000, "C") + Code("again", 40000, "C")},

    // Faults: found before the output is created, so no tape is left.
    {"missing file", {"--code=c.bin@32768", "--code=nothere.bin@32768"}, {{"c.bin", "C"}}, 1,
     "ERROR - Cannot open block file nothere.bin: No such file or directory\n", ""},
    {"a name that looks like a format", {"--code=%s%n@32768:%n"}, {}, 1,
     "ERROR - Cannot open block file %s%n: No such file or directory\n", ""},
    {"a folder", {"--headerless=."}, {}, 1,
     "ERROR - Cannot open block file .: Is a directory\n", ""},
    {"empty", {"--headerless=empty.bin"}, {{"empty.bin", ""}}, 1,
     "ERROR - Block file empty.bin is empty\n", ""},
    {"larger than 65536", {"--block=big.bin"}, {{"big.bin", std::string(65537, 'b')}}, 1,
     "ERROR - Block file big.bin is larger than 65536 bytes\n", ""},
    {"in the ROM", {"--code=c.bin@16383"}, {{"c.bin", "C"}}, 1,
     "ERROR - Block file c.bin would load at 16383, in the ROM (below 16384)\n", ""},
    {"in the ROM, file not looked at", {"--code=nothere.bin@0"}, {}, 1,
     "ERROR - Block file nothere.bin would load at 0, in the ROM (below 16384)\n", ""},
    {"past the end of memory", {"--code=c.bin@65535"}, {{"c.bin", "ab"}}, 1,
     "ERROR - Block file c.bin (2 bytes) does not fit at 65535: it would end past 65535\n", ""},
    {"too long for anywhere", {"--code=c.bin@16384"}, {{"c.bin", std::string(49153, 'c')}}, 1,
     "ERROR - Block file c.bin (49153 bytes) does not fit at 16384: it would end past 65535\n",
     ""},
    {"a screen one short", {"--screen=title.scr"}, {{"title.scr", std::string(6911, 's')}}, 1,
     "ERROR - Screen file title.scr holds 6911 bytes, a screen 6912\n", ""},
    {"a 6144-byte screen needs --code", {"--screen=title.scr"},
     {{"title.scr", std::string(6144, 's')}}, 1,
     "ERROR - Screen file title.scr holds 6144 bytes, a screen 6912\n", ""},
    {"headerless too long", {"--headerless=h.bin"}, {{"h.bin", std::string(65534, 'h')}}, 1,
     "ERROR - Block file h.bin (65534 bytes) is too long for one tape block (at most 65533)\n",
     ""},
    {"stored too long", {"--block=s.blk"}, {{"s.blk", std::string(65535, 's')}}, 1,
     "ERROR - Block file s.blk (65535 bytes) is too long for one tape block (at most 65534)\n",
     ""},
    // The tape that was there stays as it was.
    {"an old tape is not emptied", {"--code=nothere.bin@32768"}, {{"prog.tap", "old"}}, 1,
     "ERROR - Cannot open block file nothere.bin: No such file or directory\n", "old"},
    // A block file that is the output is refused as a source that is.
    {"the output as a CODE file", {"--code=prog.tap@32768"}, {{"prog.tap", "old"}}, 1,
     "ERROR - Output file prog.tap is block file prog.tap\n", "old"},
    {"the output by another name, after a good one",
     {"--code=c.bin@32768", "--screen=./prog.tap"}, {{"prog.tap", kScreen}, {"c.bin", "C"}}, 1,
     "ERROR - Output file prog.tap is block file ./prog.tap\n", kScreen},
    {"the output as a headerless block", {"--headerless=prog.tap"}, {{"prog.tap", "old"}}, 1,
     "ERROR - Output file prog.tap is block file prog.tap\n", "old"},
    {"the output as a stored block", {"--block=prog.tap"}, {{"prog.tap", "old"}}, 1,
     "ERROR - Output file prog.tap is block file prog.tap\n", "old"},
};

TEST(WholeTape, BlocksBehindTheProgram) {
  for (const WholeTapeCase& c : kWriteCases) {
    SCOPED_TRACE(c.what);
    // -q keeps the banner and the progress messages out, so standard output must be empty. -w
    // holds back the warning that no statement loads the added blocks, which a like run without it
    // gives in ToStandardOutput.
    std::vector<std::string> args = {"-q", "-w", "prog.bas"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    RunOutcome r = RunTambrix(kStop, args, "prog.bas", c.files);
    EXPECT_EQ(c.exitStatus, r.exitStatus);
    EXPECT_EQ("", r.out);
    EXPECT_EQ(c.err, r.err);
    // An empty string in the table means that the file must be missing, which differs from a tape
    // of no bytes; a row therefore cannot ask for an empty prog.tap.
    if (c.tap.empty()) {
      EXPECT_EQ(0u, r.files.count("prog.tap"));
    } else {
      // Compared as hexadecimal so that a failure prints readable bytes; tapes hold zero and
      // control bytes.
      EXPECT_EQ(ToHex(c.tap), ToHex(r.Tap()));
    }
  }
}

struct OptionCase {
  std::vector<std::string> args;
  std::string err;
};

// Malformed values end the reading at once, with a line that says why: the
// usage ending, nothing read or created.
const OptionCase kOptionCases[] = {
    {{"--code=c.bin"}, "Invalid option \"--code=c.bin\"\nno @ADDRESS\n"},
    {{"--code=c.bin@"}, "Invalid option \"--code=c.bin@\"\nno ADDRESS behind @\n"},
    {{"--code=@32768"}, "Invalid option \"--code=@32768\"\nno FILE before @ADDRESS\n"},
    {{"--code=c.bin@65536"}, "Invalid option \"--code=c.bin@65536\"\naddress 65536 is above 65535\n"},
    {{"--code=c.bin@0x1G"}, "Invalid option \"--code=c.bin@0x1G\"\nADDRESS \"0x1G\" is no number (decimal, 0x or $ for hex)\n"},
    {{"--code=c.bin@32768:ELEVENCHARS"}, "Invalid option \"--code=c.bin@32768:ELEVENCHARS\"\nNAME has more than 10 characters\n"},
    {{"--code"}, "Invalid option \"--code\"\n--code needs a value: --code=FILE@ADDRESS[:NAME]\n"},
    {{"--screen="}, "Invalid option \"--screen=\"\nno FILE\n"},
    {{"--screen=t.scr:ELEVENCHARS"}, "Invalid option \"--screen=t.scr:ELEVENCHARS\"\nNAME has more than 10 characters\n"},
    {{"--headerless="}, "Invalid option \"--headerless=\"\nno FILE\n"},
    {{"--block"}, "Invalid option \"--block\"\n--block needs a value: --block=FILE\n"},
    {{"--append=yes"}, "Invalid option \"--append=yes\"\n--append takes no value\n"},
    {{"--check-loader=1"}, "Invalid option \"--check-loader=1\"\n--check-loader takes no value\n"},
    {{"--code=%s%n@32768:%n%n%n%n%n%n"}, "Invalid option \"--code=%s%n@32768:%n%n%n%n%n%n\"\nNAME has more than 10 characters\n"},
};

// Limits are missed by one: 65536 is one past the last address, and ELEVENCHARS has eleven letters
// where ten fit. The row with %s and %n would show an option text used as a printf format.
TEST(WholeTape, MalformedOptions) {
  for (const OptionCase& c : kOptionCases) {
    SCOPED_TRACE(c.args[0]);
    std::vector<std::string> args = c.args;
    args.push_back("prog.bas");
    // c.bin is there, so a row that names it cannot fail for want of the file; the complaint must
    // come from the option itself.
    RunOutcome r = RunTambrix(kStop, args, "prog.bas", {{"c.bin", "C"}});
    EXPECT_EQ(1, r.exitStatus);
    EXPECT_EQ(kBanner + kUsage, r.out);
    EXPECT_EQ(c.err, r.err);
    EXPECT_EQ(0u, r.files.count("prog.tap"));
  }
}

TEST(WholeTape, HelpListsTheOptions) {
  RunOutcome r = RunTambrix(kStop, {"--help"});
  EXPECT_EQ(0, r.exitStatus);
  for (const char* option : {"--code=FILE@ADDRESS[:NAME]", "--screen=FILE[:NAME]",
                             "--headerless=FILE", "--block=FILE", "--append", "--check-loader"}) {
    EXPECT_NE(std::string::npos, r.out.find(option)) << option;
  }
}

// Standard output takes the whole tape in one go; the messages move to
// standard error, the loader's warnings with them.
TEST(WholeTape, ToStandardOutput) {
  std::map<std::string, std::string> files = {{"c.bin", "C"}};
  RunOutcome r = RunTambrix(kStop, {"-q", "prog.bas", "-", "--code=c.bin@32768"}, "prog.bas",
                            files);
  EXPECT_EQ(0, r.exitStatus);
  EXPECT_EQ(ToHex(kStopTap + Code("c", 32768, "C")), ToHex(r.out));
  // Blocks are counted from 1, headers and data alike: the program takes 1 and 2, so the header of
  // c is block 3.
  EXPECT_EQ("WARNING - No statement of the loader loads block 3 \"c\"\n", r.err);
  EXPECT_EQ(0u, r.files.count("prog.tap"));
}

// Where the loader's warnings stand among the other messages.
TEST(WholeTape, WarningsBeforeTheSummary) {
  RunOutcome r = RunTambrix("10 LOAD \"\" CODE\n", {"prog.bas", "--check-loader"});
  EXPECT_EQ(0, r.exitStatus);
  // The first text between carriage returns shows the progress and the blanks wipe it out, so the
  // warning starts on an empty line, behind the conversion and before the summary.
  EXPECT_EQ(kBanner + "Creating output file prog.tap\n" +
                "\rConverting line    1 ->   10\r" + "\r                                     \r" +
                "WARNING - Line 10, statement 1 loads CODE, but the tape holds no further "
                "block: a Spectrum waits for ever\n" +
                "Done! Listing contains 1 line.\n",
            r.out);
}

// An error in the listing leaves the tape the program got to, blocks behind.
TEST(WholeTape, ErrorInTheListing) {
  RunOutcome r = RunTambrix("10 STOP\n20 x=1\n", {"-q", "prog.bas", "--code=c.bin@32768"},
                            "prog.bas", {{"c.bin", "C"}});
  EXPECT_EQ(1, r.exitStatus);
  EXPECT_EQ("", r.out);
  EXPECT_EQ("ERROR in line 20, statement 1 - Expected keyword but got \"x\"\n", r.err);
  EXPECT_EQ(ToHex(kStopTap + Code("c", 32768, "C")), ToHex(r.Tap()));
}

struct AppendCase {
  const char* what;
  std::string listing;
  std::vector<std::string> args;  // after "-q --append prog.bas"
  std::map<std::string, std::string> files;
  int exitStatus;
  std::string out, err;
  std::string tap;  // prog.tap afterwards, "" for none
};

// A TAP file has no header or block count of its own, so a joined tape is the two byte strings one
// after the other.
const std::string kTwoStops = kStopTap + kStopTap;

const AppendCase kAppendCases[] = {
    {"to a tape", kStop, {}, {{"prog.tap", kStopTap}}, 0, "", "", kTwoStops},
    {"with blocks", kStop, {"-w", "--code=c.bin@32768"},
     {{"prog.tap", kStopTap}, {"c.bin", "C"}}, 0, "", "",
     kTwoStops + Code("c", 32768, "C")},
    {"to a tape of odd blocks", kStop, {}, {{"prog.tap", Block("\x42") + Block("\xFFxyz")}}, 0,
     "", "", Block("\x42") + Block("\xFFxyz") + kStopTap},
    {"to an empty file", kStop, {}, {{"prog.tap", ""}}, 0, "", "", kStopTap},
    {"to nothing yet", kStop, {}, {}, 0, "", "", kStopTap},
    {"to standard output", kStop, {"-"}, {{"prog.tap", kStopTap}}, 0, kStopTap, "", kStopTap},
    // Refused: the file stays as it was.
    {"no TAP", kStop, {}, {{"prog.tap", "hello, world"}}, 1, "",
     "ERROR - Cannot append to prog.tap: it is no TAP file (block 1 runs past the end of the "
     "file)\n",
     "hello, world"},
    {"a wrong checksum", kStop, {}, {{"prog.tap", kStopTap.substr(0, kStopTap.size() - 1) + "x"}},
     1, "", "ERROR - Cannot append to prog.tap: it is no TAP file (block 2 has a wrong checksum)\n",
     kStopTap.substr(0, kStopTap.size() - 1) + "x"},
    {"cut short", kStop, {}, {{"prog.tap", kStopTap.substr(0, 30)}}, 1, "",
     "ERROR - Cannot append to prog.tap: it is no TAP file (block 2 runs past the end of the "
     "file)\n",
     kStopTap.substr(0, 30)},
    {"a stray byte", kStop, {}, {{"prog.tap", kStopTap + "\x01"}}, 1, "",
     "ERROR - Cannot append to prog.tap: it is no TAP file (a stray byte after its last "
     "block)\n",
     kStopTap + "\x01"},
    {"a block too short", kStop, {}, {{"prog.tap", kStopTap + FromHex("01 00 00")}}, 1, "",
     "ERROR - Cannot append to prog.tap: it is no TAP file (block 3 is shorter than a flag and "
     "a checksum)\n",
     kStopTap + FromHex("01 00 00")},
    {"a bad block file first", kStop, {"--code=empty.bin@32768"},
     {{"prog.tap", "hello"}, {"empty.bin", ""}}, 1, "", "ERROR - Block file empty.bin is empty\n",
     "hello"},
    {"the tape as its own block file", kStop, {"--block=prog.tap"}, {{"prog.tap", kStopTap}},
     1, "", "ERROR - Output file prog.tap is block file prog.tap\n", kStopTap},
    // A listing that fails appends nothing.
    {"an error in the listing", "10 STOP\n20 x=1\n", {}, {{"prog.tap", kStopTap}}, 1, "",
     "ERROR in line 20, statement 1 - Expected keyword but got \"x\"\n", kStopTap},
};

TEST(WholeTape, Append) {
  for (const AppendCase& c : kAppendCases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> args = {"-q", "--append", "prog.bas"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    RunOutcome r = RunTambrix(c.listing, args, "prog.bas", c.files);
    EXPECT_EQ(c.exitStatus, r.exitStatus);
    EXPECT_EQ(ToHex(c.out), ToHex(r.out));
    EXPECT_EQ(c.err, r.err);
    if (c.tap.empty()) {
      EXPECT_EQ(0u, r.files.count("prog.tap"));
    } else {
      EXPECT_EQ(ToHex(c.tap), ToHex(r.Tap()));
    }
  }
}

// Appending twice builds a tape of two programs, as a chain loader wants.
TEST(WholeTape, AppendTwice) {
  RunOutcome first = RunTambrix("10 LOAD \"part2\"\n", {"-q", "-sLOADER", "prog.bas"});
  ASSERT_EQ(0, first.exitStatus);
  // CLEAR, LOAD and USR agree with the block at 32768, whose one byte C9 is the Z80's RET. Without
  // -w a loader warning would show in the output, which must be empty.
  RunOutcome second = RunTambrix("10 CLEAR 32767: LOAD \"\" CODE: RANDOMIZE USR 32768\n",
                                 {"-q", "-spart2", "--append", "prog.bas", "--code=g.bin@32768"},
                                 "prog.bas", {{"prog.tap", first.Tap()}, {"g.bin", "\xC9"}});
  EXPECT_EQ(0, second.exitStatus);
  EXPECT_EQ("", second.out);
  std::string tap = second.Tap();
  ASSERT_GT(tap.size(), first.Tap().size());
  EXPECT_EQ(first.Tap(), tap.substr(0, first.Tap().size()));
  EXPECT_EQ("", ValidateWholeTape(tap));
  // The last 26 bytes are the added file: 21 for the header block and 5 for the block of one byte.
  EXPECT_EQ(ToHex(Code("g", 32768, "\xC9")), ToHex(tap.substr(tap.size() - 26)));
}

}  // namespace
