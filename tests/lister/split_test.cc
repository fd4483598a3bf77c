// tambrix-list --split: each program of a tape into a listing file of its
// own, named after the tape (or FileOut) and the program, each converting
// back to that program with the command printed for it.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "lister/lister_support.h"
#include "support/run_binary.h"

namespace {

struct Program {
  std::string listing;
  std::string tap;  // that program alone
};

// Four programs: named with an autostart line; named with blanks and a
// sign, refused by the checker; unnamed; named with bytes no file name
// should hold (made by hand, as another tool might).
std::vector<Program> Programs() {
  auto made = [](const std::string& listing, std::vector<std::string> switches) {
    switches.insert(switches.end(), {"-q", "prog.bas"});
    return Program{listing, RunTambrix(listing, switches).Tap()};
  };
  return {
      made("10 PRINT \"one\"\n20 GO TO 10\n", {"-a10", "-sGAME"}),
      made("10 LET =5\n", {"-n", "-smy prog!"}),
      made("10 STOP\n", {}),
      {"10 STOP\n", ProgramTap(Record(10, "\xE2\r"), "A\x7F" "B/C.d   ")},
  };
}

const char* const kNames[] = {"-1-GAME", "-2-my_prog_", "-3", "-4-A_B_C_d"};

std::string ProgramLines(const std::string& folder, const std::string& stem,
                         const std::string& extension) {
  std::string at = folder + stem;
  return "Program \"GAME      \": tambrix -a10 -sGAME " + at + kNames[0] + extension + "\n" +
         "Program \"my prog!  \": tambrix -n -s'my prog!' " + at + kNames[1] + extension + "\n" +
         "WARNING - Line 10 fails the syntax check (ERROR in line 10, statement 1 - Expected "
         "variable, but got \"=\"); listed for tambrix -n\n" +
         "Program \"          \": tambrix " + at + kNames[2] + extension + "\n" +
         "Program \"A{7F}B/C.d   \": tambrix -s$'A\\x7FB/C.d' " + at + kNames[3] + extension +
         "\n";
}

struct SplitCase {
  const char* what;
  std::vector<std::string> args;
  bool imageOnStdin;
  std::string folder, stem, extension;  // of the files written
};

const SplitCase kCases[] = {
    {"in the current folder, named after the tape", {"--split", "prog.tap"}, false, "", "prog",
     ".bas"},
    {"named after FileOut, with its extension", {"prog.tap", "--split", "list.txt"}, false, "",
     "list", ".txt"},
    {"FileOut without an extension", {"--split", "prog.tap", "games"}, false, "", "games",
     ".bas"},
    {"into the folder FileOut names", {"--split", "prog.tap", "."}, false, "./", "prog", ".bas"},
    {"from standard input", {"--split", "-"}, true, "", "tape", ".bas"},
    // The printed command must not take the file for a switch.
    {"a FileOut that begins with '-'", {"--split", "--", "prog.tap", "-x.txt"}, false, "./",
     "-x", ".txt"},
    {"from standard input, quiet", {"-q", "--split", "-"}, true, "", "tape", ".bas"},
};

// The file name tambrix derives for the TAP, as RunTambrix lists it.
std::string TapFor(const std::string& listingFile) {
  std::string name = listingFile.substr(listingFile.rfind('/') + 1);
  return name.substr(0, name.rfind('.')) + ".tap";
}

TEST(TambrixListSplit, EachProgramIntoItsOwnFile) {
  std::vector<Program> programs = Programs();
  std::string tape;
  for (const Program& p : programs) tape += p.tap;
  for (const SplitCase& c : kCases) {
    SCOPED_TRACE(c.what);
    ListOutcome r = RunLister(tape, c.args, c.imageOnStdin);
    EXPECT_EQ(0, r.exitStatus);
    EXPECT_EQ("", r.out);
    std::string lines = ProgramLines(c.folder, c.stem, c.extension);
    if (c.args[0] == "-q") {
      EXPECT_EQ(std::string::npos, r.err.find("Program")) << r.err;
    } else {
      EXPECT_EQ(lines, r.err);
    }
    std::map<std::string, std::string> expected;
    for (size_t i = 0; i < programs.size(); ++i) {
      expected[c.stem + kNames[i] + c.extension] = programs[i].listing;
    }
    EXPECT_EQ(expected, r.files);

    // Each file converts back to its program, with the command printed.
    std::vector<std::vector<std::string>> commands = AllPrintedSwitches(lines);
    ASSERT_EQ(programs.size(), commands.size());
    for (size_t i = 0; i < programs.size(); ++i) {
      std::vector<std::string> words = commands[i];
      std::string file = words.back();
      words.insert(words.end() - 1, "-q");
      RunOutcome rebuilt = RunTambrix(programs[i].listing, words, file);
      EXPECT_EQ(0, rebuilt.exitStatus) << file << ": " << rebuilt.err;
      EXPECT_EQ(programs[i].tap, rebuilt.Tap(TapFor(file))) << file;
    }
  }
}

TEST(TambrixListSplit, OutputFiles) {
  std::string tape = ProgramTap(Record(10, "\xE2\r"), "GAME      ");
  std::string stop = "10 STOP\n";
  struct Case {
    const char* what;
    std::string image;
    std::vector<std::string> args;
    std::map<std::string, std::string> before, after;  // besides prog.tap
    int exitStatus;
    std::string err;
  } cases[] = {
      {"an existing listing is overwritten", tape, {"--split", "prog.tap"},
       {{"prog-1-GAME.bas", "old"}}, {{"prog-1-GAME.bas", stop}}, 0,
       "Program \"GAME      \": tambrix -sGAME prog-1-GAME.bas\n"},
      // Each program's line is printed once its file is written.
      {"never the source", tape, {"--split", "x-1-GAME.tap", "x.tap"}, {{"x-1-GAME.tap", tape}},
       {{"x-1-GAME.tap", tape}}, 1, "ERROR - Output file x-1-GAME.tap is the source file\n"},
      {"not to standard output", tape, {"--split", "prog.tap", "-"}, {}, {}, 1,
       "ERROR - --split writes files, not standard output\n"},
      {"a folder that is not there is made", tape, {"--split", "prog.tap", "none/"}, {},
       {{"none/", ""}, {"none/prog-1-GAME.bas", stop}}, 0,
       "Program \"GAME      \": tambrix -sGAME none/prog-1-GAME.bas\n"},
      {"one folder, not two", tape, {"--split", "prog.tap", "none/deeper/"}, {}, {}, 1,
       "ERROR - Cannot create folder none/deeper: No such file or directory\n"},
      {"no program, no file", TapBlockOf(0xFF, "data"), {"--split", "prog.tap"}, {}, {}, 1,
       "ERROR - prog.tap holds no program\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ListOutcome r = RunLister(c.image, c.args, false, c.before);
    EXPECT_EQ(c.exitStatus, r.exitStatus);
    EXPECT_EQ(c.err, r.err);
    EXPECT_EQ(c.after, r.files);
  }
}

// Inexact programs are still written, with the exit status that says so.
TEST(TambrixListSplit, ExitStatusOfTheWhole) {
  std::string hidden99 = "\xF5" "1\x0E" + std::string("\0\0\x63\0\0", 5) + "\r";
  std::string tape = ProgramTap(Record(10, "\xE2\r"), "GOOD      ") +
                     ProgramTap(Record(10, hidden99), "BAD       ");
  ListOutcome r = RunLister(tape, {"--split", "-w", "prog.tap"});
  EXPECT_EQ(3, r.exitStatus);
  std::map<std::string, std::string> expected{{"prog-1-GOOD.bas", "10 STOP\n"},
                                              {"prog-2-BAD.bas", "10 PRINT 1\n"}};
  EXPECT_EQ(expected, r.files);
}

}  // namespace
