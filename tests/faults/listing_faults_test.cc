// One fault per error message that a listing can reach: the run prints
// exactly that error, ends with status 1, and leaves a complete TAP of the
// two lines before the faulty one (RunTambrix checks the TAP itself with
// its own reader and with tzxlist).
#include <gtest/gtest.h>

#include <string>

#include "support/run_binary.h"

namespace {

// Runs tambrix once for each row of a table, with the row's line placed third in a small listing,
// after two good lines and before another good one. The run's whole standard error is compared
// with the row's text, so a second message or a changed word fails as surely as a missing error.
// Exit status 1 and two bodies on the tape then show that the conversion stopped at the faulty
// line and kept what came before it. Most expected texts come from a helper that writes the common
// prefix; messages of another shape are spelt out in full.
struct FaultCase {
  // Holds no newline of its own; the test adds it together with the line that follows.
  std::string line;  // the third line of the listing
  // Includes the final newline, and inner ones where a message runs over two lines.
  std::string err;   // standard error, exactly
};

const std::string kGood = "10 REM fine\n20 PRINT \"fine\"\n";

std::string Stmt(const std::string& message, int statement = 1) {
  return "ERROR in line 30, statement " + std::to_string(statement) + " - " +
         message + "\n";
}

// Each line must reach its own check without tripping an earlier one, so small details matter. The
// row of STOPs has one plus 127 repeats, 128 statements in all. The {T} and {U} rows with SPECTRUM
// differ in which comes first, and that order picks the message. Codes in braces are bytes: {2B}
// is reported as "+", and {28}, an opening bracket in ASCII, gets the lower-case message from
// expressions where a plain "(1" gets the one from the statement scan.
const FaultCase kFaults[] = {
    // Reading the line.
    {"30 REM " + std::string(1100, 'x'), "ERROR - Line 3 too long\n"},
    {"30 PRINT \"\xE9\"", "ERROR - BASIC line 30 contains a bad character (code E9h)\n"},
    {"30 PRINT \"abc", "ERROR - BASIC line 30 misses terminating quote\n"},
    {"PRINT", "ERROR - Missing line number in ASCII line 3\n"},
    {"5 STOP", "ERROR - Line number 5 is smaller than previous line number 20\n"},
    {"30", "ERROR - Line 30 contains no statements!\n"},
    {"10000 STOP", "ERROR - Line number 10000 is larger than the maximum allowed\n"},
    // The statement scan.
    {"30 \"x\"", Stmt("Expected keyword but got quote")},
    {"30 x=1", Stmt("Expected keyword but got \"x\"")},
    {"30 PRINT 1 REM x", Stmt("Unexpected keyword \"REM\"")},
    {"30 PRINT 1)", Stmt("Too many closing brackets")},
    {"30 PRINT (1", Stmt("Too few closing brackets")},
    {"30 STOP" + [] { std::string s; for (int i = 0; i < 127; ++i) s += ":STOP"; return s; }(),
     "ERROR - Line 30 has too many statements\n"},
    {"30 PRINT 2E38", "ERROR - Number too big in line 30\n"},
    {"30 PRINT \"{T}\":SPECTRUM",
     "ERROR - Line 30 contains a 128K keyword, but the program\nalso uses UDGs 'T' and/or 'U'\n"},
    {"30 SPECTRUM:PRINT \"{U}\"",
     "ERROR - Line 30 contains UDGs 'T' and/or 'U'\nbut the program was already marked 128K\n"},
    // The statement walker.
    {"30 SIN 1", "ERROR - Keyword (\"SIN\") error in line 30, statement 1\n"},
    {"30 GO TO", Stmt("Unexpected end of line")},
    {"30 LET a+1", Stmt("Expected \"=\", but got \"+\"")},
    {"30 CLS 5", Stmt("Expected end of statement, but got \"5\"")},
    {"30 LIST #3;10", Stmt("Expected \",\", but got \";\"")},
    // Expressions.
    {"30 PRINT \"a\"+1", Stmt("Type conflict in expression")},
    {"30 PRINT (1)(2)", Stmt("cannot slice a numerical value")},
    {"30 PRINT {28}1+", Stmt("too few closing brackets")},
    {"30 PRINT (1 2)", Stmt("Expected \")\", but got \"2\"")},
    {"30 LET a=INK 2", Stmt("Unexpected keyword \"INK\"")},
    {"30 GO TO TAB 1", Stmt("Unexpected token \"TAB\"")},
    {"30 PRINT USR \"v\"", Stmt("Bad UDG \"v\"")},
    {"30 PRINT USR \"ab\"", Stmt("An UDG name may be only 1 letter")},
    {"30 PRINT ATTR 1", Stmt("Expected \"(\", but got \"1\"")},
    {"30 PRINT a$ OR 1", Stmt("\"OR\" requires a numeric left value")},
    {"30 PRINT 1 AND \"x\"", Stmt("\"AND\" requires a numeric right value")},
    {"30 GO TO \"a\"", Stmt("Expected numeric expression")},
    {"30 PRINT VAL 1", Stmt("Expected string expression")},
    {"30 PRINT SIN", Stmt("Unexpected end of statement")},
    {"30 READ 1", Stmt("Expected variable, but got \"1\"")},
    {"30 DIM a(\"x\")", Stmt("\"DIM\" requires numeric dimensions")},
    // Variables and slices.
    {"30 PRINT ab$", Stmt("String variables can only have single character names")},
    {"30 LET abc(1)=1", Stmt("Arrays can only have single character names")},
    {"30 NEXT a(1)", Stmt("Slicing/Indexing not allowed")},
    {"30 PRINT a()", Stmt("Empty array index not allowed")},
    {"30 PRINT a(1 TO 2)", Stmt("Only character strings can be sliced")},
    {"30 PRINT a(b$)", Stmt("Variables indices must be numeric")},
    {"30 PRINT a(1;2)", Stmt("Unexpected index character \";\"")},
    {"30 PRINT \"ab\"(\"x\")", Stmt("Slice values must be numeric")},
    {"30 PRINT \"ab\"(1,2)", Stmt("Unexpected index character")},
    // Operands of statements.
    {"30 LET a$=1", Stmt("Bad assignment expression type")},
    {"30 FOR ab=1 TO 2", Stmt("Wrong variable type")},
    {"30 INPUT LINE a", Stmt("INPUT LINE requires an alphanumeric variable")},
    {"30 PLOT INK 2,10,20", Stmt("Expected \";\", but got \",\"")},
    {"30 PLAY 1", Stmt("\"PLAY\" requires string parameters")},
    {"30 DEF FN ab(x)=x", Stmt("Wrong variable type; must be single character")},
    {"30 DEF FN a(x{2B})=1", Stmt("Expected number marker, but got \"+\"")},
    {"30 DEF FN a(x)+1", Stmt("Expected \"=\", but got \"+\"")},
    // Streams, channels and devices.
    {"30 LOAD *\"n\";1:LOAD *\"d\";1",
     Stmt("The program uses commands that are specific\nfor Interface 1 and Opus "
          "Discovery, but don't exist on both devices", 2)},
    {"30 OPEN #4;\"1\"", Stmt("Channel name must be alphanumeric")},
    {"30 OPEN #4;\"mm\"", Stmt("Channel name must be single character")},
    {"30 LOAD *a$;\"x\"",
     Stmt("Expected numeric expression") + "Expected to find a channel identifier\n"},
    // File commands.
    {"30 PRINT \"{U}\":LOAD !\"x\"",
     "ERROR - Line 30 contains 128K file I/O, but the program\nalso uses UDGs 'T' and/or 'U'\n"},
    {"30 LOAD *\"t\"", Stmt("You cannot LOAD/VERIFY/MERGE from the \"t\" channel")},
    {"30 SAVE *\"t\"", Stmt("You cannot SAVE to the \"t\" channel")},
    {"30 LOAD *\"b\";\"x\"", Stmt("The \"b\" channel does not use filenames")},
    {"30 LOAD :", Stmt("Expected filename, but got \":\"")},
    {"30 SAVE \"\"", Stmt("Empty filename not allowed")},
    {"30 FORMAT \"m\";1;\"\"", Stmt("Empty volume name not allowed")},
    {"30 MERGE \"x\" CODE", Stmt("Cannot MERGE CODE")},
    {"30 SAVE \"x\" CODE 1", Stmt("SAVE CODE requires both address and length")},
    {"30 SAVE \"x\" DATA a", Stmt("DATA requires an array")},
    {"30 SAVE \"x\" DATA a(1)", Stmt("DATA requires an empty array index")},
    {"30 LOAD \"x\" LINE 10", Stmt("Unknown file-type \"LINE\"")},
    {"30 FORMAT \"k\"", Stmt("You cannot FORMAT from the \"k\" channel")},
    {"30 MOVE \"s\" TO \"k\"", Stmt("You cannot MOVE from the \"s\" channel")},
    {"30 MOVE \"b\" TO \"k\"", Stmt("You cannot MOVE to the \"k\" channel")},
    {"30 MOVE \"p\" TO \"s\"", Stmt("You cannot MOVE from/to the \"p\" channel")},
    {"30 MOVE \"b\" \"s\"", Stmt("Expected \"TO\", but got \"\"\"")},
    {"30 ERASE \"d\";1", Stmt("You can only ERASE from the ! or \"m\" channel")},
    {"30 OPEN #4;\"d\";1", Stmt("You cannot attach a stream to the \"d\" channel")},
};

TEST(ListingFaults, OneErrorAndTheLinesBefore) {
  // The checks in this loop are EXPECTs, so a row that fails does not keep the later rows from
  // running.
  for (const FaultCase& c : kFaults) {
    // Cut to 60 characters because the row with 1100 x's and the row of STOPs would swamp a
    // failure report.
    SCOPED_TRACE(c.line.substr(0, 60));
    RunOutcome run = RunTambrix(kGood + c.line + "\n40 STOP\n", {"-q", "prog.bas"});
    EXPECT_EQ(1, run.exitStatus);
    EXPECT_EQ(c.err, run.err);
    // One body for each line of kGood: fewer would mean that good lines were lost with the faulty
    // one, more that the run went past it.
    EXPECT_EQ(2u, TapBodies(run.Tap()).size());
  }
}

}  // namespace
