// Tapes whose lines tambrix's syntax check refuses (made with tambrix -n or
// by other tools): tambrix-list prints -n among the switches, warns of the
// first such line, and the printed command rebuilds the same tape.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lister/lister_support.h"
#include "lister/rebuild.h"
#include "support/run_binary.h"

namespace {

struct RefusedCase {
  const char* what;
  const char* listing;  // converted with tambrix -n
  std::vector<std::string> switches;  // for that first conversion, besides -n
  std::string programLine;  // the line naming the program, on stderr
  std::string warning;  // "" for none
};

const RefusedCase kCases[] = {
    {"a statement the checker refuses", "10 PRINT \"hi\"\n20 LET =5\n30 GO TO\n", {},
     "Program \"          \": tambrix -n\n",
     "WARNING - Line 20 fails the syntax check (ERROR in line 20, statement 1 - Expected "
     "variable, but got \"=\"); listed for tambrix -n\n"},
    {"the first refused line is named, with its statement",
     "10 PRINT 1\n20 LET a=1: LET =2\n30 GO TO\n", {"-a20", "-sBROKEN"},
     "Program \"BROKEN    \": tambrix -n -a20 -sBROKEN\n",
     "WARNING - Line 20 fails the syntax check (ERROR in line 20, statement 2 - Expected "
     "variable, but got \"=\"); listed for tambrix -n\n"},
    // Each line alone passes; the machine mode of one conflicts with another.
    {"UDG T, then a 128K keyword", "10 PRINT USR \"T\"\n20 PLAY \"a\"\n", {},
     "Program \"          \": tambrix -n\n",
     "WARNING - Line 20 fails the syntax check (ERROR - Line 20 contains a 128K keyword, but "
     "the program also uses UDGs 'T' and/or 'U'); listed for tambrix -n\n"},
    {"a 128K keyword, then UDG T", "10 PLAY \"a\"\n20 PRINT USR \"T\"\n", {},
     "Program \"          \": tambrix -n\n",
     "WARNING - Line 20 fails the syntax check (ERROR - Line 20 contains UDGs 'T' and/or 'U' "
     "but the program was already marked 128K); listed for tambrix -n\n"},
    {"UDG U, then the RAM disk", "10 PRINT USR \"U\"\n20 SAVE !\"x\"\n", {},
     "Program \"          \": tambrix -n\n",
     "WARNING - Line 20 fails the syntax check (ERROR - Line 20 contains 128K file I/O, but the "
     "program also uses UDGs 'T' and/or 'U'); listed for tambrix -n\n"},
    {"Interface 1, then Opus Discovery", "10 OPEN #4;\"n\";2\n20 PRINT 1\n30 FORMAT \"j\";1\n",
     {}, "Program \"          \": tambrix -n\n",
     "WARNING - Line 30 fails the syntax check (ERROR in line 30, statement 1 - The program "
     "uses commands that are specific for Interface 1 and Opus Discovery, but don't exist on "
     "both devices); listed for tambrix -n\n"},
    {"a program the checker takes needs no -n",
     "10 PRINT USR \"T\"\n20 OPEN #4;\"n\";2\n30 GO TO 10\n", {"-sFINE"},
     "Program \"FINE      \": tambrix -sFINE\n", ""},
};

std::vector<std::string> Without(std::vector<std::string> words, const std::string& word) {
  std::erase(words, word);
  return words;
}

TEST(TambrixListSyntaxCheck, RefusedLinesAreListedForMinusN) {
  for (const RefusedCase& c : kCases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> args = c.switches;
    args.insert(args.end(), {"-n", "-q", "prog.bas"});
    RunOutcome made = RunTambrix(c.listing, args);
    ASSERT_EQ(0, made.exitStatus) << made.err;

    ListOutcome listed = RunLister(made.Tap(), {"prog.tap", "out.bas"});
    EXPECT_EQ(0, listed.exitStatus);
    EXPECT_EQ(c.listing, listed.listing);
    EXPECT_EQ(c.programLine + c.warning, listed.err);

    std::vector<std::string> again = PrintedSwitches(listed.err);
    std::vector<std::string> rebuild = again;
    rebuild.insert(rebuild.end(), {"-q", "prog.bas"});
    RunOutcome rebuilt = RunTambrix(listed.listing, rebuild);
    EXPECT_EQ(0, rebuilt.exitStatus) << rebuilt.err;
    EXPECT_EQ(made.Tap(), rebuilt.Tap());
    // Without -n the rebuild stops at the line the warning names.
    std::vector<std::string> checked = Without(again, "-n");
    if (checked != again) {
      checked.insert(checked.end(), {"-q", "prog.bas"});
      EXPECT_EQ(1, RunTambrix(listed.listing, checked).exitStatus);
    }

    // -w drops the warning, not the switch; -q the program line only.
    ListOutcome noWarnings = RunLister(made.Tap(), {"-w", "prog.tap"});
    EXPECT_EQ(c.programLine, noWarnings.err);
    ListOutcome quiet = RunLister(made.Tap(), {"-q", "prog.tap"});
    EXPECT_EQ(c.warning, quiet.err);
  }
}

TEST(TambrixListSyntaxCheck, HandMadeTapes) {
  // 10 GO TO (with nothing to go to), 20 STOP: as another tool might save it.
  std::string tap = ProgramTap(Record(10, "\xEC\r") + Record(20, "\xE2\r"), "OTHER     ", 10);
  ListOutcome listed = RunLister(tap, {"prog.tap"});
  EXPECT_EQ(0, listed.exitStatus);
  EXPECT_EQ("10 GO TO\n20 STOP\n", listed.out);
  EXPECT_EQ(
      "Program \"OTHER     \": tambrix -n -a10 -sOTHER\n"
      "WARNING - Line 10 fails the syntax check (ERROR in line 10, statement 1 - Unexpected "
      "end of line); listed for tambrix -n\n",
      listed.err);
  std::vector<std::string> again = PrintedSwitches(listed.err);
  again.insert(again.end(), {"-q", "prog.bas"});
  RunOutcome rebuilt = RunTambrix(listed.out, again);
  EXPECT_EQ(0, rebuilt.exitStatus) << rebuilt.err;
  EXPECT_EQ(tap, rebuilt.Tap());
}

// In process: the checker's messages go nowhere but into the verdict, and
// machine mode carries from line to line within one program only.
TEST(CheckProgramSyntax, PrintsNothing) {
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  SyntaxVerdict verdict =
      CheckProgramSyntax({"10 PRINT USR \"T\"", "20 OPEN #4;\"n\";2", "30 PLAY \"a\""});
  EXPECT_EQ("", testing::internal::GetCapturedStdout());
  EXPECT_EQ("", testing::internal::GetCapturedStderr());
  EXPECT_FALSE(verdict.ok);
  EXPECT_EQ(30, verdict.lineNumber);
  EXPECT_EQ(
      "ERROR - Line 30 contains a 128K keyword, but the program also uses UDGs 'T' and/or 'U'",
      verdict.message);
  EXPECT_TRUE(CheckProgramSyntax({"10 PRINT USR \"T\"", "20 OPEN #4;\"n\";2"}).ok);
}

}  // namespace
