// The command line and the run from start to end, through the real binary.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_binary.h"
#include "support/texts.h"

namespace {


// The carriage returns at both ends let the next output overwrite the line on a terminal.
// Progress(3, 10) gives "Converting line    3 ->   10" between them. The buffer is large enough
// for any two ints: even with 11 characters each, the text has 44.
std::string Progress(int sourceLine, int lineNumber) {
  char text[64];
  std::snprintf(text, sizeof text, "\rConverting line %4d -> %4d\r", sourceLine,
                lineNumber);
  return text;
}

// The source file is among the names, so a set with only "prog.bas" means that the run created
// nothing. A set makes the order of the files irrelevant.
std::set<std::string> Names(const RunOutcome& r) {
  std::set<std::string> names;
  for (const auto& [name, contents] : r.files) names.insert(name);
  return names;
}

struct RunCase {
  const char* what;
  // Saved as prog.bas in the run's folder, even when the arguments name another source.
  std::string listing;
  std::vector<std::string> args;
  int exitStatus;
  std::string out, err;
  std::set<std::string> files;  // left in the folder afterwards
};

// Has to stand above the tables, which copy it during initialisation; globals in one file are
// initialised from top to bottom.
const std::string kStop = "10 STOP\n";

// Switches take effect in the order typed: -a-1 before -e complains on stderr, and after -e on
// stdout. A number outside the int range is clamped before it is reported, so 99999999999 shows as
// 2147483647. With a third file name the usage text comes at once, and the -x and -a-1 behind it
// are never reported. An error in the listing leaves prog.tap behind, whereas a source that cannot
// be opened leaves no output file. -q silences banner, progress and summary but not the warning
// about a duplicate line; -w does that.
const RunCase kRunCases[] = {
    // Usage endings: banner even with -q, nothing created.
    {"no arguments", kStop, {}, 1, kBanner + kUsage, "", {"prog.bas"}},
    {"-q only", kStop, {"-q"}, 1, kBanner + kUsage, "", {"prog.bas"}},
    {"switches only", kStop, {"-n", "-w"}, 1, kBanner + kUsage, "", {"prog.bas"}},
    {"third name", kStop, {"-q", "prog.bas", "a.tap", "b.tap", "-x", "-a-1"}, 1,
     kBanner + kUsage, "", {"prog.bas"}},
    // Bad values end the run at once, before the banner.
    {"-a10000", kStop, {"-a10000", "prog.bas"}, 1, "",
     "Invalid auto-start line number 10000\n", {"prog.bas"}},
    {"-a-1", kStop, {"prog.bas", "-a-1"}, 1, "", "Invalid auto-start line number -1\n",
     {"prog.bas"}},
    {"-a too big", kStop, {"-a99999999999", "prog.bas"}, 1, "",
     "Invalid auto-start line number 2147483647\n", {"prog.bas"}},
    {"-a too small", kStop, {"-a-99999999999", "prog.bas"}, 1, "",
     "Invalid auto-start line number -2147483648\n", {"prog.bas"}},
    {"-a before -e", kStop, {"-a-1", "-e", "prog.bas"}, 1, "",
     "Invalid auto-start line number -1\n", {"prog.bas"}},
    {"-a after -e", kStop, {"-e", "-a-1", "prog.bas"}, 1,
     "Invalid auto-start line number -1\n", "", {"prog.bas"}},
    {"-s eleven", kStop, {"-sABCDEFGHIJK", "prog.bas"}, 1, "",
     "Spectrum blockname too long \"ABCDEFGHIJK\"\n", {"prog.bas"}},
    {"-s with a percent sign", kStop, {"-s%s%n%s%n%s%n", "prog.bas"}, 1, "",
     "Spectrum blockname too long \"%s%n%s%n%s%n\"\n", {"prog.bas"}},
    // An unknown switch is reported as typed and ends the run at once with
    // the usage text (banner even with -q); nothing is created.
    {"unknown switches", kStop, {"-x", "-X", "-q", "prog.bas"}, 1, kBanner + kUsage,
     "Unknown switch 'x'\n", {"prog.bas"}},
    // A lone '-' is standard input (empty here); prog.bas is then the output
    // name, and the tape goes to prog.tap.
    {"lone dash", kStop, {"-", "-q", "prog.bas"}, 0, "", "", {"prog.bas", "prog.tap"}},
    // Only the letter counts.
    {"long switch words", "10 STOP\n10 STOP\n", {"-quiet", "-Wall", "prog.bas"}, 0, "",
     "", {"prog.bas", "prog.tap"}},
    // -e moves the listing's errors, not the system's.
    {"-e", "10 x=1\n", {"-e", "-q", "prog.bas"}, 1,
     "ERROR in line 10, statement 1 - Expected keyword but got \"x\"\n", "",
     {"prog.bas", "prog.tap"}},
    {"-e and a missing source", kStop, {"-E", "-q", "missing.bas"}, 1, "",
     "ERROR - Cannot open source file: No such file or directory\n", {"prog.bas"}},
    // Files that cannot be used.
    {"missing source", kStop, {"missing.bas"}, 1,
     kBanner + "Creating output file missing.tap\n",
     "ERROR - Cannot open source file: No such file or directory\n", {"prog.bas"}},
    {"directory as source", kStop, {"."}, 1, kBanner + "Creating output file ..tap\n",
     "ERROR - Cannot open source file: Is a directory\n", {"prog.bas"}},
    {"output not creatable", kStop, {"-q", "prog.bas", "nodir/out.tap"}, 1, "",
     "ERROR - Cannot create output file: No such file or directory\n", {"prog.bas"}},
    // /proc/self/mem opens, but reading its first page fails.
    {"read error", "", {"/proc/self/mem", "out.tap"}, 1,
     kBanner + "Creating output file out.tap\n" + kWipe +
         "Listing as far as done contains 0 lines.\n",
     "ERROR - Read error: Input/output error\n", {"prog.bas", "out.tap"}},
    {"-c", "10 print 1\n", {"-q", "-c", "-n", "prog.bas"}, 0, "", "",
     {"prog.bas", "prog.tap"}},
    {"no -c", "10 print 1\n", {"-q", "-n", "prog.bas"}, 1, "",
     "ERROR in line 10, statement 1 - Expected keyword but got \"p\"\n",
     {"prog.bas", "prog.tap"}},
    // Summary.
    {"one line", kStop, {"prog.bas"}, 0,
     kBanner + "Creating output file prog.tap\n" + Progress(1, 10) + kWipe +
         "Done! Listing contains 1 line.\n",
     "", {"prog.bas", "prog.tap"}},
    {"empty source", "", {"prog.bas"}, 0,
     kBanner + "Creating output file prog.tap\n" + kWipe +
         "Done! Listing contains 0 lines.\n",
     "", {"prog.bas", "prog.tap"}},
    {"empty lines count", "\n\n10 STOP\n", {"prog.bas"}, 0,
     kBanner + "Creating output file prog.tap\n" +
         "WARNING - Skipping empty ASCII line 1\n"
         "WARNING - Skipping empty ASCII line 2\n" +
         Progress(3, 10) + kWipe + "Done! Listing contains 3 lines.\n",
     "", {"prog.bas", "prog.tap"}},
    {"error in the first line", "10 x=1\n", {"prog.bas"}, 1,
     kBanner + "Creating output file prog.tap\n" + Progress(1, 10) + kWipe +
         "Listing as far as done contains 0 lines.\n",
     "ERROR in line 10, statement 1 - Expected keyword but got \"x\"\n",
     {"prog.bas", "prog.tap"}},
    {"error in the second line", "10 STOP\n20 x=1\n", {"prog.bas"}, 1,
     kBanner + "Creating output file prog.tap\n" + Progress(1, 10) + Progress(2, 20) +
         kWipe + "Listing as far as done contains 1 line.\n",
     "ERROR in line 20, statement 1 - Expected keyword but got \"x\"\n",
     {"prog.bas", "prog.tap"}},
    {"notes after a stop", "10 SPECTRUM\n20 x=1\n", {"-n", "prog.bas"}, 1,
     kBanner + "Creating output file prog.tap\n" + Progress(1, 10) + Progress(2, 20) +
         kWipe +
         "Listing as far as done contains 1 line.\n"
         "Note: this program can only be used in 128K mode\n",
     "ERROR in line 20, statement 1 - Expected keyword but got \"x\"\n",
     {"prog.bas", "prog.tap"}},
    {"quiet", "10 STOP\n10 STOP\n20 x=1\n", {"-q", "prog.bas"}, 1,
     "WARNING - Duplicate use of line number 10\n",
     "ERROR in line 20, statement 1 - Expected keyword but got \"x\"\n",
     {"prog.bas", "prog.tap"}},
};

TEST(EndToEndCommandLine, Runs) {
  for (const RunCase& c : kRunCases) {
    SCOPED_TRACE(c.what);
    RunOutcome r = RunTambrix(c.listing, c.args);
    EXPECT_EQ(c.exitStatus, r.exitStatus);
    // The two streams are compared whole and apart, so a message that moves from one to the other
    // fails even if its text is right.
    EXPECT_EQ(c.out, r.out);
    EXPECT_EQ(c.err, r.err);
    EXPECT_EQ(c.files, Names(r));
  }
}

struct NameCase {
  std::string source;  // the listing's file name
  std::vector<std::string> args;
  std::string output;  // the file the run creates
};

const NameCase kNameCases[] = {
    {"game.bas", {"game.bas"}, "game.tap"},
    {"game", {"game"}, "game.tap"},
    {"game.Tap", {"game.Tap"}, "game.tap"},
    {"a.b.c", {"a.b.c"}, "a.b.tap"},
    {".bas", {".bas"}, ".bas.tap"},
    {"x", {"x"}, "x.tap"},
    {"old.dir\\game", {"old.dir\\game"}, "old.tap"},
    {"prog.bas", {"prog.bas", "game.TAP"}, "game.TAP"},
    {"prog.bas", {"prog.bas", "game.tap"}, "game.tap"},
    {"prog.bas", {"prog.bas", "out.bin"}, "out.tap"},
    {"prog.bas", {"prog.bas", "out"}, "out.tap"},
    {std::string(250, 'n') + ".bas", {std::string(250, 'n') + ".bas"},
     std::string(250, 'n') + ".tap"},
};

TEST(EndToEndCommandLine, OutputNames) {
  for (const NameCase& c : kNameCases) {
    SCOPED_TRACE(c.source + " -> " + c.output);
    RunOutcome r = RunTambrix(kStop, c.args, c.source);
    EXPECT_EQ(0, r.exitStatus);
    EXPECT_EQ("", r.err);
    EXPECT_NE(std::string::npos,
              r.out.find("Creating output file " + c.output + "\n"));
    // Exactly these two files and no others. The game.Tap row needs a file system that tells
    // capitals from small letters, since source and output differ in nothing else.
    EXPECT_EQ((std::set<std::string>{c.source, c.output}), Names(r));
    // 31 bytes is the whole tape for 10 STOP: 21 for the header block with its length bytes, and
    // 10 for the data block, which are 2 length bytes, a flag, 6 bytes of program line and a
    // checksum.
    EXPECT_EQ(31u, r.Tap(c.output).size());
  }
}

// A folder of our own, for links the run helper cannot make.
struct TempDir {
  std::string path;
  TempDir() {
    // mkdtemp writes the final name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/tbxcl-XXXXXX";
    path = mkdtemp(pattern);
  }
  // The object owns its folder, so do not copy it: the first copy to go would delete the folder
  // under the other. rm removes links themselves and not their targets, which matters for the link
  // to /dev/full below.
  ~TempDir() { std::system(("rm -rf '" + path + "'").c_str()); }
  std::string Write(const std::string& name, const std::string& text) const {
    // The temporary stream is destroyed at the end of this statement, so the file is flushed and
    // closed before its path is handed to a run.
    std::ofstream(path + "/" + name, std::ios::binary) << text;
    return path + "/" + name;
  }
  // A file that cannot be opened reads as an empty string, so the comparisons with the expected
  // contents or size fail without a separate check.
  std::string Read(const std::string& name) const {
    std::ifstream in(path + "/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

// The output must never be created over the source.
TEST(EndToEndCommandLine, OutputThatIsTheSource) {
  // A source that already ends in .TAP or .tap keeps its name as the output name, so one argument
  // is enough to make the two collide.
  RunOutcome byName = RunTambrix(kStop, {"prog.TAP"}, "prog.TAP");
  EXPECT_EQ(1, byName.exitStatus);
  EXPECT_EQ(kBanner + "Creating output file prog.TAP\n", byName.out);
  EXPECT_EQ("ERROR - Output file prog.TAP is the source file\n", byName.err);
  // The refusal has to come before the output is opened for writing, since that would empty the
  // listing.
  EXPECT_EQ(kStop, byName.Tap("prog.TAP"));

  // With -e this refusal goes to stdout, unlike the message for a missing source, which stays on
  // stderr.
  RunOutcome toStdout = RunTambrix(kStop, {"-q", "-e", "prog.tap"}, "prog.tap");
  EXPECT_EQ(1, toStdout.exitStatus);
  EXPECT_EQ("ERROR - Output file prog.tap is the source file\n", toStdout.out);
  EXPECT_EQ(kStop, toStdout.Tap("prog.tap"));

  TempDir dir;
  std::string source = dir.Write("game.bas", kStop);
  // Both links are different names for the same file, so comparing the names cannot find the
  // collision. If a link could not be made, the run would simply create a new file, so the test
  // stops here instead.
  ASSERT_EQ(0, link(source.c_str(), (dir.path + "/hard.tap").c_str()));
  ASSERT_EQ(0, symlink(source.c_str(), (dir.path + "/soft.tap").c_str()));
  for (const char* output : {"hard.tap", "soft.tap"}) {
    SCOPED_TRACE(output);
    std::string outputPath = dir.path + "/" + output;
    // The empty listing only fills the helper's own prog.bas; the source and output used are the
    // absolute paths into the other folder.
    RunOutcome r = RunTambrix("", {"-q", source, outputPath});
    EXPECT_EQ(1, r.exitStatus);
    EXPECT_EQ("ERROR - Output file " + outputPath + " is the source file\n", r.err);
    EXPECT_EQ(kStop, dir.Read("game.bas"));
  }
}

// A full disk shows only when the buffered output is flushed.
TEST(EndToEndCommandLine, OutputToFullDevice) {
  TempDir dir;
  std::string source = dir.Write("prog.bas", kStop);
  // /dev/full can be opened, but writing to it fails as on a full disk. The link has the name that
  // the run derives from prog.bas, so the first set of arguments reaches it without naming it.
  ASSERT_EQ(0, symlink("/dev/full", (dir.path + "/prog.tap").c_str()));
  for (std::vector<std::string> args :
       {std::vector<std::string>{"-q", source},
        std::vector<std::string>{source, dir.path + "/prog.tap"}}) {
    RunOutcome r = RunTambrix("", args);
    EXPECT_EQ(1, r.exitStatus);
    EXPECT_EQ("ERROR - Write error: No space left on device\n", r.err);
    // The second set of arguments runs without -q, so there the missing "Done" shows that success
    // is not announced before the output has been flushed.
    EXPECT_EQ(std::string::npos, r.out.find("Done"));
  }
}

// Names of any length, in full.
TEST(EndToEndCommandLine, LongPath) {
  TempDir dir;
  std::string deep = dir.path;
  // Each "/." stays in the same folder, so the path grows by 400 characters and still leads to the
  // file written through the short path.
  for (int i = 0; i < 200; ++i) deep += "/.";
  dir.Write("prog.bas", kStop);
  RunOutcome r = RunTambrix("", {deep + "/prog.bas"});
  EXPECT_EQ(0, r.exitStatus);
  EXPECT_NE(std::string::npos,
            r.out.find("Creating output file " + deep + "/prog.tap\n"));
  EXPECT_EQ(31u, dir.Read("prog.tap").size());
}

}  // namespace
