// Loaders against their tapes, through the real binary: the forms real
// tapes use must pass without a word, and each way a loader does not fit
// its tape must give its one warning.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "support/run_binary.h"

namespace {

// Builds tapes with tambrix from a BASIC loader and a set of block files, and compares the
// warnings of the loader check with the exact text expected. The case tables hold a listing, the
// block options and the warnings; RunLoaders() takes a table through the binary with kFiles in
// place, and one table expects silence where the other expects text. Two further tests cover the
// switches that turn the check on or off, and programs appended to a tape that already has blocks.
// Word() and StoredHeader() make the raw headers that --code and --screen would not give.
std::string Word(unsigned value) {
  // Low byte first, as tape headers store their numbers: 6912 is 0x1B00 and becomes 00 1B. Values
  // must fit in 16 bits.
  return std::string{static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
}

// Flag and contents of a header block, for --block.
std::string StoredHeader(uint8_t type, std::string name, unsigned length, unsigned first,
                         unsigned second) {
  // The name field is ten characters wide, so a shorter name is padded with blanks and a longer
  // one is cut. Without this the three words behind it would sit at the wrong offsets.
  name.resize(10, ' ');
  // The result is 18 bytes: flag 0, the type, ten for the name and three words of two. The
  // checksum is not part of it. Types used here are 0 for a program, 1 for a number array and 3
  // for CODE.
  return std::string{'\0', static_cast<char>(type)} + name + Word(length) + Word(first) +
         Word(second);
}

const std::map<std::string, std::string> kFiles = {
    {"code.bin", std::string(100, '\xC9')},
    {"big.bin", std::string(8000, 'b')},
    {"title.scr", std::string(6912, 's')},
    {"s6144.bin", std::string(6144, 's')},
    {"s6900.bin", std::string(6900, 's')},
    {"tiny.bin", std::string(10, 't')},
    {"level.bin", std::string(50, 'l')},
    {"next.hdr", StoredHeader(0, "next", 6, 10, 6)},
    {"next.dat", FromHex("FF 00 0A 02 00 E2 0D")},
    {"numbers.hdr", StoredHeader(1, "numbers", 8, 0, 0)},
    {"numbers.dat", FromHex("FF 01 01 00 00 00 00 00 00")},
    {"long.hdr", StoredHeader(3, "long", 200, 32768, 32768)},
    {"flag.blk", "\x42" "data"},
};

// A row with empty warnings demands silence. Since the text is compared whole, an extra warning, a
// missing line end or another order of warnings fails the case.
struct LoaderCase {
  const char* what;
  std::string listing;
  std::vector<std::string> args;  // after "-q prog.bas"
  std::string warnings;           // standard output, all of it
};

// Subroutines that call the next one twice, 18 deep: a walk of a million
// statements before the STOP, which the check gives up on.
const std::string kLongWalk = [] {
  std::string listing = "10 GO SUB 100: STOP\n";
  for (int level = 0; level < 18; ++level) {
    int line = 100 + 10 * level;
    listing += std::to_string(line) + " GO SUB " + std::to_string(line + 10) + ": GO SUB " +
               std::to_string(line + 10) + ": RETURN\n";
  }
  return listing + "280 RETURN\n";
}();

// Many rows sit right at a limit that the other table crosses. CLEAR 32767 leaves 32768 as the
// first address above RAMTOP. With CODE 40000,100 the block fills 40000 to 40099, so USR 40099
// calls its last byte. Ten bytes at 23296 end at 23305, well before the system variables at 23552.
// An address in the statement overrides the one in the header, which is why a block saved at 50000
// may be called at 40000. A plain LOAD of a next program stays quiet even when the tape has no
// further block.
const LoaderCase kQuietLoaders[] = {
    {"the classic", "10 CLEAR 24999: LOAD \"\" SCREEN$: LOAD \"\" CODE: RANDOMIZE USR 25000\n",
     {"--screen=title.scr", "--code=code.bin@25000"}, ""},
    {"without blanks, numbers through VAL",
     "10 CLEAR VAL \"24999\": LOAD \"\"SCREEN$: LOAD \"\"CODE: RANDOMIZE USR VAL \"25000\"\n",
     {"--screen=title.scr", "--code=code.bin@25000"}, ""},
    {"POKEs and colours before it loads",
     "10 BORDER 0: PAPER 0: INK 0: CLS\n20 POKE 23739,111: CLEAR 29999\n"
     "30 LOAD \"\" SCREEN$\n40 POKE 23624,0: LOAD \"\" CODE\n50 RANDOMIZE USR 30000\n",
     {"--screen=title.scr", "--code=code.bin@30000"}, ""},
    {"a 6144-byte screen", "10 LOAD \"\" SCREEN$\n", {"--code=s6144.bin@16384"}, ""},
    {"a 6900-byte screen saved elsewhere", "10 LOAD \"\" SCREEN$\n", {"--code=s6900.bin@40000"},
     ""},
    {"a screen loaded as CODE", "10 LOAD \"\" CODE\n", {"--screen=title.scr"}, ""},
    {"names that match", "10 CLEAR 32767: LOAD \"screen\" SCREEN$: LOAD \"game\" CODE\n",
     {"--screen=title.scr:screen", "--code=code.bin@32768:game"}, ""},
    {"a name of ten", "10 CLEAR 32767: LOAD \"abcdefghij\" CODE\n",
     {"--code=code.bin@32768:abcdefghij"}, ""},
    {"its own address", "10 CLEAR 39999: LOAD \"\" CODE 40000: RANDOMIZE USR 40000\n",
     {"--code=code.bin@50000"}, ""},
    {"address and length", "10 CLEAR 39999: LOAD \"\" CODE 40000,100: RANDOMIZE USR 40099\n",
     {"--code=code.bin@50000"}, ""},
    {"in hexadecimal on the command line", "10 CLEAR 32767: LOAD \"\" CODE: PRINT USR 32768\n",
     {"--code=code.bin@0x8000"}, ""},
    {"small code in the printer buffer",
     "10 LOAD \"\" CODE 23296: RANDOMIZE USR 23296\n", {"--code=tiny.bin@23296"}, ""},
    {"code in the screen", "10 LOAD \"\" CODE: LET v=USR 20000\n", {"--code=tiny.bin@20000"},
     ""},
    {"headerless blocks for the code to load",
     "10 CLEAR 32767: LOAD \"\" CODE: RANDOMIZE USR 32768\n",
     {"--code=code.bin@32768", "--headerless=level.bin", "--block=flag.blk"}, ""},
    {"USR into the ROM, then on", "10 RANDOMIZE USR 3503: CLEAR 32767: LOAD \"\" CODE\n",
     {"--code=code.bin@32768"}, ""},
    {"a UDG's address is no call",
     "10 FOR i=0 TO 7: POKE USR \"a\"+i,255: NEXT i\n20 CLEAR 32767: LOAD \"\" CODE\n",
     {"--code=code.bin@32768"}, ""},
    {"a subroutine first",
     "10 GO SUB 100: CLEAR 32767: LOAD \"\" CODE: RANDOMIZE USR 32768\n"
     "100 POKE 23624,0: RETURN\n",
     {"--code=code.bin@32768"}, ""},
    {"the load in a subroutine",
     "10 CLEAR 32767: GO SUB 100: RANDOMIZE USR 32768\n100 LOAD \"\" CODE: RETURN\n",
     {"--code=code.bin@32768"}, ""},
    {"a jump over the saving lines",
     "10 GO TO 30\n20 SAVE \"x\" CODE 32768,100: STOP\n"
     "30 CLEAR 32767: LOAD \"\" CODE: RANDOMIZE USR 32768\n",
     {"--code=code.bin@32768"}, ""},
    {"saving lines behind a STOP",
     "10 CLEAR 32767: LOAD \"\" CODE: STOP\n9999 CLEAR 32767: SAVE \"x\" CODE 32768,100: "
     "VERIFY \"\" CODE\n",
     {"--code=code.bin@32768"}, ""},
    {"VERIFY is passed over",
     "10 CLEAR 32767: LOAD \"\" CODE: VERIFY \"\" CODE\n", {"--code=code.bin@32768"}, ""},
    {"an IF that only prints",
     "10 IF PEEK 23635=203 THEN PRINT \"48K\"\n20 CLEAR 32767: LOAD \"\" CODE\n",
     {"--code=code.bin@32768"}, ""},
    {"a DATA array", "10 LOAD \"\" DATA n()\n", {"--block=numbers.hdr", "--block=numbers.dat"},
     ""},
    {"a chain loader", "10 LOAD \"part2\"\n", {"--check-loader"}, ""},
    {"a chain loader with its blocks", "10 LOAD \"\"\n",
     {"--code=code.bin@32768", "--block=next.hdr", "--block=next.dat"}, ""},
    {"the microdrive is no tape", "10 LOAD *\"m\";1;\"game\" CODE\n", {"--check-loader"}, ""},
    // Nothing is said about what depends on variables or loops.
    {"addresses in variables",
     "10 LET a=32768: CLEAR a-1: LOAD \"\" CODE a: RANDOMIZE USR a\n",
     {"--code=code.bin@16384"}, ""},
    {"a name in a variable", "10 LET n$=\"x\": LOAD n$ CODE\n", {"--screen=title.scr"}, ""},
    {"banks loaded in a loop",
     "10 CLEAR 24999: LOAD \"\" CODE\n20 FOR b=1 TO 3: READ a: OUT 32765,16+b: "
     "LOAD \"\" CODE a: NEXT b\n30 RANDOMIZE USR 25000\n40 DATA 49152,49152,49152\n",
     {"--code=code.bin@25000", "--headerless=level.bin"}, ""},
    {"a jump that depends on a key",
     "10 IF INKEY$=\"\" THEN GO TO 10\n20 LOAD \"\" CODE 100\n", {"--code=code.bin@32768"}, ""},
    {"a loop back", "10 CLEAR 32767\n20 LOAD \"\" CODE\n30 GO TO 20\n",
     {"--code=code.bin@32768", "--code=code.bin@32768"}, ""},
    {"a call behind an IF", "10 IF a THEN RANDOMIZE USR 30000\n", {"--check-loader"}, ""},
    {"a walk too long to follow", kLongWalk, {"--code=code.bin@32768"}, ""},
    {"a CLEAR that depends on a variable",
     "10 CLEAR a: LOAD \"\" CODE\n", {"--code=code.bin@32768"}, ""},
};

// Block numbers count headers and data separately. The loader itself is blocks 1 and 2, so the
// first added file starts at 3; a --code or --screen file takes two numbers and a headerless one
// takes one, hence 5 for the screen and 7 for level.bin in "blocks nobody loads". Addresses of the
// program start at 23755, so changing a listing by one byte moves the limits in its warning. An
// empty statement between colons counts, and so does the one right behind THEN: in "IF a THEN
// :CLEAR 100" the CLEAR is statement 3.
const LoaderCase kWarningLoaders[] = {
    {"into the ROM", "10 CLEAR 24999\n30 PRINT \"x\": LOAD \"\" CODE 16000\n",
     {"--code=game.bin@32768"},
     "WARNING - Line 30, statement 2 loads CODE at 16000, into the ROM (block 3 \"game\")\n"},
    {"into the system variables", "10 LOAD \"\" CODE 23600\n", {"--code=code.bin@32768"},
     "WARNING - Line 10, statement 1 loads CODE at 23600, into the system variables "
     "(block 3 \"code\")\n"},
    {"from the printer buffer into the system variables", "10 LOAD \"\" CODE\n",
     {"--code=code.bin@23500"},
     "WARNING - Line 10, statement 1 loads CODE at 23500, into the system variables "
     "(block 3 \"code\")\n"},
    // The program is 20 bytes: 23755 to 23774.
    {"over the program", "10 LOAD \"\" CODE 23770\n", {"--code=code.bin@32768"},
     "WARNING - Line 10, statement 1 loads CODE at 23770, over the BASIC program "
     "(23755 to 23774) (block 3 \"code\")\n"},
    {"RAMTOP without a CLEAR", "10 LOAD \"\" CODE: RANDOMIZE USR 32768\n",
     {"--code=code.bin@32768"},
     "WARNING - Line 10, statement 1 loads CODE at 32768, at or below RAMTOP 65367 (no CLEAR "
     "before it), where BASIC can overwrite it (block 3 \"code\")\n"},
    {"RAMTOP at the block", "10 CLEAR 32768: LOAD \"\" CODE\n", {"--code=code.bin@32768"},
     "WARNING - Line 10, statement 2 loads CODE at 32768, at or below RAMTOP 32768, where "
     "BASIC can overwrite it (block 3 \"code\")\n"},
    {"the last CLEAR counts", "10 CLEAR 24999: CLEAR 40000: LOAD \"\" CODE\n",
     {"--code=code.bin@32768"},
     "WARNING - Line 10, statement 3 loads CODE at 32768, at or below RAMTOP 40000, where "
     "BASIC can overwrite it (block 3 \"code\")\n"},
    // The program is 36 bytes: the first byte behind it is 23791.
    {"a CLEAR below the program",
     "10 CLEAR 23790: LOAD \"\" CODE: RANDOMIZE USR 32768\n", {"--code=code.bin@32768"},
     "WARNING - Line 10, statement 1 sets RAMTOP to 23790, below the end of the program "
     "(23791): a Spectrum stops with \"RAMTOP no good\"\n"},
    {"a CLEAR below the program where the walk does not go",
     "10 STOP\n20 CLEAR 100\n", {"--check-loader"},
     "WARNING - Line 20, statement 1 sets RAMTOP to 100, below the end of the program "
     "(23776): a Spectrum stops with \"RAMTOP no good\"\n"},
    {"past the end of memory", "10 LOAD \"\" CODE 65500\n", {"--code=code.bin@32768"},
     "WARNING - Line 10, statement 1 loads CODE at 65500, 100 bytes that run past 65535 "
     "(block 3 \"code\")\n"},
    {"a block the build dropped",
     "10 CLEAR 24999: LOAD \"\" SCREEN$: LOAD \"\" CODE: RANDOMIZE USR 25000\n",
     {"--screen=title.scr"},
     "WARNING - Line 10, statement 3 loads CODE, but the tape holds no further block: a "
     "Spectrum waits for ever\n"},
    {"no block at all", "10 LOAD \"\" CODE\n", {"--check-loader"},
     "WARNING - Line 10, statement 1 loads CODE, but the tape holds no further block: a "
     "Spectrum waits for ever\n"},
    {"blocks nobody loads", "10 CLEAR 32767: LOAD \"\" CODE: STOP\n",
     {"--code=code.bin@32768", "--screen=title.scr", "--headerless=level.bin"},
     "WARNING - No statement of the loader loads block 5 \"title\"\n"
     "WARNING - No statement of the loader loads block 7, headerless\n"},
    {"a program that loads nothing", "10 PRINT \"hello\"\n", {"--code=code.bin@32768"},
     "WARNING - No statement of the loader loads block 3 \"code\"\n"},
    {"a screen meets a headerless block", "10 LOAD \"\" SCREEN$\n", {"--headerless=title.scr"},
     "WARNING - Line 10, statement 1 loads SCREEN$, but meets a headerless block, which LOAD "
     "skips while it waits (block 3, headerless)\n"},
    {"CODE meets a program", "10 LOAD \"\" CODE\n", {"--block=next.hdr", "--block=next.dat"},
     "WARNING - Line 10, statement 1 loads CODE, but meets a program, which it skips while it "
     "waits (block 3 \"next\")\n"},
    {"DATA meets CODE", "10 LOAD \"\" DATA a$()\n", {"--code=code.bin@32768"},
     "WARNING - Line 10, statement 1 loads DATA, but meets CODE, which it skips while it waits "
     "(block 3 \"code\")\n"},
    {"DATA meets the wrong array", "10 LOAD \"\" DATA a$()\n",
     {"--block=numbers.hdr", "--block=numbers.dat"},
     "WARNING - Line 10, statement 1 loads DATA, but meets a number array, which it skips "
     "while it waits (block 3 \"numbers\")\n"},
    {"a name that differs", "10 CLEAR 32767: LOAD \"game\" CODE\n",
     {"--code=code.bin@32768:gamex"},
     "WARNING - Line 10, statement 2 loads CODE \"game\", but meets another name, which it "
     "skips while it waits (block 3 \"gamex\")\n"},
    {"longer than the statement allows", "10 LOAD \"\" CODE 40000,50\n",
     {"--code=code.bin@32768"},
     "WARNING - Line 10, statement 1 loads CODE of at most 50 bytes, but the block holds 100: "
     "a Spectrum stops with \"Tape loading error\" (block 3 \"code\")\n"},
    {"a screen too long", "10 LOAD \"\" SCREEN$\n", {"--code=big.bin@32768"},
     "WARNING - Line 10, statement 1 loads SCREEN$ of at most 6912 bytes, but the block holds "
     "8000: a Spectrum stops with \"Tape loading error\" (block 3 \"big\")\n"},
    {"a header its data does not match", "10 CLEAR 32767: LOAD \"\" CODE\n",
     {"--block=long.hdr", "--headerless=code.bin"},
     "WARNING - Line 10, statement 2 loads CODE, but the block behind the header does not "
     "match it: a Spectrum stops with \"Tape loading error\" (block 3 \"long\")\n"},
    {"a header at the end of the tape", "10 CLEAR 32767: LOAD \"\" CODE\n",
     {"--block=long.hdr"},
     "WARNING - Line 10, statement 2 loads CODE, but the tape ends behind the header "
     "(block 3 \"long\")\n"},
    {"USR into code that moved",
     "10 CLEAR 24999: LOAD \"\" CODE: RANDOMIZE USR 25000\n", {"--code=code.bin@26000"},
     "WARNING - Line 10, statement 3 calls USR 25000, but no block loaded before it holds "
     "that address\n"},
    {"USR behind the end of the code", "10 CLEAR 32767: LOAD \"\" CODE: PRINT USR 32868\n",
     {"--code=code.bin@32768"},
     "WARNING - Line 10, statement 3 calls USR 32868, but no block loaded before it holds "
     "that address\n"},
    {"USR before the load", "10 CLEAR 32767: LET v=USR 32768: LOAD \"\" CODE\n",
     {"--code=code.bin@32768"},
     "WARNING - Line 10, statement 2 calls USR 32768, but no block loaded before it holds "
     "that address\n"},
    // The blank behind the name a is kept: 20 bytes.
    {"statement numbers behind THEN", "10 IF a THEN :CLEAR 100\n", {"--check-loader"},
     "WARNING - Line 10, statement 3 sets RAMTOP to 100, below the end of the program "
     "(23775): a Spectrum stops with \"RAMTOP no good\"\n"},
    {"a statement count behind colons", "10 CLEAR 32767:: LOAD \"\" CODE 16000\n",
     {"--code=code.bin@32768"},
     "WARNING - Line 10, statement 3 loads CODE at 16000, into the ROM (block 3 \"code\")\n"},
};

void RunLoaders(const LoaderCase* cases, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const LoaderCase& c = cases[i];
    SCOPED_TRACE(c.what);
    std::vector<std::string> args = {"-q", "prog.bas"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    // kFiles is const, so game.bin goes into a copy. The case that loads it gives no name of its
    // own and expects "game" in the warning, which comes from the file name.
    std::map<std::string, std::string> files = kFiles;
    files["game.bin"] = std::string(100, 'g');
    RunOutcome r = RunTambrix(c.listing, args, "prog.bas", files);
    // Warnings do not make the build fail: the status stays 0 in both tables.
    EXPECT_EQ(0, r.exitStatus) << r.err;
    // The warnings come on standard output, even under -q, and standard error must stay empty.
    // Checking both streams also catches a message that moves from one to the other.
    EXPECT_EQ(c.warnings, r.out);
    EXPECT_EQ("", r.err);
  }
}

// The rows here have empty warnings, so a single false alarm fails the test.
TEST(LoaderCheck, RealFormsPassQuietly) {
  RunLoaders(kQuietLoaders, std::size(kQuietLoaders));
}

TEST(LoaderCheck, EachMisfitWarnsOnce) {
  RunLoaders(kWarningLoaders, std::size(kWarningLoaders));
}

// When the check runs: only with a whole-tape option or --check-loader, not
// under -w, not without the syntax check.
TEST(LoaderCheck, WhenItRuns) {
  // This loader asks for CODE that no case supplies, so the check has something to report whenever
  // it runs. An empty output therefore means that it did not run or was silenced.
  const std::string loader = "10 LOAD \"\" CODE\n";
  const std::string warning =
      "WARNING - Line 10, statement 1 loads CODE, but the tape holds no further block: a "
      "Spectrum waits for ever\n";
  // A bare build is quiet although the loader lacks its block. --append alone is enough to start
  // the check, here without any earlier tape among the files. The last two rows show that -w and
  // -n win over an explicit --check-loader.
  const struct {
    std::vector<std::string> args;
    std::string out;
  } cases[] = {
      {{}, ""},
      {{"--check-loader"}, warning},
      {{"--append"}, warning},
      {{"--check-loader", "-w"}, ""},
      {{"--check-loader", "-n"}, ""},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"-q", "prog.bas"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    // The rows have no description, so the arguments identify a failing one.
    SCOPED_TRACE(testing::PrintToString(args));
    RunOutcome r = RunTambrix(loader, args);
    EXPECT_EQ(0, r.exitStatus);
    EXPECT_EQ(c.out, r.out);
  }
}

// A later program on the tape may call code an earlier one loaded, and
// inherits its RAMTOP.
TEST(LoaderCheck, ALaterProgram) {
  // This tape has four blocks: the program's header and data, then those of code.bin. Its CLEAR
  // and its CODE block are what the second program relies on. The closing LOAD "" finds nothing
  // behind it yet and must not be reported.
  RunOutcome first = RunTambrix("10 CLEAR 32767: LOAD \"\" CODE: LOAD \"\"\n",
                                {"-q", "prog.bas", "--code=code.bin@32768"}, "prog.bas", kFiles);
  ASSERT_EQ(0, first.exitStatus);
  EXPECT_EQ("", first.out);
  std::map<std::string, std::string> files = kFiles;
  // The file has the name tambrix gives its output for prog.bas, so --append extends this tape
  // instead of starting a new one.
  files["prog.tap"] = first.Tap();
  // Both halves of the rule are needed for silence. USR 32768 lies outside the ten bytes at 40000
  // to 40009, so only the first program's block can hold it. There is no CLEAR here either: 40000
  // is above the inherited RAMTOP of 32767, but would be below the 65367 that applies to a loader
  // on its own.
  RunOutcome second = RunTambrix("10 LOAD \"\" CODE: RANDOMIZE USR 32768\n",
                                 {"-q", "--append", "prog.bas", "--code=tiny.bin@40000"},
                                 "prog.bas", files);
  EXPECT_EQ(0, second.exitStatus);
  EXPECT_EQ("", second.out);
  // Its blocks are numbered on from those already on the tape.
  RunOutcome third = RunTambrix("10 STOP\n", {"-q", "--append", "prog.bas", "--code=tiny.bin@40000"},
                                "prog.bas", files);
  // The files still hold the first tape, not the second. Its four blocks are followed by this
  // program as 5 and 6, which makes the header of tiny.bin block 7.
  EXPECT_EQ("WARNING - No statement of the loader loads block 7 \"tiny\"\n", third.out);
}

}  // namespace
