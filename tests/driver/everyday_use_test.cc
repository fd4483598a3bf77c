// Everyday use through the real binary: output names inside folders, switch
// mistakes, standard input and output, pipes and FIFOs, listings saved by
// modern editors (UTF-8, other line ends) and long options.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "support/run_binary.h"
#include "support/texts.h"

namespace {

const std::string kFull = "ERROR - Write error: No space left on device\n";

const std::string kStop = "10 STOP\n";
// The whole tape of 10 STOP: header block, then the data block.
const std::string kStopTap = FromHex(
    "13 00 00 00 20 20 20 20 20 20 20 20 20 20 06 00 00 80 06 00 80"
    " 08 00 FF 00 0A 02 00 E2 0D 18");
const std::string kEmptyTap = FromHex(
    "13 00 00 00 20 20 20 20 20 20 20 20 20 20 00 00 00 80 00 00 80 02 00 FF FF");

std::string Progress(int sourceLine, int lineNumber) {
  char text[64];
  std::snprintf(text, sizeof text, "\rConverting line %4d -> %4d\r", sourceLine,
                lineNumber);
  return text;
}

// What a run of 10 STOP prints after the banner when it converts into name.
std::string ConvertsInto(const std::string& name) {
  return "Creating output file " + name + "\n" + Progress(1, 10) + kWipe +
         "Done! Listing contains 1 line.\n";
}

template <typename Map>
std::set<std::string> Names(const Map& files) {
  std::set<std::string> names;
  for (const auto& [name, contents] : files) names.insert(name);
  return names;
}

// Folders, and sources holding 10 STOP; tambrix runs in work.
RunSetup Folder(std::vector<std::string> folders, std::vector<std::string> sources,
                std::string work = "") {
  RunSetup setup;
  setup.folders = folders;
  for (const std::string& source : sources) setup.files.push_back({source, kStop});
  setup.workFolder = work;
  return setup;
}

std::set<std::string> SetupNames(const RunSetup& setup) {
  std::set<std::string> names(setup.folders.begin(), setup.folders.end());
  for (const auto& [name, bytes] : setup.files) names.insert(name);
  for (const auto& [name, target] : setup.links) names.insert(name);
  names.insert(setup.fifos.begin(), setup.fifos.end());
  return names;
}

std::vector<std::string> BodiesHex(const std::string& tap) {
  std::vector<std::string> bodies;
  for (const std::string& body : TapBodies(tap)) bodies.push_back(ToHex(body));
  return bodies;
}

// ---------------------------------------------------------------------------
// Output names: only the last part of a name has an extension, and a folder
// takes the tape named after the source.

struct OutputNameCase {
  const char* what;
  RunSetup setup;
  std::vector<std::string> args;
  std::string shown;    // in "Creating output file %s\n"
  std::string written;  // the tape left, by path in the folder; "" for none
  std::string err;      // "" when the run converts
};

const OutputNameCase kOutputNameCases[] = {
    {"a folder above", Folder({"sub"}, {"sub/prog.bas"}, "sub"), {"prog.bas", "../out"},
     "../out.tap", "out.tap", ""},
    {"dotted folders", Folder({"my games", "my games/v1.0"}, {"prog.bas"}),
     {"prog.bas", "my games/v1.0/noext"}, "my games/v1.0/noext.tap",
     "my games/v1.0/noext.tap", ""},
    {"dotted folders, own extension", Folder({"my games", "my games/v1.0"}, {"prog.bas"}),
     {"prog.bas", "my games/v1.0/noext.bin"}, "my games/v1.0/noext.tap",
     "my games/v1.0/noext.tap", ""},
    {"dotted folders, .TAP kept", Folder({"v1.0"}, {"prog.bas"}),
     {"prog.bas", "v1.0/game.TAP"}, "v1.0/game.TAP", "v1.0/game.TAP", ""},
    {"dotted folder, name beginning with a dot", Folder({"v1.0"}, {"prog.bas"}),
     {"prog.bas", "v1.0/.hidden"}, "v1.0/.hidden.tap", "v1.0/.hidden.tap", ""},
    {"source in a dotted folder", Folder({"games.v1"}, {"games.v1/hello"}),
     {"games.v1/hello"}, "games.v1/hello.tap", "games.v1/hello.tap", ""},
    {"source with extension in a dotted folder", Folder({"games.v1"}, {"games.v1/hello.bas"}),
     {"games.v1/hello.bas"}, "games.v1/hello.tap", "games.v1/hello.tap", ""},
    {"source beginning with a dot in a dotted folder", Folder({"games.v1"}, {"games.v1/.bas"}),
     {"games.v1/.bas"}, "games.v1/.bas.tap", "games.v1/.bas.tap", ""},
    // A folder takes the tape named after the last part of the source.
    {"folder ending in '/'", Folder({"games", "out"}, {"games/hello.bas"}),
     {"games/hello.bas", "out/"}, "out/hello.tap", "out/hello.tap", ""},
    {"folder ending in '/', source here", Folder({"out"}, {"prog.bas"}),
     {"prog.bas", "out/"}, "out/prog.tap", "out/prog.tap", ""},
    {"existing folder named without '/'", Folder({"out"}, {"prog.bas"}), {"prog.bas", "out"},
     "out/prog.tap", "out/prog.tap", ""},
    {"existing dotted folder", Folder({"games.v1", "v1.0"}, {"games.v1/hello"}),
     {"games.v1/hello", "v1.0"}, "v1.0/hello.tap", "v1.0/hello.tap", ""},
    {"folder named like a tape", Folder({"x.tap"}, {"prog.bas"}), {"prog.bas", "x.tap"},
     "x.tap/prog.tap", "x.tap/prog.tap", ""},
    {"folder, source with two dots", Folder({"out"}, {"a.b.c"}), {"a.b.c", "out/"},
     "out/a.b.tap", "out/a.b.tap", ""},
    {"folder, source beginning with a dot", Folder({"out"}, {".bas"}), {".bas", "out"},
     "out/.bas.tap", "out/.bas.tap", ""},
    {"folder, source with a backslash", Folder({"out"}, {"old.dir\\game"}),
     {"old.dir\\game", "out/"}, "out/old.tap", "out/old.tap", ""},
    {"the current folder", Folder({"games"}, {"games/hello.bas"}), {"games/hello.bas", "."},
     "./hello.tap", "hello.tap", ""},
    {"the folder above", Folder({"sub"}, {"sub/prog.bas"}, "sub"), {"prog.bas", ".."},
     "../prog.tap", "prog.tap", ""},
    {"missing folder", Folder({}, {"prog.bas"}), {"prog.bas", "out/"}, "out/prog.tap", "",
     "ERROR - Cannot create output file: No such file or directory\n"},
    {"folder holding the source's tape name", Folder({}, {"prog.tap"}), {"prog.tap", "."},
     "./prog.tap", "", "ERROR - Output file ./prog.tap is the source file\n"},
    // Names without folders keep their results.
    {"a.b.c", Folder({}, {"a.b.c"}), {"a.b.c"}, "a.b.tap", "a.b.tap", ""},
    {".bas", Folder({}, {".bas"}), {".bas"}, ".bas.tap", ".bas.tap", ""},
    {"backslash is no separator", Folder({}, {"old.dir\\game"}), {"old.dir\\game"},
     "old.tap", "old.tap", ""},
    {"game.bas", Folder({}, {"game.bas"}), {"game.bas"}, "game.tap", "game.tap", ""},
    {"x.TAP given", Folder({}, {"prog.bas"}), {"prog.bas", "x.TAP"}, "x.TAP", "x.TAP", ""},
    {"a.b.c given", Folder({}, {"prog.bas"}), {"prog.bas", "a.b.c"}, "a.b.tap", "a.b.tap",
     ""},
    {".bas given", Folder({}, {"prog.bas"}), {"prog.bas", ".bas"}, ".bas.tap", ".bas.tap",
     ""},
    {"backslash given", Folder({}, {"prog.bas"}), {"prog.bas", "old.dir\\game"}, "old.tap",
     "old.tap", ""},
    {"existing regular file given", Folder({}, {"prog.bas", "out"}), {"prog.bas", "out"},
     "out.tap", "out.tap", ""},
};

TEST(EverydayOutputNames, InsideFolders) {
  for (const OutputNameCase& c : kOutputNameCases) {
    SCOPED_TRACE(c.what);
    SetupOutcome r = RunTambrixIn(c.setup, c.args);
    std::set<std::string> expected = SetupNames(c.setup);
    if (c.err.empty()) {
      EXPECT_EQ(0, r.exitStatus);
      EXPECT_EQ(kBanner + ConvertsInto(c.shown), r.out);
      EXPECT_EQ("", r.err);
      expected.insert(c.written);
      EXPECT_EQ(kStopTap, r.files[c.written]);
    } else {
      EXPECT_EQ(1, r.exitStatus);
      EXPECT_EQ(kBanner + "Creating output file " + c.shown + "\n", r.out);
      EXPECT_EQ(c.err, r.err);
    }
    EXPECT_EQ(expected, Names(r.files));
    for (const auto& [name, bytes] : c.setup.files) EXPECT_EQ(bytes, r.files[name]) << name;
  }
}

// ---------------------------------------------------------------------------
// Switch mistakes end the run before any file is opened.

struct SwitchCase {
  std::vector<std::string> args;
  int exitStatus;
  std::string out, err;
};

const std::string kUsageEnding = kBanner + kUsage;

const SwitchCase kSwitchMistakes[] = {
    {{"-x", "prog.bas"}, 1, kUsageEnding, "Unknown switch 'x'\n"},
    {{"prog.bas", "-X"}, 1, kUsageEnding, "Unknown switch 'X'\n"},
    {{"-q", "-x", "prog.bas"}, 1, kUsageEnding, "Unknown switch 'x'\n"},
    {{"-help"}, 1, kUsageEnding, "Unknown switch 'h'\n"},
    // A habit from other converters: out.tap must not be taken for the listing.
    {{"-o", "out.tap", "prog.bas"}, 1, kUsageEnding, "Unknown switch 'o'\n"},
    // Reading stops at the first unknown switch.
    {{"-x", "-X", "prog.bas"}, 1, kUsageEnding, "Unknown switch 'x'\n"},
    {{"-x", "-a-1", "prog.bas"}, 1, kUsageEnding, "Unknown switch 'x'\n"},
    {{"-x", "-sABCDEFGHIJK", "prog.bas"}, 1, kUsageEnding, "Unknown switch 'x'\n"},
    {{"-e", "-x", "prog.bas"}, 1, "Unknown switch 'x'\n" + kUsageEnding, ""},
    {{"-x", "-e", "prog.bas"}, 1, kUsageEnding, "Unknown switch 'x'\n"},
    // -a takes a sign and digits, nothing else.
    {{"-a", "prog.bas"}, 1, "", "Invalid auto-start line number \"\"\n"},
    {{"prog.bas", "-a"}, 1, "", "Invalid auto-start line number \"\"\n"},
    {{"-aX", "prog.bas"}, 1, "", "Invalid auto-start line number \"X\"\n"},
    {{"-a10x", "prog.bas"}, 1, "", "Invalid auto-start line number \"10x\"\n"},
    {{"-a", "10", "prog.bas"}, 1, "", "Invalid auto-start line number \"\"\n"},
    {{"-a 5", "prog.bas"}, 1, "", "Invalid auto-start line number \" 5\"\n"},
    {{"-a5 ", "prog.bas"}, 1, "", "Invalid auto-start line number \"5 \"\n"},
    {{"-a+", "prog.bas"}, 1, "", "Invalid auto-start line number \"+\"\n"},
    {{"-a-", "prog.bas"}, 1, "", "Invalid auto-start line number \"-\"\n"},
    {{"-a--5", "prog.bas"}, 1, "", "Invalid auto-start line number \"--5\"\n"},
    {{"-a0x10", "prog.bas"}, 1, "", "Invalid auto-start line number \"0x10\"\n"},
    {{"-a1e3", "prog.bas"}, 1, "", "Invalid auto-start line number \"1e3\"\n"},
    {{"-A%s%n", "prog.bas"}, 1, "", "Invalid auto-start line number \"%s%n\"\n"},
    {{"-q", "-aX", "prog.bas"}, 1, "", "Invalid auto-start line number \"X\"\n"},
    {{"-e", "-aX", "prog.bas"}, 1, "Invalid auto-start line number \"X\"\n", ""},
    {{"-aX", "-x", "prog.bas"}, 1, "", "Invalid auto-start line number \"X\"\n"},
    {{"-aX", "-a10", "prog.bas"}, 1, "", "Invalid auto-start line number \"X\"\n"},
    // Well-formed values out of range keep their numeric message.
    {{"-a+10000", "prog.bas"}, 1, "", "Invalid auto-start line number 10000\n"},
    {{"-a-1", "prog.bas"}, 1, "", "Invalid auto-start line number -1\n"},
};

TEST(EverydaySwitches, MistakesCreateNothing) {
  for (const SwitchCase& c : kSwitchMistakes) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    RunOutcome r = RunTambrix(kStop, c.args);
    EXPECT_EQ(c.exitStatus, r.exitStatus);
    EXPECT_EQ(c.out, r.out);
    EXPECT_EQ(c.err, r.err);
    EXPECT_EQ((std::set<std::string>{"prog.bas"}), Names(r.files));
    EXPECT_EQ(kStop, r.Tap("prog.bas"));
  }
}

struct AutostartCase {
  std::vector<std::string> args;
  unsigned line;  // in the tape's header
};

const AutostartCase kAutostartCases[] = {
    {{"-a+5"}, 5},   {{"-a-0"}, 0},     {{"-a+0"}, 0},  {{"-A0007"}, 7},
    {{"-a9999"}, 9999}, {{"-a+9999"}, 9999}, {{"-a10", "-a+20"}, 20},
};

TEST(EverydaySwitches, AutostartWithSign) {
  for (const AutostartCase& c : kAutostartCases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    std::vector<std::string> args = c.args;
    args.insert(args.begin(), "-q");
    args.push_back("prog.bas");
    RunOutcome r = RunTambrix(kStop, args);
    EXPECT_EQ(0, r.exitStatus);
    EXPECT_EQ("", r.out);
    EXPECT_EQ("", r.err);
    std::string tap = r.Tap();
    ASSERT_EQ(31u, tap.size());
    unsigned line = static_cast<uint8_t>(tap[16]) | static_cast<uint8_t>(tap[17]) << 8;
    EXPECT_EQ(c.line, line);
    EXPECT_EQ(kStopTap.substr(21), tap.substr(21));
  }
}

// ---------------------------------------------------------------------------
// Standard input and output, pipes, FIFOs and devices.

const std::string kStdout = "-";  // the tape is expected on standard output

struct StreamCase {
  const char* what;
  std::vector<std::string> args;
  Stream input, output;
  std::vector<std::pair<std::string, std::string>> links;
  std::vector<std::string> fifos;
  int exitStatus;
  std::string out;    // when the tape does not go to standard output
  std::string err;
  std::string tapAt;  // kStdout, a FIFO's name, a file's name, or "" for none
  std::set<std::string> created;  // files left beside prog.bas, links and FIFOs
  std::string tap = kStopTap;
};

const StreamCase kStreamCases[] = {
    {"listing from a file on standard input", {"-", "out.tap"}, Stream::FILE, Stream::NONE,
     {}, {}, 0, kBanner + ConvertsInto("out.tap"), "", "out.tap", {"out.tap"}},
    {"listing from a pipe", {"-", "out.tap"}, Stream::PIPE, Stream::NONE, {}, {}, 0,
     kBanner + ConvertsInto("out.tap"), "", "out.tap", {"out.tap"}},
    {"standard input to standard output, a file", {"-"}, Stream::FILE, Stream::FILE, {}, {},
     0, "", kBanner + ConvertsInto("-"), kStdout, {}},
    {"standard input to standard output, pipes", {"-"}, Stream::PIPE, Stream::PIPE, {}, {}, 0,
     "", kBanner + ConvertsInto("-"), kStdout, {}},
    {"both named", {"-", "-"}, Stream::FILE, Stream::PIPE, {}, {}, 0, "",
     kBanner + ConvertsInto("-"), kStdout, {}},
    {"a file into a pipe", {"prog.bas", "-"}, Stream::NONE, Stream::PIPE, {}, {}, 0, "",
     kBanner + ConvertsInto("-"), kStdout, {}},
    {"a file to standard output, a file", {"prog.bas", "-"}, Stream::NONE, Stream::FILE, {},
     {}, 0, "", kBanner + ConvertsInto("-"), kStdout, {}},
    {"quiet through pipes", {"-q", "-", "-"}, Stream::PIPE, Stream::PIPE, {}, {}, 0, "", "",
     kStdout, {}},
    {"an empty standard input", {"-q", "-"}, Stream::NONE, Stream::PIPE, {}, {}, 0, "", "",
     kStdout, {}, kEmptyTap},
    {"a dash after the switches", {"-q", "-n", "-"}, Stream::FILE, Stream::PIPE, {}, {}, 0, "",
     "", kStdout, {}},
    {"missing source, standard output", {"-q", "missing.bas", "-"}, Stream::NONE, Stream::PIPE,
     {}, {}, 1, "", "ERROR - Cannot open source file: No such file or directory\n", "", {}},
    // Devices and FIFOs are used as they are named.
    {"standard output is full", {"-q", "prog.bas", "-"}, Stream::NONE, Stream::FULL, {}, {},
     1, "", kFull, "", {}},
    {"standard output is full, not quiet", {"-", "-"}, Stream::FILE, Stream::FULL, {}, {}, 1,
     "", kBanner + "Creating output file -\n" + Progress(1, 10) + kWipe + kFull, "", {}},
    {"a full device by name", {"-q", "prog.bas", "full"}, Stream::NONE, Stream::NONE,
     {{"full", "/dev/full"}}, {}, 1, "", kFull, "", {}},
    {"a full device by name, not quiet", {"prog.bas", "full.dev"}, Stream::NONE, Stream::NONE,
     {{"full.dev", "/dev/full"}}, {}, 1,
     kBanner + "Creating output file full.dev\n" + Progress(1, 10) + kWipe, kFull, "", {}},
    {"a full device as the derived name", {"-q", "prog.bas"}, Stream::NONE, Stream::NONE,
     {{"prog.tap", "/dev/full"}}, {}, 1, "", kFull, "", {}},
    {"a FIFO with its own extension", {"-q", "prog.bas", "tape.fifo"}, Stream::NONE,
     Stream::NONE, {}, {"tape.fifo"}, 0, "", "", "tape.fifo", {}},
    {"a FIFO without extension", {"prog.bas", "pipe"}, Stream::NONE, Stream::NONE, {},
     {"pipe"}, 0, kBanner + ConvertsInto("pipe"), "", "pipe", {}},
    {"a FIFO as the derived name", {"-q", "prog.bas"}, Stream::NONE, Stream::NONE, {},
     {"prog.tap"}, 0, "", "", "prog.tap", {}},
    {"standard input into a FIFO", {"-q", "-", "tape.fifo"}, Stream::PIPE, Stream::NONE, {},
     {"tape.fifo"}, 0, "", "", "tape.fifo", {}},
};

TEST(EverydayStreams, Table) {
  for (const StreamCase& c : kStreamCases) {
    SCOPED_TRACE(c.what);
    RunSetup setup;
    setup.files = {{"prog.bas", kStop}};
    setup.links = c.links;
    setup.fifos = c.fifos;
    setup.input = c.input;
    setup.inputBytes = kStop;
    setup.output = c.output;
    SetupOutcome r = RunTambrixIn(setup, c.args);
    EXPECT_EQ(c.exitStatus, r.exitStatus);
    EXPECT_EQ(c.err, r.err);
    std::set<std::string> expected = SetupNames(setup);
    expected.insert(c.created.begin(), c.created.end());
    EXPECT_EQ(expected, Names(r.files));
    EXPECT_EQ(kStop, r.files["prog.bas"]);
    std::string tap;
    if (c.tapAt == kStdout) {
      tap = r.out;
    } else {
      EXPECT_EQ(c.out, r.out);
      if (r.fifoBytes.count(c.tapAt)) {
        tap = r.fifoBytes[c.tapAt];
      } else if (!c.tapAt.empty()) {
        tap = r.files[c.tapAt];
      }
    }
    if (c.tapAt.empty()) {
      for (const auto& [fifo, bytes] : r.fifoBytes) EXPECT_EQ("", bytes) << fifo;
      continue;
    }
    EXPECT_EQ(ToHex(c.tap), ToHex(tap));
    EXPECT_EQ("", TapProblems(tap));
  }
}

// When the tape goes to standard output, every text goes to standard error
// in the order it is printed, and the tape stays clean.
TEST(EverydayStreams, TextsMoveToStandardError) {
  const std::string listing = "10 SPECTRUM\n10 PRINT \"{XY}\"\n20 x=1\n";
  const std::string texts =
      kBanner + "Creating output file -\n" + Progress(1, 10) +
      "WARNING - Duplicate use of line number 10\n" + Progress(2, 10) +
      "WARNING - Unexpandable sequence \"{XY}\" in line 10\n" + Progress(3, 20) +
      "ERROR in line 20, statement 1 - Expected keyword but got \"x\"\n" + kWipe +
      "Listing as far as done contains 2 lines.\n"
      "Note: this program can only be used in 128K mode\n";
  const std::vector<std::string> bodies = {"A3 0D", "F5 22 7B 58 59 7D 22 0D"};
  struct {
    const char* what;
    std::vector<std::string> args;
    Stream input, output;
  } runs[] = {
      {"-e, from a file to a pipe", {"-e", "-n", "prog.bas", "-"}, Stream::NONE, Stream::PIPE},
      {"-e, standard input to a file", {"-n", "-e", "-"}, Stream::FILE, Stream::FILE},
      {"standard input to a pipe", {"-n", "-"}, Stream::PIPE, Stream::PIPE},
  };
  for (const auto& run : runs) {
    SCOPED_TRACE(run.what);
    RunSetup setup;
    setup.files = {{"prog.bas", listing}};
    setup.input = run.input;
    setup.inputBytes = listing;
    setup.output = run.output;
    SetupOutcome r = RunTambrixIn(setup, run.args);
    EXPECT_EQ(1, r.exitStatus);
    EXPECT_EQ(texts, r.err);
    EXPECT_EQ(bodies, BodiesHex(r.out));
    EXPECT_EQ("", TapProblems(r.out));
    EXPECT_EQ((std::set<std::string>{"prog.bas"}), Names(r.files));
  }
  // With -e and a named file the error goes to standard output as before.
  RunOutcome named = RunTambrix(listing, {"-q", "-e", "-n", "prog.bas"});
  EXPECT_EQ(1, named.exitStatus);
  EXPECT_EQ("WARNING - Duplicate use of line number 10\n"
            "WARNING - Unexpandable sequence \"{XY}\" in line 10\n"
            "ERROR in line 20, statement 1 - Expected keyword but got \"x\"\n",
            named.out);
  EXPECT_EQ("", named.err);
}

// REM lines whose records are `size` bytes each.
std::string RemLines(int count, size_t size) {
  std::string listing;
  for (int i = 1; i <= count; ++i) {
    listing += std::to_string(i * 10) + " REM " + std::string(size - 6, 'x') + "\n";
  }
  return listing;
}

// A program near the size limit, and one past it, come out of every kind of
// output byte for byte as they come out of a file.
TEST(EverydayStreams, WholeProgramsThroughPipes) {
  for (const std::string& listing :
       {RemLines(41, 1000) + "420 REM " + std::string(494, 'y') + "\n",
        RemLines(42, 1000)}) {
    RunOutcome file = RunTambrix(listing, {"-q", "-n", "prog.bas"});
    // The largest program there is, 41,500 bytes, and the 41,000 before the
    // line that does not fit.
    ASSERT_EQ(file.exitStatus == 0 ? 41525u : 41025u, file.Tap().size());
    for (Stream output : {Stream::PIPE, Stream::FILE, Stream::NONE}) {
      SCOPED_TRACE(static_cast<int>(output));
      RunSetup setup;
      setup.input = Stream::PIPE;
      setup.inputBytes = listing;
      std::vector<std::string> args = {"-q", "-n", "-"};
      if (output == Stream::NONE) {
        setup.fifos = {"tape.fifo"};
        args.push_back("tape.fifo");
      } else {
        setup.output = output;
      }
      SetupOutcome r = RunTambrixIn(setup, args);
      EXPECT_EQ(file.exitStatus, r.exitStatus);
      EXPECT_EQ(file.err, r.err);
      std::string tap = output == Stream::NONE ? r.fifoBytes["tape.fifo"] : r.out;
      EXPECT_EQ(file.Tap().size(), tap.size());
      EXPECT_TRUE(file.Tap() == tap);
    }
  }
}

// ---------------------------------------------------------------------------
// Listings as modern editors save them: UTF-8 characters that have a
// Spectrum counterpart, byte order marks and other line ends.

struct TextCase {
  std::string listing;
  int exitStatus;
  std::string err;
  std::vector<std::string> bodies;  // the records' bodies, in hex
  std::string out = "";              // warnings
};

struct Mapped {
  const char* utf8;
  uint8_t code;
};

const Mapped kMapped[] = {
    {"\xC2\xA3", 0x60},      // £, the Spectrum's pound sign
    {"\xC2\xA9", 0x7F},      // ©
    {"\xE2\x96\x9D", 0x81},  // quadrant upper right
    {"\xE2\x96\x98", 0x82},  // quadrant upper left
    {"\xE2\x96\x80", 0x83},  // upper half
    {"\xE2\x96\x97", 0x84},  // quadrant lower right
    {"\xE2\x96\x90", 0x85},  // right half
    {"\xE2\x96\x9A", 0x86},  // upper left and lower right
    {"\xE2\x96\x9C", 0x87},  // all but lower left
    {"\xE2\x96\x96", 0x88},  // quadrant lower left
    {"\xE2\x96\x9E", 0x89},  // upper right and lower left
    {"\xE2\x96\x8C", 0x8A},  // left half
    {"\xE2\x96\x9B", 0x8B},  // all but lower right
    {"\xE2\x96\x84", 0x8C},  // lower half
    {"\xE2\x96\x9F", 0x8D},  // all but upper left
    {"\xE2\x96\x99", 0x8E},  // all but upper right
    {"\xE2\x96\x88", 0x8F},  // full block
};

// A string literal's bytes, zero bytes included.
template <size_t N>
std::string Bytes(const char (&text)[N]) {
  return std::string(text, N - 1);
}

std::string Hex(uint8_t code) { return ToHex(std::string(1, static_cast<char>(code))); }

std::string Repeat(const std::string& text, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += text;
  return all;
}

std::vector<TextCase> Utf8Cases() {
  std::vector<TextCase> cases;
  for (const Mapped& m : kMapped) {
    std::string c = m.utf8, b = Hex(m.code);
    // Blanks after the character stay in strings and REM text.
    cases.push_back({"10 PRINT \"a" + c + "  b\"\n", 0, "", {"F5 22 61 " + b + " 20 20 62 22 0D"}});
    cases.push_back({"10 PRINT \"" + c + c + "\"\n", 0, "", {"F5 22 " + b + " " + b + " 22 0D"}});
    cases.push_back({"10 REM " + c + "  x\n", 0, "", {"EA " + b + " 20 20 78 0D"}});
    cases.push_back({"10 PRINT 1: REM \"" + c + "\n", 0, "",
                     {"F5 31 0E 00 00 01 00 00 3A EA 22 " + b + " 0D"}});
    // Outside strings the escapes' blanks are skipped; the pound sign is a
    // plain character, and the blank behind it stays.
    std::string after = m.code == 0x60 ? " 20" : "";
    cases.push_back({"10 PRINT " + c + " x\n", 0, "", {"F5 " + b + after + " 78 0D"}});
    cases.push_back({"10 PRINT x" + c + "1\n", 0, "",
                     {"F5 78 " + b + " 31 0E 00 00 01 00 00 0D"}});
  }
  // A byte order mark is skipped at the very start only.
  cases.push_back({"\xEF\xBB\xBF" "10 STOP\n", 0, "", {"E2 0D"}});
  cases.push_back({"\xEF\xBB\xBF\n10 STOP\n", 0, "", {"E2 0D"},
                   "WARNING - Skipping empty ASCII line 1\n"});
  cases.push_back({"\xEF\xBB\xBF" "10 PRINT \"\xC2\xA9\"\n", 0, "", {"F5 22 7F 22 0D"}});
  cases.push_back({"\xEF\xBB\xBF\xEF\xBB\xBF" "10 STOP\n", 1,
                   "ERROR - ASCII line 1 contains a bad character (code EFh)\n", {}});
  cases.push_back({"10 STOP\n\xEF\xBB\xBF" "20 STOP\n", 1,
                   "ERROR - ASCII line 2 contains a bad character (code EFh)\n", {"E2 0D"}});
  cases.push_back({"10 PRINT \"\xEF\xBB\xBF\"\n", 1,
                   "ERROR - BASIC line 10 contains a bad character (code EFh)\n", {}});
  cases.push_back({"\xEF\xBB" "10 STOP\n", 1,
                   "ERROR - ASCII line 1 contains a bad character (code EFh)\n", {}});
  // Every other character above 126 is bad; its first byte is named.
  const std::pair<const char*, const char*> unmapped[] = {
      {"\xC3\xA9", "C3"},      // é
      {"\xE2\x82\xAC", "E2"},  // €
      {"\xE2\x96\x81", "E2"},  // lower one eighth block, amid the quadrants
      {"\xE2\x96\x91", "E2"},  // light shade
      {"\xE2\x96\xA0", "E2"},  // black square
      {"\xC2\xA0", "C2"},      // no-break space
      {"\xC2\xAE", "C2"},      // ®
      {"\xA3", "A3"},          // a pound sign in Latin-1
      {"\xC2", "C2"},          // a sequence cut short
      {"\xE2\x96", "E2"},
  };
  for (const auto& [text, code] : unmapped) {
    cases.push_back({"10 STOP\n20 PRINT \"" + std::string(text) + "\"\n", 1,
                     "ERROR - BASIC line 20 contains a bad character (code " +
                         std::string(code) + "h)\n",
                     {"E2 0D"}});
    cases.push_back({"10 REM caf" + std::string(text) + "\n", 1,
                     "ERROR - BASIC line 10 contains a bad character (code " +
                         std::string(code) + "h)\n",
                     {}});
  }
  // The length limit counts the bytes as read: 7 + 338 * 3 + 1 = 1022.
  const std::string block = "\xE2\x96\x88", pound = "\xC2\xA3";
  cases.push_back({"10 REM " + Repeat(block, 338) + "x\n", 0, "",
                   {"EA " + Repeat("8F ", 338) + "78 0D"}});
  cases.push_back({"10 REM " + Repeat(block, 338) + "xy\n", 1, "ERROR - Line 1 too long\n", {}});
  cases.push_back({"10 REM " + Repeat(pound, 507) + "x\n", 0, "",
                   {"EA " + Repeat("60 ", 507) + "78 0D"}});
  cases.push_back({"5 STOP\n10 REM " + Repeat(pound, 507) + "xy\n", 1,
                   "ERROR - Line 2 too long\n", {"E2 0D"}});
  cases.push_back({"10 REM " + Repeat(block, 338) + "xy", 0, "",
                   {"EA " + Repeat("8F ", 338) + "78 79 0D"}});
  return cases;
}

void RunTextCases(const std::vector<TextCase>& cases, std::vector<std::string> args) {
  args.push_back("prog.bas");
  for (const TextCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.listing.substr(0, 60)));
    RunOutcome r = RunTambrix(c.listing, args);
    EXPECT_EQ(c.exitStatus, r.exitStatus);
    EXPECT_EQ(c.err, r.err);
    EXPECT_EQ(c.out, r.out);
    EXPECT_EQ(c.bodies, BodiesHex(r.Tap()));
  }
}

TEST(EverydayText, Utf8Characters) { RunTextCases(Utf8Cases(), {"-q", "-n"}); }

// With the syntax check on, the mapped characters are ordinary string and
// comment text.
TEST(EverydayText, Utf8CharactersPassTheCheck) {
  RunTextCases({{"10 PRINT \"\xC2\xA3" "5 \xC2\xA9 \xE2\x96\x88\xE2\x96\x80\"\n", 0, "",
                 {"F5 22 60 35 20 7F 20 8F 83 22 0D"}},
                {"10 REM \xC2\xA9 1982 \xE2\x96\x9B\n20 LET a$=\"\xC2\xA3\":"
                 " PRINT a$\n",
                 0, "",
                 {"EA 7F 20 31 39 38 32 20 8B 0D",
                  "F1 61 24 3D 22 60 22 3A F5 61 24 0D"}}},
               {"-q"});
}

std::vector<TextCase> LineEndCases() {
  const std::string one = "F5 31 0E 00 00 01 00 00 0D";
  return {
      // Old Mac line ends.
      {"10 PRINT 1\r20 STOP\r", 0, "", {one, "E2 0D"}},
      {"10 REM a\r20 REM b\r30 STOP", 0, "", {"EA 61 0D", "EA 62 0D", "E2 0D"}},
      // DOS line ends are one line end.
      {"10 REM a\r\n20 STOP\r\n", 0, "", {"EA 61 0D", "E2 0D"}},
      // Mixed in one file.
      {"10 REM a\r20 REM b\n30 REM c\r\n40 STOP", 0, "",
       {"EA 61 0D", "EA 62 0D", "EA 63 0D", "E2 0D"}},
      // A carriage return just before the end of the file.
      {"10 STOP\n20 STOP\r", 0, "", {"E2 0D", "E2 0D"}},
      {"10 STOP\r", 0, "", {"E2 0D"}},
      // A lone carriage return before CR LF ends a line of its own: line 2
      // is empty.
      {"10 STOP\r\r\n20 STOP\n", 0, "", {"E2 0D", "E2 0D"},
       "WARNING - Skipping empty ASCII line 2\n"},
      {"10 STOP\r\r20 STOP\r", 0, "", {"E2 0D", "E2 0D"},
       "WARNING - Skipping empty ASCII line 2\n"},
      {"10 STOP\n\r20 STOP\n", 0, "", {"E2 0D", "E2 0D"},
       "WARNING - Skipping empty ASCII line 2\n"},
      {"\r\r\n\n10 STOP\r", 0, "", {"E2 0D"},
       "WARNING - Skipping empty ASCII line 1\nWARNING - Skipping empty ASCII line 2\n"
       "WARNING - Skipping empty ASCII line 3\n"},
      // What follows a carriage return is a line like any other.
      {"10 STOP\rPRINT (", 1, "ERROR - Missing line number in ASCII line 2\n", {"E2 0D"}},
      {"10 PRINT \"a\rb\"\n", 1, "ERROR - BASIC line 10 misses terminating quote\n", {}},
      {"10 REM a\rb\n", 1, "ERROR - Missing line number in ASCII line 2\n", {"EA 61 0D"}},
      {"20 STOP\r10 STOP\r", 1,
       "ERROR - Line number 10 is smaller than previous line number 20\n", {"E2 0D"}},
      {"10 STOP\r10 STOP\r", 0, "", {"E2 0D", "E2 0D"},
       "WARNING - Duplicate use of line number 10\n"},
      {"10 STOP\r\xE9\r", 1, "ERROR - ASCII line 2 contains a bad character (code E9h)\n",
       {"E2 0D"}},
      {"10 STOP\r20 PRINT (1\r", 1,
       "ERROR in line 20, statement 1 - Too few closing brackets\n", {"E2 0D"}},
      // The line end counts towards the length: a carriage return alone as
      // one character, CR LF as two.
      {"10 REM " + std::string(1015, 'x') + "\r20 STOP\r", 0, "",
       {"EA " + ToHex(std::string(1015, 'x')) + " 0D", "E2 0D"}},
      {"10 REM " + std::string(1016, 'x') + "\r20 STOP\r", 1, "ERROR - Line 1 too long\n", {}},
      {"10 REM " + std::string(1014, 'x') + "\r\n20 STOP\r\n", 0, "",
       {"EA " + ToHex(std::string(1014, 'x')) + " 0D", "E2 0D"}},
      {"10 REM " + std::string(1015, 'x') + "\r\n20 STOP\r\n", 1, "ERROR - Line 1 too long\n",
       {}},
  };
}

TEST(EverydayText, LineEnds) { RunTextCases(LineEndCases(), {"-q", "-n"}); }

// Every line counts in the summary, whatever ends it.
TEST(EverydayText, LineEndsInTheSummary) {
  const std::pair<std::string, std::string> cases[] = {
      {"10 STOP\r20 STOP\r30 STOP\r", "Done! Listing contains 3 lines.\n"},
      {"10 STOP\r\n20 STOP\r\n", "Done! Listing contains 2 lines.\n"},
      {"10 STOP\r\r\n20 STOP", "Done! Listing contains 3 lines.\n"},
      {"10 STOP\rPRINT (", "Listing as far as done contains 1 line.\n"},
  };
  for (const auto& [listing, summary] : cases) {
    SCOPED_TRACE(testing::PrintToString(listing));
    RunOutcome r = RunTambrix(listing, {"-w", "-n", "prog.bas"});
    ASSERT_GE(r.out.size(), summary.size());
    EXPECT_EQ(summary, r.out.substr(r.out.size() - summary.size()));
  }
}

// Line ends far into a big listing, at the places where a reader working
// in blocks must join two reads: a CR LF or a lone CR whose CR is the last
// byte before a power of two.
TEST(EverydayText, LineEndsAtReadBoundaries) {
  for (size_t boundary : {4096u, 8192u, 16384u, 32768u, 65536u}) {
    for (bool crLf : {true, false}) {
      SCOPED_TRACE(testing::Message() << boundary << (crLf ? " CR LF" : " CR"));
      // Lines of 500 to 1,000 bytes whose text ends at a zero byte, so the
      // program stays small; the last one's CR stands at boundary - 1.
      std::string listing;
      int lines = 0;
      auto add = [&](size_t length) {
        std::string line = std::to_string(++lines) + " REM a";
        line += '\0';
        line.resize(length - (crLf ? 2 : 1), 'x');
        listing += line + (crLf ? "\r\n" : "\r");
      };
      while (boundary - listing.size() > 1000) add(500);
      add(boundary - listing.size() + (crLf ? 1 : 0));
      ASSERT_EQ('\r', listing[boundary - 1]);
      listing += "9999 STOP" + std::string(crLf ? "\r\n" : "\r");
      RunOutcome r = RunTambrix(listing, {"-n", "prog.bas"});
      EXPECT_EQ(0, r.exitStatus);
      EXPECT_EQ("", r.err);
      std::string summary = "Done! Listing contains " + std::to_string(lines + 1) + " lines.\n";
      ASSERT_GE(r.out.size(), summary.size());
      EXPECT_EQ(summary, r.out.substr(r.out.size() - summary.size()));
      EXPECT_EQ(std::string::npos, r.out.find("WARNING")) << "a line end split in two";
      std::vector<std::string> bodies = BodiesHex(r.Tap());
      ASSERT_EQ(static_cast<size_t>(lines + 1), bodies.size());
      EXPECT_EQ("EA 61 0D", bodies[lines - 1]);
      EXPECT_EQ("E2 0D", bodies[lines]);
      // The same listing arriving through a pipe, in whatever pieces.
      RunSetup setup;
      setup.input = Stream::PIPE;
      setup.inputBytes = listing;
      setup.output = Stream::PIPE;
      SetupOutcome piped = RunTambrixIn(setup, {"-q", "-n", "-"});
      EXPECT_EQ(0, piped.exitStatus);
      EXPECT_EQ("", piped.err);
      EXPECT_TRUE(r.Tap() == piped.out);
    }
  }
}

// A long line is too long whatever it holds, and no part of it is read as
// a line of its own.
std::vector<TextCase> LongLineCases() {
  // Two lines' worth of text behind zero bytes, in one 2,000-character line.
  std::string twoInOne = "10 REM a";
  twoInOne += '\0';
  twoInOne.resize(1023, 'x');
  twoInOne += "20 REM b";
  twoInOne += '\0';
  twoInOne.resize(2000, 'y');
  auto withZero = [](size_t length) {
    std::string line = "10 REM a";
    line += '\0';
    line.resize(length, 'x');
    return line;
  };
  return {
      {twoInOne + "\n30 STOP\n", 1, "ERROR - Line 1 too long\n", {}},
      {"5 STOP\n" + twoInOne + "\n30 STOP\n", 1, "ERROR - Line 2 too long\n", {"E2 0D"}},
      {twoInOne, 1, "ERROR - Line 1 too long\n", {}},
      {"10 REM " + std::string(3000, 'x') + "\n20 STOP\n", 1, "ERROR - Line 1 too long\n", {}},
      // 1,023 bytes and the line end are too many; 1,022 are fine.
      {withZero(1023) + "\n20 STOP\n", 1, "ERROR - Line 1 too long\n", {}},
      {withZero(1022) + "\n20 STOP\n", 0, "", {"EA 61 0D", "E2 0D"}},
      {"10 REM " + std::string(1016, 'x') + "\n", 1, "ERROR - Line 1 too long\n", {}},
      {"10 REM " + std::string(1015, 'x') + "\n", 0, "",
       {"EA " + ToHex(std::string(1015, 'x')) + " 0D"}},
      // A last line without a line end may have 1,023.
      {"5 STOP\n" + withZero(1023), 0, "", {"E2 0D", "EA 61 0D"}},
      {"5 STOP\n" + withZero(1024), 1, "ERROR - Line 2 too long\n", {"E2 0D"}},
      // A zero byte in a line that fits still ends its text.
      {Bytes("10 PRINT 1\0junk\x01\xE9\n20 STOP\n"), 0, "",
       {"F5 31 0E 00 00 01 00 00 0D", "E2 0D"}},
      {Bytes("\0abc\n10 STOP\n"), 0, "", {"E2 0D"},
       "WARNING - Skipping empty ASCII line 1\n"},
  };
}

TEST(EverydayText, LongLines) { RunTextCases(LongLineCases(), {"-q", "-n"}); }

// ---------------------------------------------------------------------------
// Long options.

TEST(EverydayLongOptions, Help) {
  for (std::vector<std::string> args :
       {std::vector<std::string>{"--help"}, std::vector<std::string>{"--help", "prog.bas"},
        std::vector<std::string>{"prog.bas", "--help"},
        std::vector<std::string>{"-n", "--help", "-w", "prog.bas", "out.tap"}}) {
    SCOPED_TRACE(testing::PrintToString(args));
    RunOutcome r = RunTambrix(kStop, args);
    EXPECT_EQ(0, r.exitStatus);
    EXPECT_EQ("", r.err);
    EXPECT_EQ((std::set<std::string>{"prog.bas"}), Names(r.files));
    ASSERT_EQ(kBanner + kUsage, r.out.substr(0, kBanner.size() + kUsage.size()));
    // Then one line per long option.
    std::string rest = r.out.substr(kBanner.size() + kUsage.size());
    std::set<std::string> options;
    for (size_t start = 0; start < rest.size();) {
      size_t end = rest.find('\n', start);
      ASSERT_NE(std::string::npos, end) << "unfinished line";
      std::string line = rest.substr(start, end - start);
      EXPECT_EQ("       --", line.substr(0, 9)) << line;
      options.insert(line.substr(7, line.find_first_of(" =[", 7) - 7));
      start = end + 1;
    }
    EXPECT_EQ(1u, options.count("--help"));
    EXPECT_EQ(1u, options.count("--version"));
  }
}

struct LongOptionCase {
  std::vector<std::string> args;
  std::string source;  // the listing's file name
  int exitStatus;
  std::string out, err;
  std::set<std::string> files;
};

const LongOptionCase kLongOptionCases[] = {
    {{"--version"}, "prog.bas", 0, "tambrix 2.2\n", "", {"prog.bas"}},
    {{"--version", "prog.bas"}, "prog.bas", 0, "tambrix 2.2\n", "", {"prog.bas"}},
    {{"-q", "prog.bas", "--version"}, "prog.bas", 0, "tambrix 2.2\n", "", {"prog.bas"}},
    // Values where none belongs, and unknown names: the usage ending.
    {{"--help=x"}, "prog.bas", 1, kUsageEnding, "Invalid option \"--help=x\"\n", {"prog.bas"}},
    {{"--help=", "prog.bas"}, "prog.bas", 1, kUsageEnding, "Invalid option \"--help=\"\n",
     {"prog.bas"}},
    {{"-q", "--version=2.2", "prog.bas"}, "prog.bas", 1, kUsageEnding,
     "Invalid option \"--version=2.2\"\n", {"prog.bas"}},
    {{"--bogus", "prog.bas"}, "prog.bas", 1, kUsageEnding, "Unknown option \"--bogus\"\n",
     {"prog.bas"}},
    {{"prog.bas", "--bogus=1"}, "prog.bas", 1, kUsageEnding,
     "Unknown option \"--bogus=1\"\n", {"prog.bas"}},
    {{"---", "prog.bas"}, "prog.bas", 1, kUsageEnding, "Unknown option \"---\"\n",
     {"prog.bas"}},
    {{"--%s%n", "prog.bas"}, "prog.bas", 1, kUsageEnding, "Unknown option \"--%s%n\"\n",
     {"prog.bas"}},
    {{"-e", "--bogus", "prog.bas"}, "prog.bas", 1,
     "Unknown option \"--bogus\"\n" + kUsageEnding, "", {"prog.bas"}},
    {{"--bogus", "--help"}, "prog.bas", 1, kUsageEnding, "Unknown option \"--bogus\"\n",
     {"prog.bas"}},
    // "--" ends the switches.
    {{"--", "-x"}, "-x", 0, kBanner + ConvertsInto("-x.tap"), "", {"-x", "-x.tap"}},
    {{"-q", "--", "-x", "-y"}, "-x", 0, "", "", {"-x", "-y.tap"}},
    {{"--", "--help"}, "--help", 0, kBanner + ConvertsInto("--help.tap"), "",
     {"--help", "--help.tap"}},
    {{"--", "prog.bas", "-q"}, "prog.bas", 0, kBanner + ConvertsInto("-q.tap"), "",
     {"prog.bas", "-q.tap"}},
    {{"-q", "prog.bas", "--"}, "prog.bas", 0, "", "", {"prog.bas", "prog.tap"}},
    {{"--", "--"}, "--", 0, kBanner + ConvertsInto("--.tap"), "", {"--", "--.tap"}},
    {{"--"}, "prog.bas", 1, kUsageEnding, "", {"prog.bas"}},
    {{"--", "-x", "a.tap", "b.tap"}, "-x", 1, kUsageEnding, "", {"-x"}},
};

TEST(EverydayLongOptions, Table) {
  for (const LongOptionCase& c : kLongOptionCases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    RunOutcome r = RunTambrix(kStop, c.args, c.source);
    EXPECT_EQ(c.exitStatus, r.exitStatus);
    EXPECT_EQ(c.out, r.out);
    EXPECT_EQ(c.err, r.err);
    EXPECT_EQ(c.files, Names(r.files));
    EXPECT_EQ(kStop, r.Tap(c.source));
    for (const std::string& name : c.files) {
      if (name.ends_with(".tap")) {
        EXPECT_EQ(kStopTap, r.Tap(name)) << name;
      }
    }
  }
}

}  // namespace
