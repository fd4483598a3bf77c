/*
 * Checks how variable names, subscripts and string slices are parsed. The line tables compare only
 * the error texts, while the direct calls to CheckVariable also compare its results and the place
 * where it leaves the cursor. The subscript mode passed by the caller decides whether a bracket is
 * read, left alone or refused.
 */
#include <cstring>

#include "checker/check_cases.h"
#include "checker/checks.h"
#include "tokeniser/token_table.h"

namespace {

const std::string kIndexNumeric = LineError("Variables indices must be numeric");
const std::string kSliceNumeric = LineError("Slice values must be numeric");
const std::string kArrayName = LineError("Arrays can only have single character names");

// An index may be missing beside a comma, as in a(1,) or a(,2), but an empty bracket is an error.
// A slice behind a comma has to be the last item, and only a string array may have one.
TEST(CheckVariable, References) {
  ExpectLineCases({
      {"PRINT a;a1b2;abc;a$: READ a,a1b2,abc,a$: DIM abc(5): PRINT FN abc(1)", ""},
      {"PRINT ab$", LineError("String variables can only have single character names")},
      {"PRINT abc(1)", kArrayName},
      {"FOR abc(1)=1 TO 2", kArrayName},
      {"NEXT a(1)", LineError("Slicing/Indexing not allowed")},
      {"PRINT a(1);a(1,2,3);a$(5);a$(2 TO 4);a$( TO 3);a$(2 TO );a$( TO )", ""},
      {"PRINT a(1,);a(,2): LET a(1,)=1", ""},
      {"PRINT a()", LineError("Empty array index not allowed")},
      {"PRINT a(b$)", kIndexNumeric},
      {"PRINT a(1;2)", LineError("Unexpected index character \";\"")},
      {"PRINT a(1 TO 2)", LineError("Only character strings can be sliced")},
      {"LET a$(1 TO 2)=\"x\": LET a$( TO 2)=\"x\"", ""},  // a slice can be assigned
      {"LET a( TO 2)=1", LineError("Only character strings can be sliced")},
      {"PRINT a$(1 TO 2,3)", ExpectedError("\")\"", ",")},
      // The last item of a string array's index list may slice the element.
      {"PRINT a$(1,2 TO 3);b$(1, TO 32);a$(1,2,3 TO )", ""},
      {"PRINT b$(1, TO \"x\")", kIndexNumeric},
      {"PRINT b$(1,2 TO 3 TO 4)", ExpectedError("\")\"", "TO")},
      {"PRINT a(1,2 TO 3)", ExpectedError("\",\"", "TO")},
      // Subscripts leave a bracketless function's operand single.
      {"PRINT a$(1 TO LEN a$-1);g$(1 TO (LEN(g$)-1));ATTR (a(1)+1,2);LEN a$(1)+1", ""},
      {"PRINT a(VAL a$+b$)", LineError("Type conflict in expression")},
  });
}

TEST(CheckSlice, Slices) {
  ExpectLineCases({
      {"PRINT \"abc\"();\"abc\"(3);\"abc\"(2 TO );\"abc\"( TO 5);\"abc\"( TO )", ""},
      {"PRINT \"abc\"(1,2)", LineError("Unexpected index character")},
      {"PRINT \"abc\"(\"x\")", kSliceNumeric},
      {"PRINT \"abc\"(1 TO \"x\")", kSliceNumeric},
      {"PRINT \"abc\"(1 TO 2 TO 3)", ExpectedError("\")\"", "TO")},
  });
}

// The results and the cursor, which callers rely on.
struct VariableCase {
  const char* copy;  // checking-copy bytes, 13 appended
  SubscriptMode mode;
  bool ok, isNumeric;
  int nameLength;
  const char* rest;  // left at the cursor
};

// Text that starts no variable returns false with length 0, no message and the cursor unmoved, so
// the caller can try something else. The '$' is not counted in the length: a$ gives 1.
TEST(CheckVariable, Results) {
  const VariableCase cases[] = {
      {"1a", SUBSCRIPT_INDEX_OR_SLICE, false, true, 0, "1a"},  // no message
      {"+", SUBSCRIPT_IGNORED, false, true, 0, "+"},
      {"abc(1)", SUBSCRIPT_IGNORED, true, true, 3, "(1)"},
      {"a$(1)=", SUBSCRIPT_IGNORED, true, false, 1, "(1)="},
      {"a$(2\x0e\xCC)=", SUBSCRIPT_INDEX_OR_SLICE, true, false, 1, "="},
      {"a(1\x0e,2\x0e)+", SUBSCRIPT_INDEX_ONLY, true, true, 1, "+"},
      {"x1$", SUBSCRIPT_FORBIDDEN, false, true, 2, "$"},
  };
  for (const VariableCase& c : cases) {
    SCOPED_TRACE(c.copy);
    CapturedErrors errors;
    std::string copy = std::string(c.copy) + "\r";
    Statement s{errors.run, 10, 1, TOKEN_PRINT, reinterpret_cast<const uint8_t*>(copy.data())};
    // Starts as the opposite of the expected value, and the length below as -1, so results that
    // are never set cannot pass.
    bool isNumeric = !c.isNumeric;
    int nameLength = -1;
    EXPECT_EQ(c.ok, CheckVariable(s, isNumeric, nameLength, c.mode));
    EXPECT_EQ(c.isNumeric, isNumeric);
    EXPECT_EQ(c.nameLength, nameLength);
    EXPECT_EQ(std::string(c.rest) + "\r", reinterpret_cast<const char*>(s.cursor));
    // A failure with a name already read must have reported an error; success, or no name at all,
    // must stay silent.
    EXPECT_EQ(c.ok || c.nameLength == 0, errors.Text().empty());
  }
}

}  // namespace
