// --diagnostics=gnu through the real binary: every message as
// FILE:LINE:COLUMN: KIND: TEXT on standard error, the text line and a caret
// below an error, hints as notes. Every column here was counted by hand in
// the listing's bytes; none was read back from a run.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "support/run_binary.h"
#include "support/texts.h"

namespace {

// Stands ahead of a case's own arguments, so the same list without it gives the plain run that the
// tests compare with.
const std::string kGnu = "--diagnostics=gnu";

// The number-th text line (from 1) as an editor shows it: without its line
// end, and on the first line without a byte order mark.
std::string TextLine(const std::string& listing, int number) {
  // The number must name a line the listing has. A failed find gives npos, and npos + 1 wraps to
  // 0, so a number past the last line would lead back to the first line instead of to an empty
  // text.
  size_t start = 0;
  for (int i = 1; i < number; ++i) start = listing.find('\n', start) + 1;
  size_t end = listing.find('\n', start);
  // A last line without a newline leaves end at npos, and substr then takes everything up to the
  // end of the listing.
  std::string line = listing.substr(start, end == std::string::npos ? end : end - start);
  // In a CR LF listing the find above stops at LF, so CR is still the last byte. In the listing
  // "10 LET a=1\r\n20 PRINT (1\r\n" the second line becomes the 11 bytes "20 PRINT (1", and the
  // fault at its end stands at column 12.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  // Columns of the first line count from behind the mark's three bytes. For "10 LET a" behind a
  // mark the end is column 9; with the mark still in the text, the same place would be column 12.
  if (number == 1 && line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
  return line;
}

// What stands below the text line: a blank for each character before the
// column (a tab for a tab, one blank for a whole UTF-8 character), then '^'.
std::string Caret(const std::string& line, int column) {
  // The column counts bytes from 1, while the caret must stand under a character, so the loop
  // walks the bytes before the column and turns them into places. Column 1 gives a bare '^'.
  std::string caret;
  // A column may lie one past the text: "10 LET a" has 8 bytes and its fault is at column 9, which
  // gives 8 blanks. The second condition keeps the index inside the line for a column beyond that.
  for (int i = 0; i + 1 < column && i < static_cast<int>(line.size()); ++i) {
    unsigned char c = static_cast<unsigned char>(line[static_cast<size_t>(i)]);
    if ((c & 0xC0) == 0x80) continue;
    // A copied tab makes the caret line jump to the same tab stop as the text line above it,
    // whatever tab width the terminal has.
    caret += c == '\t' ? '\t' : ' ';
  }
  return caret + "^";
}

// The prefix shared by errors and their hints. The line is the one counted in the file, not the
// number the BASIC line begins with.
std::string Place(const std::string& file, int line, int column) {
  return file + ":" + std::to_string(line) + ":" + std::to_string(column);
}

// An error with its text line, its caret and its hints.
std::string ErrorAt(const std::string& file, const std::string& listing, int line, int column,
                    const std::string& text, const std::vector<std::string>& hints) {
  // The same shown text feeds both the printed line and the caret, so a removed byte order mark or
  // CR is missing from both. Each of the two lines is set in by one blank, which keeps them
  // aligned.
  std::string shown = TextLine(listing, line);
  std::string printed = Place(file, line, column) + ": error: " + text + "\n " + shown +
                        "\n " + Caret(shown, column) + "\n";
  // Hints come after the caret and repeat the place of the error. An empty list adds nothing, so a
  // case without hints also demands that none is printed.
  for (const std::string& hint : hints) {
    printed += Place(file, line, column) + ": note: " + hint + "\n";
  }
  return printed;
}

// These notes concern the program as a whole and so carry no line or column. The file name is
// fixed, which ties the callers to a source named prog.bas.
std::string FileNotes(const std::vector<std::string>& notes) {
  std::string printed;
  for (const std::string& note : notes) printed += "prog.bas: note: " + note + "\n";
  return printed;
}

// Takes the first list by value and appends to that copy, so the arguments stored in a case table
// stay as they are for the next run.
std::vector<std::string> Joined(std::vector<std::string> first,
                                const std::vector<std::string>& then) {
  first.insert(first.end(), then.begin(), then.end());
  return first;
}

// One listing whose conversion stops at a fault.
struct FaultCase {
  // Names the case in a failure message through SCOPED_TRACE; it plays no part in the run itself.
  const char* what;
  std::string listing;
  int line, column;
  std::string text;  // after "error: "
  // The defaults here and below let a row end after its text. Rows are filled by position, so one
  // that gives only notes must still write {} for the hints and the arguments before them.
  std::vector<std::string> hints = {};
  std::vector<std::string> args = {};   // before the source's name
  std::vector<std::string> notes = {};  // of the whole file, after the error
};

// One statement and 127 more make 128. "10 STOP" takes 7 bytes and each ":STOP" takes 5, so the
// last colon stands at 7 + 126 * 5 + 1 = 638, the column the case expects.
const std::string kTooManyStatements = [] {
  std::string line = "10 STOP";
  for (int i = 0; i < 127; ++i) line += ":STOP";
  return line + "\n";
}();

// Lines 1 to 42 of 1000 REM characters each: 1006 bytes a line on the tape,
// so the 42nd passes 41500.
const std::string kTooLargeProgram = [] {
  // At 1006 bytes a line, 41 lines make 41246 bytes and 42 make 42252, so the limit is crossed
  // within the last line. Changing the length of the REM text or the number of lines moves the
  // line the case must expect.
  std::string listing;
  for (int n = 1; n <= 42; ++n) listing += std::to_string(n) + " REM " + std::string(1000, 'x') + "\n";
  return listing;
}();

// The warning about a skipped line would otherwise stand before the error, and RunFaultCases
// compares the whole error stream with the error, its hints and the notes alone.
const std::vector<std::string> kQuiet = {"-w"};  // for listings with empty lines

// Columns refer to the listing as written, so an escape counts with all its bytes: in "10 PRINT
// {INK 2}\"a\"+1" the escape fills columns 10 to 16, the string 17 to 19, and the number at fault
// stands at 21. PlainFormUnchanged runs the same rows without the gnu form, so a new row is tested
// there too.
const FaultCase kFaultCases[] = {
    // Pre-processing: the raw text, before blanks shrink.
    {"a bad character after a run of blanks and a tab", "10 PRINT  \"a\";\t\xC3\xA9\n", 1, 16,
     "BASIC line 10 contains a bad character (code C3h)",
     {"'\xC3\xA9' (U+00E9) has no Spectrum character"}},
    {"a bad character in a line without number", "10 STOP\nhello\x7F\n", 2, 6,
     "ASCII line 2 contains a bad character (code 7Fh)"},
    {"a string without its closing quote: at the opening one, after an empty line",
     "10 REM x\n\n20 PRINT \"ab: STOP\n", 3, 10, "BASIC line 20 misses terminating quote", {},
     kQuiet},
    {"no line number after leading blanks", "10 STOP\n  PRINT 1\n", 2, 3,
     "Missing line number in ASCII line 2"},
    {"a line number smaller than the one before", "20 STOP\n 10 STOP\n", 2, 2,
     "Line number 10 is smaller than previous line number 20"},
    {"no statements: the line's end, past its blanks", "10   \n", 1, 6,
     "Line 10 contains no statements!"},
    {"a line number above 9999", "10 STOP\n  10000 STOP\n", 2, 3,
     "Line number 10000 is larger than the maximum allowed"},
    {"a program too large for the tape: its line as a whole", kTooLargeProgram, 42, 1,
     "Object file too large at line 42!"},

    // The keyword scan.
    {"one-word GOTO in the middle of a line", "10 PRINT 1: GOTO 10\n", 1, 13,
     "line 10, statement 2: Expected keyword but got \"G\"",
     {"write GO TO for the Spectrum keyword"}},
    {"a quote where a keyword belongs", "10 \"hello\"\n", 1, 4,
     "line 10, statement 1: Expected keyword but got quote"},
    {"a statement keyword inside a print list", "10 PRINT \"x\";TAB 3;CLS\n", 1, 20,
     "line 10, statement 1: Unexpected keyword \"CLS\""},
    {"one closing bracket too many", "10 PRINT (1))\n", 1, 13,
     "line 10, statement 1: Too many closing brackets"},
    {"a bracket left open at a colon", "10 PRINT (1: STOP\n", 1, 12,
     "line 10, statement 1: Too few closing brackets"},
    {"a bracket left open at the end of a CR LF line", "10 LET a=1\r\n20 PRINT (1\r\n", 2, 12,
     "line 20, statement 1: Too few closing brackets"},
    {"the 128th statement: at its colon", kTooManyStatements, 1, 638,
     "Line 10 has too many statements"},
    {"a 128K keyword after the UDG T", "10 PRINT \"{T}\"\n20 PLAY \"a\"\n", 2, 4,
     "Line 20 contains a 128K keyword, but the program also uses UDGs 'T' and/or 'U'", {}, {},
     {"this program can only be used in 48K mode"}},

    // Numbers: a fault stands where the number begins, and the forms
    // written behind numbers move nothing after them.
    {"a number too big behind another number", "10 LET x=2.5e3+ 1E39\n", 1, 17,
     "Number too big in line 10"},
    {"a fault behind numbers and BIN", "10 PRINT 1.5E2,BIN 101,a$+7\n", 1, 27,
     "line 10, statement 1: Type conflict in expression"},

    // Escapes and the characters read as escapes.
    {"the UDG T in a 128K program: at its escape", "10 PLAY \"a\"\n20 PRINT \"{T}\"\n", 2,
     11, "Line 20 contains UDGs 'T' and/or 'U' but the program was already marked 128K", {}, {},
     {"this program can only be used in 128K mode"}},
    {"a fault behind a colour escape", "10 PRINT {INK 2}\"a\"+1\n", 1, 21,
     "line 10, statement 1: Type conflict in expression"},
    {"a fault behind pound, copyright and a block graphic",
     "10 PRINT \"\xC2\xA3\xC2\xA9\xE2\x96\x98\";x$+1\n", 1, 23,
     "line 10, statement 1: Type conflict in expression"},

    // The checker. At the end of a statement: where it ends.
    {"the end of the line, after a byte order mark", "\xEF\xBB\xBF" "10 LET a\n", 1, 9,
     "line 10, statement 1: Unexpected end of line"},
    {"the end of a statement behind DEF FN's parameters",
     "10 DEF FN f(x,y)=x+y: PLOT : STOP\n", 1, 28,
     "line 10, statement 2: Unexpected end of statement"},
    {"another keyword than the one due", "10 FOR i=1 STEP 2\n", 1, 12,
     "line 10, statement 1: Expected \"TO\", but got \"STEP\""},
    {"more after a statement, behind a tab", "10 CLS\t5\n", 1, 8,
     "line 10, statement 1: Expected end of statement, but got \"5\""},
    {"more after the third statement, behind an empty one", "10 PRINT 1:: CLS 5\n", 1, 18,
     "line 10, statement 3: Expected end of statement, but got \"5\""},
    {"a function in a statement's place: the keyword", "10 SIN 1\n", 1, 4,
     "Keyword (\"SIN\") error in line 10, statement 1"},
    // Type faults: where the value of the wrong type begins.
    {"a string variable in a sum", "10 LET a=1+b$\n", 1, 12,
     "line 10, statement 1: Type conflict in expression"},
    {"a string function in a sum", "10 PRINT 1+CHR$ 65\n", 1, 12,
     "line 10, statement 1: Type conflict in expression"},
    {"a bracket of the wrong type", "10 PRINT a+(\"x\")\n", 1, 12,
     "line 10, statement 1: Type conflict in expression"},
    {"subtraction from a string", "10 PRINT \"a\"-1\n", 1, 10,
     "line 10, statement 1: Type conflict in expression"},
    {"a string after a comparison", "10 PRINT 1=1 AND \"a\"=\"b\"-1\n", 1, 22,
     "line 10, statement 1: Type conflict in expression"},
    {"a string where a line number belongs", "10 GO TO \"x\"\n", 1, 10,
     "line 10, statement 1: Expected numeric expression"},
    {"a number where a string belongs", "10 PRINT LEN 5\n", 1, 14,
     "line 10, statement 1: Expected string expression"},
    {"a number for a string variable", "10 LET a$=1\n", 1, 11,
     "line 10, statement 1: Bad assignment expression type"},
    {"AND with a string on its right", "10 PRINT 1 AND \"a\"\n", 1, 16,
     "line 10, statement 1: \"AND\" requires a numeric right value"},
    {"OR with a string on its left", "10 PRINT \"a\" OR 1\n", 1, 10,
     "line 10, statement 1: \"OR\" requires a numeric left value"},
    {"a string dimension", "10 DIM a(\"x\")\n", 1, 10,
     "line 10, statement 1: \"DIM\" requires numeric dimensions"},
    {"a number to PLAY", "10 PLAY 1\n", 1, 9,
     "line 10, statement 1: \"PLAY\" requires string parameters", {}, {},
     {"this program can only be used in 128K mode"}},
    {"INPUT LINE into a number", "10 INPUT LINE a\n", 1, 15,
     "line 10, statement 1: INPUT LINE requires an alphanumeric variable"},
    {"a FOR variable of two letters", "10 FOR ab=1 TO 2\n", 1, 8,
     "line 10, statement 1: Wrong variable type"},
    {"a DEF FN parameter of two letters", "10 DEF FN f(ab)=ab\n", 1, 13,
     "line 10, statement 1: Wrong variable type; must be single character"},
    {"a DEF FN name of two letters", "10 DEF FN ab(x)=x\n", 1, 11,
     "line 10, statement 1: Wrong variable type; must be single character"},
    // Variables and their subscripts: where the fault shows.
    {"a string index", "10 LET a(1,\"x\")=2\n", 1, 12,
     "line 10, statement 1: Variables indices must be numeric"},
    {"a long string variable name: at its '$'", "10 LET ab$=\"x\"\n", 1, 10,
     "line 10, statement 1: String variables can only have single character names"},
    {"a position function outside PRINT", "10 LET a=AT 1,2\n", 1, 10,
     "line 10, statement 1: Unexpected token \"AT\""},
    {"a graphic name of two letters: at the second", "10 PRINT USR \"ab\"\n", 1, 16,
     "line 10, statement 1: An UDG name may be only 1 letter"},
    {"the graphic T in a 128K program: at its letter", "10 PLAY \"a\"\n20 PRINT USR \"t\"\n", 2,
     15, "Line 20 contains UDGs 'T' and/or 'U' but the program was already marked 128K", {}, {},
     {"this program can only be used in 128K mode"}},
    // Streams, channels and file commands: the channel at fault.
    {"a channel name that is no letter", "10 OPEN #4,\"1\"\n", 1, 13,
     "line 10, statement 1: Channel name must be alphanumeric"},
    {"the Opus channel after an Interface 1 channel",
     "10 OPEN #4,\"n\";1\n20 OPEN #5,\"d\";1\n", 2, 12,
     "line 20, statement 1: The program uses commands that are specific for Interface 1 and "
     "Opus Discovery, but don't exist on both devices",
     {}, {}, {"this program requires Interface 1"}},
    {"an Opus open mode after an Interface 1 channel: at the mode",
     "10 OPEN #4,\"n\";1\n20 OPEN #5,\"s\" IN\n", 2, 16,
     "line 20, statement 1: The program uses commands that are specific for Interface 1 and "
     "Opus Discovery, but don't exist on both devices",
     {}, {}, {"this program requires Interface 1"}},
    {"moving to the keyboard", "10 MOVE \"m\";1;\"a\" TO \"k\"\n", 1, 22,
     "line 10, statement 1: You cannot MOVE to the \"k\" channel", {}, {},
     {"this program requires Interface 1 or Opus Discovery"}},
    {"saving to the keyboard", "10 SAVE *\"k\"\n", 1, 10,
     "line 10, statement 1: You cannot SAVE to the \"k\" channel"},
    {"an empty file name", "10 SAVE \"\"\n", 1, 9,
     "line 10, statement 1: Empty filename not allowed"},
    {"an unknown file type", "10 SAVE \"a\" STEP 1\n", 1, 13,
     "line 10, statement 1: Unknown file-type \"STEP\""},
    {"the RAM disk after the UDG T: at its '!'", "10 PRINT \"{T}\"\n20 SAVE !\"a\"\n", 2, 9,
     "Line 20 contains 128K file I/O, but the program also uses UDGs 'T' and/or 'U'", {}, {},
     {"this program can only be used in 48K mode"}},
};

// The hints: a second line where the fault has an everyday cause.
const FaultCase kHintCases[] = {
    {"GOTO", "10 GOTO 10\n", 1, 4, "line 10, statement 1: Expected keyword but got \"G\"",
     {"write GO TO for the Spectrum keyword"}},
    {"gosub in small letters: the spelling first", "10 gosub 100\n", 1, 4,
     "line 10, statement 1: Expected keyword but got \"g\"",
     {"write GO SUB for the Spectrum keyword"}},
    {"RANDOMISE after THEN", "10 IF a THEN RANDOMISE\n", 1, 14,
     "line 10, statement 2: Expected keyword but got \"R\"",
     {"write RANDOMIZE for the Spectrum keyword"}},
    {"print in small letters", "10 print \"x\"\n", 1, 4,
     "line 10, statement 1: Expected keyword but got \"p\"",
     {"keywords are written in capitals (PRINT), or convert with -c"}},
    {"Go To in mixed letters", "10 Go To 100\n", 1, 4,
     "line 10, statement 1: Expected keyword but got \"G\"",
     {"keywords are written in capitals (GO TO), or convert with -c"}},
    {"stop in small letters behind a statement", "10 LET a=1 stop\n", 1, 12,
     "line 10, statement 1: Expected end of statement, but got \"s\"",
     {"keywords are written in capitals (STOP), or convert with -c"}},
    {"stop in small letters with -c: read as STOP, no hint", "10 LET a=1 stop\n", 1, 12,
     "line 10, statement 1: Unexpected keyword \"STOP\"", {}, {"-c"}},
    {"printer is no keyword", "10 printer 5\n", 1, 4,
     "line 10, statement 1: Expected keyword but got \"p\""},
    {"a tab at the start of a line", "\t10 PRINT 1\n", 1, 1, "Missing line number in ASCII line 1",
     {"the line starts with a tab; the line number must come first"}},
    {"a tab right after the line number", "10\tPRINT 1\n", 1, 3,
     "line 10, statement 1: Expected keyword but got \"{06}\"",
     {"a tab is the PRINT comma code 6; put a blank after the line number"}},
    {"a blank after the final backslash", "DATA 1,\\ \n  \"x\"\n", 1, 8,
     "line 10, statement 1: Expected \",\", but got \"\\\"",
     {"the blank after the final \\ ends the continuation; remove it"}, {"--labels"}},
    {"a '#' at the start of a line", "# a game\n10 STOP\n", 1, 1,
     "Missing line number in ASCII line 1",
     {"a line starting with '#' is a comment only with --labels"}},
    {"the euro sign", "10 PRINT \"\xE2\x82\xAC" "5\"\n", 1, 11,
     "BASIC line 10 contains a bad character (code E2h)",
     {"'\xE2\x82\xAC' (U+20AC) has no Spectrum character"}},
    {"a character beyond the first plane, in a REM", "10 REM \xF0\x9F\x98\x80\n", 1, 8,
     "BASIC line 10 contains a bad character (code F0h)",
     {"'\xF0\x9F\x98\x80' (U+1F600) has no Spectrum character"}},
    {"a byte that is no UTF-8 character: no hint", "10 REM \xFF\n", 1, 8,
     "BASIC line 10 contains a bad character (code FFh)"},
};

// Takes a pointer and a count because the two tables are arrays of different lengths. Each case
// runs twice, with and without the gnu option, and the option may change the messages but neither
// the exit status nor the files.
void RunFaultCases(const FaultCase* cases, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const FaultCase& c = cases[i];
    // The expectations below do not stop the loop, so one run can report several failing cases;
    // the trace tells which row each failure belongs to.
    SCOPED_TRACE(c.what);
    // A case's options go before the source's name, and the list is kept apart from kGnu so that
    // the plain run gets exactly the same arguments.
    std::vector<std::string> plainArgs = Joined(c.args, {"prog.bas"});
    RunOutcome gnu = RunTambrix(c.listing, Joined({kGnu}, plainArgs));
    // The stream is compared as a whole. A stray warning, a hint where the row has none, or a note
    // in the wrong order fails the case just as a wrong column does.
    EXPECT_EQ(ErrorAt("prog.bas", c.listing, c.line, c.column, c.text, c.hints) +
                  FileNotes(c.notes),
              gnu.err);
    // The banner and the progress line that the plain form writes to standard output must not
    // appear with the gnu form.
    EXPECT_EQ("", gnu.out);
    // Exit status and tape as without the option.
    RunOutcome plain = RunTambrix(c.listing, plainArgs);
    // The fixed value is needed beside the comparison with the plain run, which would also hold if
    // both runs wrongly ended with 0.
    EXPECT_EQ(1, gnu.exitStatus);
    EXPECT_EQ(plain.exitStatus, gnu.exitStatus);
    // The conversion stops at the fault, but what it has written by then must be the same in both
    // runs.
    EXPECT_EQ(plain.files, gnu.files);
  }
}

// The count comes from the array itself, so a row added to the table is run without any other
// change.
TEST(GnuDiagnostics, FaultsAtTheirColumns) {
  RunFaultCases(kFaultCases, std::size(kFaultCases));
}

// Rows without hints matter as much as the others: "printer" begins like PRINT but must bring no
// hint, and "stop" read with -c must fail as the keyword STOP, again without one.
TEST(GnuDiagnostics, Hints) { RunFaultCases(kHintCases, std::size(kHintCases)); }

// A line too long is shown as far as it was read.
TEST(GnuDiagnostics, LineTooLong) {
  // The line has 7 + 1023 = 1030 characters, six more than the 1024 that are read and shown.
  std::string line = "10 REM " + std::string(1023, 'x');
  RunOutcome r = RunTambrix("10 STOP\n" + line + "\n", {kGnu, "prog.bas"});
  EXPECT_EQ(1, r.exitStatus);
  std::string read = line.substr(0, 1024);
  // The text is written out here because ErrorAt would show the whole line of 1030 characters. The
  // error points at the last character read, so 1023 blanks stand before the caret, besides the
  // one that sets the line in.
  EXPECT_EQ("prog.bas:2:1024: error: Line 2 too long\n " + read + "\n " + std::string(1023, ' ') +
                "^\n",
            r.err);
  EXPECT_EQ("", r.out);
}

// The caret stands under its character in a terminal.
TEST(GnuDiagnostics, CaretLines) {
  struct CaretCase {
    const char* what;
    std::string listing;
    // Spelled out by hand and not built with Caret, so these rows do not depend on that helper
    // being right.
    std::string lines;  // the text line and the caret, as printed
  };
  // Each expected line begins with the blank that sets it in. For "10 CLS\t5" the fault is at
  // column 8: that blank, six more for "10 CLS", then the tab itself and the caret.
  const CaretCase cases[] = {
      {"a tab stays a tab", "10 CLS\t5\n", " 10 CLS\t5\n       \t^\n"},
      {"a UTF-8 character takes one place",
       "10 PRINT \"\xC2\xA3\xC2\xA9\xE2\x96\x98\";x$+1\n",
       " 10 PRINT \"\xC2\xA3\xC2\xA9\xE2\x96\x98\";x$+1\n                   ^\n"},
      {"the first column", "\t10 PRINT 1\n", " \t10 PRINT 1\n ^\n"},
      {"past the end", "10 LET a\n", " 10 LET a\n         ^\n"},
  };
  for (const CaretCase& c : cases) {
    SCOPED_TRACE(c.what);
    RunOutcome r = RunTambrix(c.listing, {kGnu, "prog.bas"});
    // Skips the error line; the text checked here begins on the second line of the stream.
    size_t first = r.err.find('\n') + 1;
    // Ends behind the third newline, which cuts off any hint, such as the one for a line starting
    // with a tab. If the stream has no newline at all, npos + 1 wraps to 0 in both places, the
    // piece is empty and the comparison fails instead of substr throwing.
    size_t third = r.err.find('\n', r.err.find('\n', first) + 1) + 1;
    EXPECT_EQ(c.lines, r.err.substr(first, third - first));
  }
}

// Runs that convert: warnings (where they belong, without the text line),
// notes of the whole file, nothing else.
TEST(GnuDiagnostics, WarningsAndNotes) {
  struct CleanCase {
    const char* what;
    std::string listing;
    std::vector<std::string> args;
    // The whole error stream, warnings first and then the notes on the file; an empty string
    // demands silence.
    std::string err;
  };
  // A warning stands where its cause begins: in "10 PRINT \"{XYZ}\"" ten bytes come before the
  // escape, so its column is 11. An empty line or one of blanks is reported at column 1. Where a
  // program is bound to both a machine and an interface, the note on the machine comes first.
  const CleanCase cases[] = {
      {"nothing to say", "10 PRINT \"hello\"\n20 GO TO 10\n", {}, ""},
      {"an empty line and one of blanks", "10 STOP\n\n   \n20 STOP\n", {},
       "prog.bas:2:1: warning: Skipping empty ASCII line 2\n"
       "prog.bas:3:1: warning: Skipping empty ASCII line 3\n"},
      {"a line number used twice", "10 STOP\n 10 STOP\n", {},
       "prog.bas:2:2: warning: Duplicate use of line number 10\n"},
      {"an escape that means nothing", "10 PRINT \"{XYZ}\"\n", {},
       "prog.bas:1:11: warning: Unexpandable sequence \"{XYZ}\" in line 10\n"},
      {"an escape that means nothing in a REM", "10 REM  {bad}\n", {},
       "prog.bas:1:9: warning: Unexpandable sequence \"{bad}\" in line 10\n"},
      {"-w: no warnings", "10 STOP\n\n10 PRINT \"{XYZ}\"\n", {"-w"}, ""},
      {"print in small letters with -c", "10 print \"x\"\n", {"-c"}, ""},
      {"48K", "10 PRINT \"{T}\"\n", {}, "prog.bas: note: this program can only be used in 48K mode\n"},
      {"128K", "10 PLAY \"a\"\n", {}, "prog.bas: note: this program can only be used in 128K mode\n"},
      {"Interface 1", "10 OPEN #4,\"n\";1\n", {},
       "prog.bas: note: this program requires Interface 1\n"},
      {"either interface", "10 CAT 1\n", {},
       "prog.bas: note: this program requires Interface 1 or Opus Discovery\n"},
      {"Opus Discovery", "10 OPEN #4,\"s\" IN\n", {},
       "prog.bas: note: this program requires an Opus Discovery\n"},
      {"a machine and an interface", "10 PLAY \"a\": CAT 1\n", {},
       "prog.bas: note: this program can only be used in 128K mode\n"
       "prog.bas: note: this program requires Interface 1 or Opus Discovery\n"},
  };
  for (const CleanCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> plainArgs = Joined(c.args, {"prog.bas"});
    RunOutcome gnu = RunTambrix(c.listing, Joined({kGnu}, plainArgs));
    EXPECT_EQ(0, gnu.exitStatus);
    EXPECT_EQ(c.err, gnu.err);
    EXPECT_EQ("", gnu.out);
    RunOutcome plain = RunTambrix(c.listing, plainArgs);
    // Only the files are taken from the plain run, since its messages have another form. They show
    // that the option leaves the converted program as it was.
    EXPECT_EQ(plain.files, gnu.files);
  }
}

// A fault and a warning in one line: each at its own place, in order.
TEST(GnuDiagnostics, WarningThenErrorInOneLine) {
  // The escape without meaning fills columns 11 to 15 and still counts in full for what follows:
  // the quote is at 16, a$ begins at 18, and the number that cannot be added to it stands at 21.
  std::string listing = "10 PRINT \"{XYZ}\";a$+1\n";
  RunOutcome r = RunTambrix(listing, {kGnu, "prog.bas"});
  EXPECT_EQ(1, r.exitStatus);
  // The warning is a single line, with no text line or caret of its own, so ErrorAt builds only
  // the second part.
  EXPECT_EQ("prog.bas:1:11: warning: Unexpandable sequence \"{XYZ}\" in line 10\n" +
                ErrorAt("prog.bas", listing, 1, 21,
                        "line 10, statement 1: Type conflict in expression", {}),
            r.err);
}

// Messages not tied to a line name the file they are about, or tambrix
// for the command line.
TEST(GnuDiagnostics, MessagesOfWholeFiles) {
  struct WholeCase {
    const char* what;
    // A whole setup instead of a listing, because these cases differ in files, folders, links and
    // streams and not in the BASIC text.
    RunSetup setup;
    std::vector<std::string> args;  // after --diagnostics=gnu
    std::string err;
  };
  // The base for the setups below, which copy it and change one thing each, so a failure can be
  // traced to that one difference. The listing converts without fault, so any error comes from the
  // files or the command line.
  RunSetup stop;
  stop.files = {{"prog.bas", "10 STOP\n"}};
  RunSetup folder = stop;
  folder.folders = {"games"};
  RunSetup full = stop;
  // On Linux /dev/full can be opened but refuses each write with "No space left on device", so the
  // error arises while writing the tape and not while creating it.
  full.links = {{"full.tap", "/dev/full"}};
  RunSetup fullOutput = stop;
  fullOutput.output = Stream::FULL;
  RunSetup tape;
  // The source itself is named prog.tap, so that the same name can be given as the output.
  tape.files = {{"prog.tap", "10 STOP\n"}};
  RunSetup input;
  input.input = Stream::FILE;
  // The fault is in the second line, which shows that lines are counted on standard input as in a
  // file; "<stdin>" takes the place of the file name.
  input.inputBytes = "10 STOP\n20 GOTO 10\n";
  // An error with a file behind it begins with that file's name, even one the program made up
  // itself: "out/" becomes out/prog.tap. Errors in the arguments begin with "tambrix", and an
  // unknown switch or option is followed by the usage text on the same stream.
  const WholeCase cases[] = {
      {"a missing source", stop, {"missing.bas"},
       "missing.bas: error: Cannot open source file: No such file or directory\n"},
      {"a folder for a source", folder, {"games"},
       "games: error: Cannot open source file: Is a directory\n"},
      {"a missing output folder", stop, {"prog.bas", "out/"},
       "out/prog.tap: error: Cannot create output file: No such file or directory\n"},
      {"a full device behind a link", full, {"prog.bas", "full.tap"},
       "full.tap: error: Write error: No space left on device\n"},
      {"standard output on a full device", fullOutput, {"prog.bas", "-"},
       "<stdout>: error: Write error: No space left on device\n"},
      {"the output is the source", tape, {"prog.tap", "prog.tap"},
       "prog.tap: error: Output file prog.tap is the source file\n"},
      {"an unknown switch", stop, {"-x", "prog.bas"},
       "tambrix: error: Unknown switch 'x'\n" + kUsage},
      {"an unknown long option", stop, {"--colour", "prog.bas"},
       "tambrix: error: Unknown option \"--colour\"\n" + kUsage},
      {"an auto-start line out of range", stop, {"-a10000", "prog.bas"},
       "tambrix: error: Invalid auto-start line number 10000\n"},
      {"a block name too long", stop, {"-sABCDEFGHIJK", "prog.bas"},
       "tambrix: error: Spectrum blockname too long \"ABCDEFGHIJK\"\n"},
      {"standard input", input, {"-", "out.tap"},
       ErrorAt("<stdin>", input.inputBytes, 2, 4,
               "line 20, statement 1: Expected keyword but got \"G\"",
               {"write GO TO for the Spectrum keyword"})},
  };
  for (const WholeCase& c : cases) {
    SCOPED_TRACE(c.what);
    SetupOutcome gnu = RunTambrixIn(c.setup, Joined({kGnu}, c.args));
    EXPECT_EQ(c.err, gnu.err);
    EXPECT_EQ("", gnu.out);
    // Runs in the same setup as before, so the option is the only difference between the two
    // outcomes.
    SetupOutcome plain = RunTambrixIn(c.setup, c.args);
    EXPECT_EQ(1, gnu.exitStatus);
    EXPECT_EQ(plain.exitStatus, gnu.exitStatus);
    EXPECT_EQ(plain.files, gnu.files);
  }
}

// The tape on standard output stays clean: every message goes to stderr.
TEST(GnuDiagnostics, TapeOnStandardOutput) {
  // PLAY brings a note on the 128K mode and the empty line brings a warning, so both kinds of
  // message arise while the tape goes to standard output.
  std::string listing = "10 PLAY \"a\"\n\n20 STOP\n";
  // Writes the tape to a file, as the reference for the bytes that must arrive on standard output.
  RunOutcome file = RunTambrix(listing, {"-q", "prog.bas"});
  RunSetup setup;
  setup.files = {{"prog.bas", listing}};
  SetupOutcome r = RunTambrixIn(setup, {kGnu, "prog.bas", "-"});
  EXPECT_EQ(0, r.exitStatus);
  // Comparing inside EXPECT_TRUE keeps the tape's binary bytes out of the failure message, where
  // EXPECT_EQ would print both sides.
  EXPECT_TRUE(file.Tap() == r.out);
  EXPECT_EQ("", TapProblems(r.out));
  EXPECT_EQ("prog.bas:2:1: warning: Skipping empty ASCII line 2\n"
            "prog.bas: note: this program can only be used in 128K mode\n",
            r.err);

  // A failing line: the tape of the lines before it, the error beside it.
  std::string failing = "10 STOP\n20 GOTO 10\n";
  setup.files = {{"prog.bas", failing}};
  r = RunTambrixIn(setup, {kGnu, "prog.bas", "-"});
  EXPECT_EQ(1, r.exitStatus);
  // The reference run fails at the same line, so both tapes end at the same point, and standard
  // output must carry that unfinished tape byte for byte.
  EXPECT_TRUE(RunTambrix(failing, {"-q", "prog.bas"}).Tap() == r.out);
  EXPECT_EQ(ErrorAt("prog.bas", failing, 2, 4,
                    "line 20, statement 1: Expected keyword but got \"G\"",
                    {"write GO TO for the Spectrum keyword"}),
            r.err);
}

// Without the option, or with --diagnostics=plain, nothing changes.
TEST(GnuDiagnostics, PlainFormUnchanged) {
  for (const FaultCase& c : kFaultCases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> args = Joined(c.args, {"prog.bas"});
    RunOutcome absent = RunTambrix(c.listing, args);
    RunOutcome plain = RunTambrix(c.listing, Joined({"--diagnostics=plain"}, args));
    EXPECT_EQ(absent.exitStatus, plain.exitStatus);
    EXPECT_EQ(absent.out, plain.out);
    EXPECT_EQ(absent.err, plain.err);
    EXPECT_EQ(absent.files, plain.files);
  }
  // The last option given wins.
  RunOutcome back = RunTambrix("10 GOTO 10\n", {kGnu, "--diagnostics=plain", "prog.bas"});
  EXPECT_EQ("ERROR in line 10, statement 1 - Expected keyword but got \"G\"\n", back.err);
  EXPECT_EQ(kBanner + "Creating output file prog.tap\n\rConverting line    1 ->   10\r" + kWipe +
                "Listing as far as done contains 0 lines.\n",
            back.out);
  RunOutcome bad = RunTambrix("10 STOP\n", {"--diagnostics=clang", "prog.bas"});
  EXPECT_EQ(1, bad.exitStatus);
  EXPECT_EQ("Invalid option \"--diagnostics=clang\"\nthe value is one of gnu|plain\n", bad.err);
  EXPECT_EQ(kBanner + kUsage, bad.out);
}

}  // namespace
