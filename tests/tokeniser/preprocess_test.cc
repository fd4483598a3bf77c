/*
 * Feeds raw lines to PreprocessLine and checks what it hands back: the result, the tidied text,
 * the cursor into it, the remembered line number and both output streams. Table rows each get a
 * fresh RunState seeded with a previous line number, so their order does not matter. A result of 0
 * or more is the line number; -1 comes with an error and -2 with an empty line. The last test
 * keeps one RunState over three calls instead, so there the order counts.
 */
#include "tokeniser/preprocess.h"

#include <gtest/gtest.h>

#include <string>

#include "base/run_state.h"

namespace {

struct PreprocessCase {
  const char* raw;
  int previous;        // previousLineNumber before the call
  int result;
  // Runs of blanks shrink to one and a tab becomes byte 06, but strings and REM text keep their
  // blanks. REM counts as such behind a blank or colon and before a blank, so "10REM  a" still
  // shrinks to "10REM a".
  const char* work;    // WorkLine afterwards (converted lines only)
  // The cursor passes the line number and the blank behind it but not a tab, so "10\tPRINT" leaves
  // byte 06 in front.
  const char* rest;    // at the cursor (converted lines only)
  // Once a line number was read the message names the BASIC line, otherwise the text line passed
  // in, here 5.
  const char* err;     // on the error stream
  const char* out;     // warnings
};

// Source line 5 in every row.
constexpr PreprocessCase kPreprocessCases[] = {
    // Blanks, tabs and REM text.
    {"10 PRINT   A\n", -1, 10, "10 PRINT A", "PRINT A", "", ""},
    {"   10   PRINT \"a   b\"  ;1\r\n", -1, 10, " 10 PRINT \"a   b\" ;1",
     "PRINT \"a   b\" ;1", "", ""},
    {"10\tPRINT \"\t\"\n", -1, 10, "10\x06PRINT \"\x06\"", "\x06PRINT \"\x06\"", "",
     ""},
    {"10 REM  a  \"b\n", -1, 10, "10 REM  a  \"b", "REM  a  \"b", "", ""},
    {"10 PRINT 1:rem  x \"\n", -1, 10, "10 PRINT 1:rem  x \"", "PRINT 1:rem  x \"",
     "", ""},
    {"10 PRINT 1: ReM  x\n", -1, 10, "10 PRINT 1: ReM  x", "PRINT 1: ReM  x", "",
     ""},
    {"10REM  a\n", -1, 10, "10REM a", "REM a", "", ""},      // no blank before
    {"10 REM\tx  y\n", -1, 10, "10 REM\x06x y", "REM\x06x y", "", ""},
    {"10 PRINT \" A REM B \"\n", -1, 10, "10 PRINT \" A REM B \"",
     "PRINT \" A REM B \"", "", ""},
    // Line numbers.
    {"10PRINT\n", -1, 10, "10PRINT", "PRINT", "", ""},
    {"10 20 PRINT\n", -1, 10, "10 20 PRINT", "20 PRINT", "", ""},
    {"0 STOP", -1, 0, "0 STOP", "STOP", "", ""},
    {"99999999999999 STOP\n", -1, 2147483647, "99999999999999 STOP", "STOP", "",
     ""},
    {"10 STOP\n", 10, 10, "10 STOP", "STOP", "",
     "WARNING - Duplicate use of line number 10\n"},
    {"10 STOP\rjunk\x01\n", -1, 10, "10 STOP", "STOP", "", ""},
    {"10 STOP\n", 20, -1, nullptr, nullptr,
     "ERROR - Line number 10 is smaller than previous line number 20\n", ""},
    {"10\n", -1, -1, nullptr, nullptr, "ERROR - Line 10 contains no statements!\n",
     ""},
    {"10   \n", 5, -1, nullptr, nullptr,
     "ERROR - Line 10 contains no statements!\n", ""},
    {"10\n", 10, -1, nullptr, nullptr, "ERROR - Line 10 contains no statements!\n",
     "WARNING - Duplicate use of line number 10\n"},
    {"x=1\n", -1, -1, nullptr, nullptr,
     "ERROR - Missing line number in ASCII line 5\n", ""},
    {"\t\n", -1, -1, nullptr, nullptr,
     "ERROR - Missing line number in ASCII line 5\n", ""},
    // Empty lines.
    {"\n", 7, -2, nullptr, nullptr, "", "WARNING - Skipping empty ASCII line 5\n"},
    {"    \n", 7, -2, nullptr, nullptr, "",
     "WARNING - Skipping empty ASCII line 5\n"},
    {"\r\n", 7, -2, nullptr, nullptr, "", "WARNING - Skipping empty ASCII line 5\n"},
    {"", 7, -2, nullptr, nullptr, "", "WARNING - Skipping empty ASCII line 5\n"},
    // Bad characters and open strings.
    {"10 PRINT \"\xE9\"\n", -1, -1, nullptr, nullptr,
     "ERROR - BASIC line 10 contains a bad character (code E9h)\n", ""},
    {"\xE9 10 STOP\n", -1, -1, nullptr, nullptr,
     "ERROR - ASCII line 5 contains a bad character (code E9h)\n", ""},
    {"10 PRINT \"a\x01\n", -1, -1, nullptr, nullptr,
     "ERROR - BASIC line 10 contains a bad character (code 01h)\n", ""},
    {"10 REM \x7F\n", -1, -1, nullptr, nullptr,
     "ERROR - BASIC line 10 contains a bad character (code 7Fh)\n", ""},
    {"30 PRINT \"abc\n", -1, -1, nullptr, nullptr,
     "ERROR - BASIC line 30 misses terminating quote\n", ""},
    {"PRINT \"abc\n", -1, -1, nullptr, nullptr,
     "ERROR - ASCII line 5 misses terminating quote\n", ""},
};

TEST(PreprocessLine, Table) {
  for (const PreprocessCase& c : kPreprocessCases) {
    SCOPED_TRACE(c.raw);
    RunState run;
    run.conversion.previousLineNumber = c.previous;
    std::string workLine;
    const char* cursor = nullptr;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    int result = PreprocessLine(run, c.raw, 5, workLine, cursor);
    // gtest allows one capture per stream at a time, so both must end before the next row starts
    // them again.
    std::string err = testing::internal::GetCapturedStderr();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(c.result, result);
    EXPECT_EQ(c.err, err);
    EXPECT_EQ(c.out, out);
    if (c.work) {
      EXPECT_STREQ(c.work, workLine.c_str());
      EXPECT_STREQ(c.rest, cursor);
    }
    // Empty lines leave the order of line numbers alone.
    if (result == -2) {
      EXPECT_EQ(c.previous, run.conversion.previousLineNumber);
    } else if (result >= 0) {
      // Results of -1 are left out: the table claims nothing about the stored number after an
      // error.
      EXPECT_EQ(result, run.conversion.previousLineNumber);
    }
  }
}

TEST(PreprocessLine, WarningsOff) {
  RunState run;
  run.settings.noWarnings = true;
  std::string workLine;
  const char* cursor = nullptr;
  testing::internal::CaptureStdout();
  EXPECT_EQ(-2, PreprocessLine(run, "  \n", 1, workLine, cursor));
  EXPECT_EQ(10, PreprocessLine(run, "10 STOP\n", 2, workLine, cursor));
  // Repeats the 10 stored by the call before, which would print the duplicate warning if warnings
  // were on.
  EXPECT_EQ(10, PreprocessLine(run, "10 STOP\n", 3, workLine, cursor));
  EXPECT_EQ("", testing::internal::GetCapturedStdout());
}

}  // namespace
