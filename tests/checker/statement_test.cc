#include "checker/checker.h"

#include "checker/check_cases.h"

namespace {

const std::string kKeywordError =
    "ERROR - Keyword (\"POINT\") error in line 10, statement 1\n";

TEST(CheckLineSyntax, Statements) {
  ExpectLineCases({
      {"PRINT 1: REM GO TO : LET ((", ""},
      {"RUN: LIST: RESTORE: CLEAR: RANDOMIZE: PRINT: LLIST", ""},
      {"GO TO", LineError("Unexpected end of line")},
      {"FOR i=1 TO 10: NEXT i: FOR j=1 TO 9 STEP 2: FOR k=1 TO 2", ""},
      {"FOR i=1", LineError("Unexpected end of line")},
      {"FOR i=1 TO 10 STEP", LineError("Unexpected end of line")},
      {"DRAW 10,20: DRAW 10,20,3: DRAW 1,2", ""},
      {"CIRCLE 10,20", LineError("Unexpected end of line")},
      {"LET a+1", LineError("Expected \"=\", but got \"+\"")},
      {"IF a:", LineError("Expected \"THEN\", but got \":\"")},
      {"CLS #: CLS", ""},
      {"CLS 5", LineError("Expected end of statement, but got \"5\"")},
      {"CLS #1", LineError("Expected end of statement, but got \"1\"")},
      {"GO TO {0E}", LineError("Expected end of statement, but got \"{0E}\"")},
      {"LIST #3: LIST #3,10: LLIST #3,", ""},
      {"LIST #3;10", ExpectedError("\",\"", ";")},
      // POINT's stream and position are single operands, as for a function.
      {"POINT #4;1: POINT #s;a", ""},
      {"POINT #4;a*2", LineError("Expected end of statement, but got \"*\"")},
      {"POINT #4", ExpectedError("\";\"", "(eoln)")},
      {"POINT 1", kKeywordError},
      {"IF a THEN SIN 1", "ERROR - Keyword (\"SIN\") error in line 10, statement 2\n"},
      // Statement numbers: surplus colons, THEN, and a colon in a keyword's
      // place count as statements.
      {"PRINT 1::PRINT a$+1", LineError("Type conflict in expression", 3)},
      {"IF a THEN PRINT a$+1", LineError("Type conflict in expression", 2)},
      {":PRINT a$+1", LineError("Type conflict in expression", 2)},
      {"IF a THEN :PRINT a$+1", LineError("Type conflict in expression", 3)},
      {"IF a THEN ::PRINT a$+1", LineError("Type conflict in expression", 4)},
      {"IF a THEN :: :PRINT a$+1", LineError("Type conflict in expression", 5)},
      {"::PRINT 1:", ""},
      // The checking copy: no spaces, and neither the five bytes of a number
      // (13 is 00 00 0D 00 00) nor a control code's parameters, even a quote.
      {"PRINT a b$", LineError("String variables can only have single character names")},
      {"PRINT 13;a$+1", LineError("Type conflict in expression")},
      {"PRINT \"{10}{22}a\"+1", LineError("Type conflict in expression")},
      {"PRINT \"{16}{22}{22}a\"+1", LineError("Type conflict in expression")},
  });
}

// Bodies the line loop cannot make: the copy is built from `length` bytes
// only and stops at the first 13 outside a number form.
struct BodyCase {
  const char* hex;
  size_t length;  // 0: the whole body
  std::string error;
};

TEST(CheckLineSyntax, CheckingCopyBounds) {
  const BodyCase cases[] = {
      {"F5 31 0E 00 00 0D 00 00 0D", 0, ""},                           // PRINT 13
      {"F5 31", 0, ""},                                                // no final 13
      {"F5 31 0E 00 0D", 0, ""},                                       // cut number form
      {"F5 22 61 0D 22 0D", 0, LineError("Unexpected end of line")},  // 13 in a string
      {"EC 31 0E 00 00 01 00 00 2B 22 0D", 7, ""},                     // GO TO 1, cut
      {"F5 10", 0, ""},                                                // control, no parameter
      {"", 0, ""},
  };
  for (const BodyCase& c : cases) {
    SCOPED_TRACE(c.hex);
    CapturedErrors errors;
    std::string body = FromHex(c.hex);
    size_t length = c.length ? c.length : body.size();
    EXPECT_EQ(c.error.empty(),
              CheckLineSyntax(errors.run, 10, reinterpret_cast<const uint8_t*>(body.data()), length));
    EXPECT_EQ(c.error, errors.Text());
  }
}

TEST(CheckLineSyntax, ValidStatementForms) {
  ExpectListingConverts(
      "10 BORDER 0: PAPER 7: INK 0: BRIGHT 1: CLS\n"
      "20 BEEP .5,0: OUT 254,0: POKE 23692,255: PAUSE 0\n"
      "30 IF a THEN IF b THEN GO SUB 1000\n"
      "40 IF INKEY$=\"\" THEN GO TO 40\n"
      "50 DIM b$(10,32): DIM a(3,3): DATA \"x\",1,-2: RESTORE 100\n"
      "60 CLEAR 32767: NEW : STOP : CONTINUE : RETURN : COPY\n"
      "70 RANDOMIZE USR 32768: CLEAR #: LIST 10: LLIST\n");
}

}  // namespace
