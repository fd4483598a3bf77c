/*
 * Checks how the text at a cursor becomes a keyword token, and how some keywords tie the program
 * to one machine. The first table calls MatchKeyword with a new RunState and looks at result,
 * token and the text left over. The second presets requirements.machineMode, the state that lasts
 * from one call to the next, and the third runs the binary to see that state end in a note or a
 * conflict between lines.
 */
#include "tokeniser/keyword.h"

#include <gtest/gtest.h>

#include <string>

#include "base/run_state.h"
#include "support/run_binary.h"

namespace {

// A result of 1 is a match, 0 means no keyword and an unmoved cursor, and -1 is a keyword that may
// not stand here. Even with -1 the token is set and the cursor has moved past it, so the caller
// can name it in its error.
struct KeywordCase {
  const char* text;  // WorkLine from the cursor on
  bool statementStart, caseIndependent;
  int result, token;  // token checked only when result != 0
  const char* rest;   // left at the cursor afterwards
};

// Blanks behind a match are skipped, as in ":  PRINT", but not behind a failed one. A name that
// ends in a letter must not be followed by another letter: TO1 gives TO, while "total" gives
// nothing even when case is ignored. INKEY$x passes because its name ends in $.
constexpr KeywordCase kKeywordCases[] = {
    {"PRINT 1", true, false, 1, 245, "1"},
    {"PRINT 1", false, false, -1, 245, "1"},
    {"PRINT\"a\"", true, false, 1, 245, "\"a\""},
    {":  PRINT", true, false, 1, ':', "PRINT"},
    {":  PRINT", false, false, 1, ':', "PRINT"},
    {"RND", true, false, 1, 165, ""},
    {"INK 2", false, false, 1, 217, "2"},  // colour keywords go anywhere
    {"THEN PRINT", false, false, 1, 203, "PRINT"},
    // Longest name wins.
    {"INKEY$", false, false, 1, 166, ""},
    {"INK$", false, false, 1, 217, "$"},
    {"IN 254", false, false, 1, 191, "254"},
    {"INPUT a", true, false, 1, 238, "a"},
    {"ATTR (1,2)", false, false, 1, 171, "(1,2)"},
    {"AT 1,2", false, false, 1, 172, "1,2"},
    {"VAL$ a$", false, false, 1, 174, "a$"},
    {"GO SUB 10", true, false, 1, 237, "10"},
    {"<=1", false, false, 1, 199, "1"},
    {"<>1", false, false, 1, 201, "1"},
    {"< =1", false, false, 0, 0, "< =1"},
    // Names with a blank need exactly that blank.
    {"GOTO 10", true, false, 0, 0, "GOTO 10"},
    {"GO TO10", true, false, 1, 236, "10"},
    {"GO  TO 10", true, false, 0, 0, "GO  TO 10"},
    {"OPEN #4", true, false, 1, 211, "4"},
    {"CLOSE #", true, false, 1, 212, ""},
    {"GO T", true, false, 0, 0, "GO T"},  // no match past the end
    // Letter guard: only the chosen, longest match is tested.
    {"PRINTA", true, false, 0, 0, "PRINTA"},
    {"LETa=1", true, false, 0, 0, "LETa=1"},
    {"INKx", false, false, 0, 0, "INKx"},  // IN is not tried instead
    {"TO1", false, false, 1, 204, "1"},
    {"INKEY$x", false, false, 1, 166, "x"},
    {"STOP:", true, false, 1, 226, ":"},
    // Case.
    {"print", true, false, 0, 0, "print"},
    {"print 1", true, true, 1, 245, "1"},
    {"Go To 5", true, true, 1, 236, "5"},
    {"total", false, true, 0, 0, "total"},
    {"atn=1", false, true, 1, 183, "=1"},
    {"inkey$", false, true, 1, 166, ""},
    {"x", false, false, 0, 0, "x"},
    {"1", false, false, 0, 0, "1"},
};

TEST(MatchKeyword, Table) {
  for (const KeywordCase& c : kKeywordCases) {
    SCOPED_TRACE(c.text);
    // Needed for each row, since a mode set by one text would carry over to the next.
    RunState run;
    run.settings.caseIndependent = c.caseIndependent;
    const char* cursor = c.text;
    uint8_t token = 0;
    EXPECT_EQ(c.result, MatchKeyword(run, 10, c.statementStart, cursor, token));
    if (c.result != 0) {
      EXPECT_EQ(c.token, token);
    }
    EXPECT_STREQ(c.rest, cursor);
    // -1 means no machine chosen yet; no keyword in this table may change that.
    EXPECT_EQ(-1, run.requirements.machineMode);
  }
}

// In the mode fields 0 stands for 128K and 1 for 48K. The result -2 is a conflict between the two,
// which prints its error and leaves the mode as it was.
struct ModeCase {
  const char* text;
  bool statementStart;
  int modeBefore, result, modeAfter;
  const char* err;
};

const char* const k128KError =
    "ERROR - Line 10 contains a 128K keyword, but the program\n"
    "also uses UDGs 'T' and/or 'U'\n";

// SPECTRUM and PLAY mark the program 128K, before the kind rule.
constexpr ModeCase kModeCases[] = {
    {"SPECTRUM", true, -1, 1, 0, ""},
    {"SPECTRUM", true, 0, 1, 0, ""},
    {"PLAY \"a\"", true, 0, 1, 0, ""},
    {"PLAY \"a\"", false, -1, -1, 0, ""},
    {"SPECTRUM", true, 1, -2, 1, k128KError},
    {"PLAY \"a\"", false, 1, -2, 1, k128KError},
    {"PRINT", true, 1, 1, 1, ""},
};

TEST(MatchKeyword, MachineMode) {
  for (const ModeCase& c : kModeCases) {
    SCOPED_TRACE(testing::Message() << c.text << " mode " << c.modeBefore);
    RunState run;
    run.requirements.machineMode = c.modeBefore;
    const char* cursor = c.text;
    uint8_t token = 0;
    testing::internal::CaptureStderr();
    // The machine is checked before the position: PLAY inside a statement gives -2 when the
    // program is already 48K, but -1 when no mode is set, and then the mode still becomes 0.
    EXPECT_EQ(c.result, MatchKeyword(run, 10, c.statementStart, cursor, token));
    EXPECT_EQ(c.err, testing::internal::GetCapturedStderr());
    EXPECT_EQ(c.modeAfter, run.requirements.machineMode);
  }
}

struct ModeRun {
  const char* listing;
  int exitStatus;
  const char* summary;  // stdout after the progress lines
  const char* err;
};

// The UDGs count in either case and in REM text as well. In a conflict the line at fault is not
// counted, and the note names the mode that was set first.
constexpr ModeRun kModeRuns[] = {
    {"10 PRINT \"{T}\"\n", 0,
     "Done! Listing contains 1 line.\n"
     "Note: this program can only be used in 48K mode\n",
     ""},
    {"10 SPECTRUM\n20 PLAY \"a\"\n", 0,
     "Done! Listing contains 2 lines.\n"
     "Note: this program can only be used in 128K mode\n",
     ""},
    {"10 PRINT \"{t}\"\n20 PLAY \"a\"\n", 1,
     "Listing as far as done contains 1 line.\n"
     "Note: this program can only be used in 48K mode\n",
     "ERROR - Line 20 contains a 128K keyword, but the program\n"
     "also uses UDGs 'T' and/or 'U'\n"},
    {"10 SPECTRUM\n20 PRINT \"{U}\"\n", 1,
     "Listing as far as done contains 1 line.\n"
     "Note: this program can only be used in 128K mode\n",
     "ERROR - Line 20 contains UDGs 'T' and/or 'U'\n"
     "but the program was already marked 128K\n"},
    {"10 REM {T}\n20 SPECTRUM\n", 1,
     "Listing as far as done contains 1 line.\n"
     "Note: this program can only be used in 48K mode\n",
     "ERROR - Line 20 contains a 128K keyword, but the program\n"
     "also uses UDGs 'T' and/or 'U'\n"},
    // PLAY inside a statement is refused, but has marked the program.
    {"10 PRINT PLAY\n", 1,
     "Listing as far as done contains 0 lines.\n"
     "Note: this program can only be used in 128K mode\n",
     "ERROR in line 10, statement 1 - Unexpected keyword \"PLAY\"\n"},
};

TEST(KeywordMachineModeEndToEnd, NotesAndConflicts) {
  for (const ModeRun& c : kModeRuns) {
    SCOPED_TRACE(c.listing);
    // No -q here, as the notes are looked for in the normal output.
    RunOutcome r = RunTambrix(c.listing, {"-n", "prog.bas"});
    EXPECT_EQ(c.exitStatus, r.exitStatus);
    EXPECT_EQ(c.err, r.err);
    const std::string wipe = "\r                                     \r";
    // The last wipe ends the progress display, so what follows is exactly the summary. If it were
    // not found, npos plus the length would wrap to a small offset and compare the wrong text,
    // hence the ASSERT.
    size_t at = r.out.rfind(wipe);
    ASSERT_NE(std::string::npos, at);
    EXPECT_EQ(c.summary, r.out.substr(at + wipe.size()));
  }
}

}  // namespace
