// tambrix-list --diagnostics=gnu: each warning, error and program line one
// "FILE: KIND: TEXT" line on standard error, FILE the TAP as given. A TAP
// has no text lines, so no line or column follows the name.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "lister/lister_support.h"
#include "support/run_binary.h"

namespace {

using namespace std::string_literals;

// Joined puts this in front of a case's own switches, so GnuCase::args leaves it out.
const std::string kGnu = "--diagnostics=gnu";
// The quoted name in the expected notes is ten characters wide. The autostart is ProgramTap's
// third argument, so a case that sets one must give a name too, even a blank one.
const std::string kBlankName(10, ' ');
const std::string kStop = Record(10, "\xE2\r");  // 10 STOP
const std::string kUsage =
    "Usage: tambrix-list [-q] [-w] FileIn [FileOut]\n"
    "       -q = quiet: no line naming each program and its tambrix switches\n"
    "       -w = suppress generation of warnings\n";
// The whole note line for the blank name, newline included. Cases put their warnings before or
// after it, and the order counts because standard error is compared as one string.
const std::string kProgramNote = "prog.tap: note: Program \"          \": tambrix\n";

// first is taken by value, so the caller's list stays as it was. The words of then follow it,
// which keeps an added option ahead of the file names.
std::vector<std::string> Joined(std::vector<std::string> first,
                                const std::vector<std::string>& then) {
  first.insert(first.end(), then.begin(), then.end());
  return first;
}

// One run of the lister: the bytes it gets, its switches, and the exact status and text of both
// streams. imageOnStdin comes last with a default, so just the cases that read "-" have to name
// it.
struct GnuCase {
  const char* what;
  std::string image;
  std::vector<std::string> args;  // after --diagnostics=gnu
  int exitStatus;
  std::string out, err;
  bool imageOnStdin = false;
};

std::vector<GnuCase> Cases() {
  std::string stopTap = ProgramTap(kStop);
  std::string noProgram = TapBlockOf(0xFF, "data");
  std::string hidden99 = ProgramTap(Record(10, "\xF5" "1\x0E\0\0\x63\0\0\r"s));
  std::string unchecked = ProgramTap(Record(10, "\xF1" "a\r"));  // 10 LET a
  return {
      {"a program", stopTap, {"prog.tap"}, 0, "10 STOP\n", kProgramNote},
      {"its name and autostart", ProgramTap(kStop, "GAME      ", 10), {"prog.tap"}, 0,
       "10 STOP\n", "prog.tap: note: Program \"GAME      \": tambrix -a10 -sGAME\n"},
      {"-q", stopTap, {"-q", "prog.tap"}, 0, "10 STOP\n", ""},
      {"a header warning", ProgramTap(kStop, kBlankName, 10000), {"prog.tap"}, 3, "10 STOP\n",
       kProgramNote +
           "prog.tap: warning: Program \"          \": tambrix cannot set its autostart line "
           "10000 (0 to 9999 only)\n"},
      {"a line that cannot be listed exactly", hidden99, {"prog.tap"}, 3, "10 PRINT 1\n",
       kProgramNote +
           "prog.tap: warning: Line 10 cannot be listed exactly: the number 1 has the hidden "
           "value 99, not 1\n"},
      {"a line the syntax check refuses", unchecked, {"prog.tap"}, 0, "10 LET a\n",
       "prog.tap: note: Program \"          \": tambrix -n\n"
       "prog.tap: warning: Line 10 fails the syntax check (ERROR in line 10, statement 1 - "
       "Unexpected end of line); listed for tambrix -n\n"},
      {"blocks skipped", noProgram + stopTap + "x", {"prog.tap"}, 0, "10 STOP\n",
       "prog.tap: warning: Block 1 is not a program (a data block without a header), skipped\n" +
           kProgramNote + "prog.tap: warning: 1 stray byte after the last block, skipped\n"},
      {"-w", noProgram + stopTap, {"-w", "prog.tap"}, 0, "10 STOP\n", kProgramNote},
      {"standard input", stopTap, {"-"}, 0, "10 STOP\n",
       "<stdin>: note: Program \"          \": tambrix\n", true},
      {"an empty standard input", "", {"-"}, 1, "",
       "<stdin>: error: standard input is not a TAP file\n", true},
      {"no TAP", "10 PRINT 1\n", {"prog.tap"}, 1, "", "prog.tap: error: prog.tap is not a TAP file\n"},
      {"no program", noProgram, {"prog.tap"}, 1, "", "prog.tap: error: prog.tap holds no program\n"},
      {"no such file", stopTap, {"none.tap"}, 1, "",
       "none.tap: error: Cannot open source file: No such file or directory\n"},
      {"a folder", stopTap, {"."}, 1, "", ".: error: Cannot open source file: Is a directory\n"},
      {"the output over the source", stopTap, {"prog.tap", "prog.tap"}, 1, "",
       "prog.tap: error: Output file prog.tap is the source file\n"},
      {"an output folder that is not there", stopTap, {"prog.tap", "none/out.bas"}, 1, "",
       kProgramNote + "none/out.bas: error: Cannot create output file: No such file or directory\n"},
      {"--split into a folder that cannot be made", ProgramTap(kStop, "GAME      "),
       {"--split", "prog.tap", "none/deeper/"}, 1, "",
       "none/deeper: error: Cannot create folder none/deeper: No such file or directory\n"},
      // The command line: the program's name, and the usage on stderr too.
      {"--split to standard output", stopTap, {"--split", "prog.tap", "-"}, 1, "",
       "tambrix-list: error: --split writes files, not standard output\n"},
      {"an unknown switch", stopTap, {"-x", "prog.tap"}, 1, "",
       "tambrix-list: error: Unknown switch 'x'\n" + kUsage},
      {"an unknown long option", stopTap, {"--colour", "prog.tap"}, 1, "",
       "tambrix-list: error: Unknown option \"--colour\"\n" + kUsage},
      {"no file name", stopTap, {}, 1, "", kUsage},
  };
}

TEST(TambrixListGnu, Messages) {
  for (const GnuCase& c : Cases()) {
    SCOPED_TRACE(c.what);
    ListOutcome gnu = RunLister(c.image, Joined({kGnu}, c.args), c.imageOnStdin);
    EXPECT_EQ(c.exitStatus, gnu.exitStatus);
    EXPECT_EQ(c.out, gnu.out);
    EXPECT_EQ(c.err, gnu.err);
    // The same exit status and files as the plain form; without the option
    // or with --diagnostics=plain, the plain form.
    ListOutcome absent = RunLister(c.image, c.args, c.imageOnStdin);
    ListOutcome plain = RunLister(c.image, Joined({"--diagnostics=plain"}, c.args), c.imageOnStdin);
    // Standard output is not compared here, because the two forms differ in it: a refused option
    // prints the usage there in the plain form but on standard error in the gnu form.
    EXPECT_EQ(absent.exitStatus, gnu.exitStatus);
    EXPECT_EQ(absent.files, gnu.files);
    // Naming the default must change nothing, so here both streams are compared as well.
    EXPECT_EQ(absent.exitStatus, plain.exitStatus);
    EXPECT_EQ(absent.out, plain.out);
    EXPECT_EQ(absent.err, plain.err);
    EXPECT_EQ(absent.files, plain.files);
  }
}

// A listing that cannot be written to standard output names it.
TEST(TambrixListGnu, FullStandardOutput) {
  // mkdtemp writes the folder's name over the X's, so this has to be an array that can be changed,
  // not a pointer to a literal.
  char tmpl[] = "/tmp/tbxlistgnu-XXXXXX";
  std::string dir = mkdtemp(tmpl);
  // The temporary stream closes at the end of this statement, so the TAP is complete on disk
  // before the lister starts.
  std::ofstream(dir + "/prog.tap", std::ios::binary) << ProgramTap(kStop);
  std::string out, err;
  // A shell is needed for the redirection to /dev/full, where each write fails for lack of space.
  // The word after the script becomes $0, which spares quoting the binary's path inside it, and
  // exec makes the status the lister's own. With -q no note comes before the error.
  int status = RunInFolder(dir, "/bin/sh",
                           {"-c", "exec \"$0\" --diagnostics=gnu -q prog.tap >/dev/full",
                            TAMBRIX_LIST_BINARY},
                           out, err);
  EXPECT_EQ(1, status);
  EXPECT_EQ("<stdout>: error: Write error: No space left on device\n", err);
  std::filesystem::remove_all(dir);
}

// A value other than gnu or plain is refused, in the plain form.
TEST(TambrixListGnu, UnknownForm) {
  ListOutcome r = RunLister(ProgramTap(kStop), {"--diagnostics=clang", "prog.tap"});
  EXPECT_EQ(1, r.exitStatus);
  EXPECT_EQ(kUsage, r.out);
  EXPECT_EQ("Invalid option \"--diagnostics=clang\"\nthe value is one of gnu|plain\n", r.err);
}

}  // namespace
