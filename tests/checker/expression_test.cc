#include "checker/check_cases.h"

namespace {

// These texts name statement 1, the default of LineError, so a case that uses one must fail before
// its first colon.
const std::string kTypeConflict = LineError("Type conflict in expression");
const std::string kOrLeft = LineError("\"OR\" requires a numeric left value");
const std::string kNumeric = LineError("Expected numeric expression");
const std::string kBadAssignment = LineError("Bad assignment expression type");

// AND keeps the type of its left value: a$ AND n can go into a$ but not into a. Comparing two
// strings gives a number, which is why OR accepts a$="x" on its left.
TEST(CheckExpression, Types) {
  ExpectLineCases({
      {"PRINT \"a\"+\"b\": IF a$=1 THEN STOP", ""},
      {"PRINT \"a\"+1", kTypeConflict},
      {"PRINT \"a\"-\"b\"", kTypeConflict},
      {"PRINT -\"a\"", kTypeConflict},
      {"PRINT a*-b: LET a=:", ""},
      {"LET a$=a$ AND n: LET a=a AND n: LET a=a$=\"x\" OR b$<>\"y\"", ""},
      {"LET a=a$ AND n", kBadAssignment},
      {"PRINT a$ OR 1", kOrLeft},
      {"PRINT 1 AND \"x\"", LineError("\"AND\" requires a numeric right value")},
      {"GO TO \"x\"", kNumeric},
      {"LET a=VAL 1", LineError("Expected string expression")},
      {"LET a=USR a$", ""},  // an address or a machine-code name
      // FN has the type of its name.
      {"LET a$=FN b$()+FN d$(1): PRINT FN a(1,\"x\");FN a()", ""},
      {"LET a$=FN b()", kBadAssignment},
  });
}

// The {XX} escapes place a byte that the pre-processing pass sees only as plain characters. {22}
// is a quote, so the unended string gets past the quote check there and is reported by the
// checker; {3A} is a colon inside brackets.
TEST(CheckExpression, Operands) {
  ExpectLineCases({
      {"PRINT (1)(2)", LineError("cannot slice a numerical value")},
      {"PRINT (\"ab\")(1 TO 1);\"ab\"(2)", ""},
      // A string is sliced as often as it likes.
      {"LET b$=a$(2 TO 5)(1)+\"abc\"(2)(1)+(\"ab\")(1)(1)", ""},
      {"PRINT (1 2)", ExpectedError("\")\"", "2")},
      {"PRINT (a$ b)", ExpectedError("\")\"", "b")},
      {"PRINT (1+{3A})", LineError("too few closing brackets")},
      {"PRINT {22}abc", LineError("Unexpected end of line")},
      {"PRINT {31}", ""},  // a digit without its number form
      {"LET a=INK 2", LineError("Unexpected keyword \"INK\"")},
      {"GO TO TAB 1", LineError("Unexpected token \"TAB\"")},
      {"PRINT TAB 5;\"x\";AT 1,2;PI;RND;INKEY$", ""},
      {"PRINT SIN", LineError("Unexpected end of statement")},
      {"LET a=BIN 101+BIN 0", ""},
      {"LET a=BIN", LineError("Unexpected end of statement")},
      {"LET a=ATTR 1,2", LineError("Expected \"(\", but got \"1\"")},
      {"BEEP 1", ExpectedError("\",\"", "(eoln)")},
      {"LET 1=2", ExpectedError("variable", "1")},
      {"DIM a(5,\"x\")", LineError("\"DIM\" requires numeric dimensions")},
      {"DIM a(5{3A})", LineError("Unexpected end of statement")},
      {"DIM a(): DATA 1,\"a\",b$", ""},
      {"DATA 1;2", ExpectedError("\",\"", ";")},
  });
}

TEST(CheckExpression, UserDefinedGraphics) {
  ExpectLineCases({
      {"PRINT USR \"a\";USR \"U\"+1", ""},
      {"PRINT USR \"v\"", LineError("Bad UDG \"v\"")},
      {"PRINT USR \"ab\"", LineError("An UDG name may be only 1 letter")},
  });
  // Run without -q and outside ExpectLineCases, because the note is looked for on stdout.
  RunOutcome r = RunTambrix("10 PRINT USR \"t\"\n", {"prog.bas"});
  EXPECT_NE(std::string::npos, r.out.find("Note: this program can only be used in 48K mode\n"));
  r = RunTambrix("10 SPECTRUM\n20 PRINT USR \"u\"\n", {"-q", "prog.bas"});
  EXPECT_EQ(
      "ERROR - Line 20 contains UDGs 'T' and/or 'U'\nbut the program was already marked 128K\n",
      r.err);
}

// A function written without brackets takes a single operand, inside
// subscripts and other functions' brackets too; between its own brackets
// operators continue it. NOT reaches up to AND or OR.
TEST(CheckExpression, FunctionOperands) {
  // VAL a$+b$ reads as (VAL a$)+b$, a number plus a string, while LEN a$+1 adds two numbers.
  ExpectLineCases({
      {"PRINT ATTR (1+1,2);LEN a$+1;ATTR (FN a(1)+1,2);ATTR (LEN a$-1,2)", ""},
      {"PRINT VAL a$+b$", kTypeConflict},
      {"IF c<>LEN m$ OR z=1 THEN LET k=CODE a$ OR 1", ""},
      {"PRINT STR$ n OR 1", kOrLeft},
      {"IF NOT a$=b$ THEN LET x=NOT a+b: LET x=NOT a OR b", ""},
      {"PRINT NOT a$", kNumeric},
      {"LET a=SGN -1+ABS -x+PEEK (23672+256*PEEK 23673)", ""},
  });
}

TEST(CheckExpression, ValidExpressions) {
  ExpectListingConverts(
      "10 LET x=SIN (a+1)*2+PEEK 23672+256*PEEK 23673\n"
      "20 PRINT CHR$ (65+x);STR$ (a*2);VAL \"12\"+1;CHR$ 65+CHR$ 66\n"
      "30 IF ATTR (y,x)=56 THEN PRINT POINT (x,y);SCREEN$ (a(1)+1,b)\n"
      "40 LET x=x+(a=1)-(b>2): LET a=-a: LET a=2^-1: LET a=NOT (a AND b)\n"
      "50 LET a=INT (RND*10)+1: PRINT INT -2.5;1e10;.5;\"\"\"\";\"a\"\"b\"\n"
      "60 IF (a=1) OR (b=2) THEN LET s$=\"x\" AND a=1: LET a$=VAL$ \"a$\"\n"
      "70 IF NOT INKEY$=\"\" THEN LET a=CODE INKEY$+LEN STR$ a\n"
      "80 LET a=FN b$()=\"x\": PRINT INKEY$ #1;USR \"a\"+1\n");
}

}  // namespace
