// Variable references and slices of string values.
#include "checker/checks.h"
#include "base/report.h"
#include "base/char_class.h"
#include "tokeniser/token_table.h"

namespace {

// One index or slice bound; an empty one (cursor on ')', ',', TO) counts as
// numeric and does not move the cursor.
bool CheckNumericItem(Statement& s, const char* stringMessage) {
  // Starts as true so that an item CheckExpression leaves untouched passes the numeric test below.
  bool isNumeric = true;
  Cursor start = s.cursor;
  if (!OnBehalfOf(s, '(', [&] { return CheckExpression(s, isNumeric, 0); })) {
    return false;
  }
  if (!isNumeric) {
    // The cursor has already moved past a string item, so its start goes into faultAt, which
    // CheckLineSyntax prefers to the cursor when it places the fault.
    s.faultAt = start;
    ReportError(s.run, stringMessage, s.lineNumber, s.statementNumber);
    return false;
  }
  return true;
}

// CheckNumericItem uses these texts as format strings, so each must take exactly two ints: line,
// then statement.
constexpr const char* INDEX_NOT_NUMERIC =
    "ERROR in line %d, statement %d - Variables indices must be numeric\n";
constexpr const char* SLICE_NOT_NUMERIC =
    "ERROR in line %d, statement %d - Slice values must be numeric\n";

bool ReportSlicingToken(const Statement& s) {
  ReportError(s.run,
      "ERROR in line %d, statement %d - Slicing token \"TO\" inappropriate "
      "for arrays\n",
      s.lineNumber, s.statementNumber);
  return false;
}

// cursor on TO. slice -> TO [num] ')'
bool CheckSliceTail(Statement& s) {
  // For a$(2 TO ) the cursor now stands on ')', which CheckNumericItem accepts as an empty bound.
  ++s.cursor;
  if (!CheckNumericItem(s, INDEX_NOT_NUMERIC)) return false;
  if (*s.cursor != ')') {
    ReportExpected(s, "\")\"", *s.cursor);
    return false;
  }
  ++s.cursor;
  return true;
}

}  // namespace

// var -> letter { letter | digit } [ '$' ] [ '(' subscript ')' ]
// subscript -> index { ',' index } [ TO [num] ]   (a slice only for strings)
//            | [num] TO [num]
bool CheckVariable(Statement& s, bool& isNumeric, int& nameLength, SubscriptMode mode) {
  // Both results are set before the first exit. False with nameLength 0 means no letter stood
  // here: nothing was reported and the cursor has not moved.
  isNumeric = true;
  nameLength = 0;
  if (!IsLetter(*s.cursor)) return false;
  nameLength = 1;
  ++s.cursor;
  // The checking copy holds no spaces, so a name typed as "my var" is read as one name of length
  // 5.
  while (IsLetter(*s.cursor) || IsDigit(*s.cursor)) {
    ++nameLength;
    ++s.cursor;
  }
  // The '$' is not counted in nameLength, so a$ has length 1.
  if (*s.cursor == '$') {
    if (nameLength > 1) {
      ReportError(s.run,
          "ERROR in line %d, statement %d - String variables can only have "
          "single character names\n",
          s.lineNumber, s.statementNumber);
      return false;
    }
    ++s.cursor;
    isNumeric = false;
  }
  // With SUBSCRIPT_IGNORED the cursor stays on the '(' for the caller.
  if (mode == SUBSCRIPT_IGNORED || *s.cursor != '(') return true;

  // Longer string names were refused above, so this can only be a numeric name.
  if (nameLength > 1) {
    ReportError(s.run,
        "ERROR in line %d, statement %d - Arrays can only have single "
        "character names\n",
        s.lineNumber, s.statementNumber);
    return false;
  }
  if (mode == SUBSCRIPT_FORBIDDEN) {
    ReportError(s.run, "ERROR in line %d, statement %d - Slicing/Indexing not allowed\n",
                s.lineNumber, s.statementNumber);
    return false;
  }
  ++s.cursor;
  if (*s.cursor == ')') {
    ReportError(s.run, "ERROR in line %d, statement %d - Empty array index not allowed\n",
                s.lineNumber, s.statementNumber);
    return false;
  }

  // A leading TO, as in a$(TO 5), has no first index to read. Past this block the cursor is on TO
  // or ','.
  if (*s.cursor != TOKEN_TO) {
    if (!CheckNumericItem(s, INDEX_NOT_NUMERIC)) return false;
    if (*s.cursor == ')') {
      ++s.cursor;
      return true;
    }
    if (*s.cursor != TOKEN_TO && *s.cursor != ',') {
      ReportError(s.run,
          "ERROR in line %d, statement %d - Unexpected index character "
          "\"%c\"\n",
          s.lineNumber, s.statementNumber, *s.cursor);
      return false;
    }
  }
  if (*s.cursor == TOKEN_TO) {
    // The mode is tested before the type, so index-only callers get the array message for numeric
    // names too.
    if (mode == SUBSCRIPT_INDEX_ONLY) return ReportSlicingToken(s);
    if (isNumeric) {
      ReportError(s.run,
          "ERROR in line %d, statement %d - Only character strings can be "
          "sliced\n",
          s.lineNumber, s.statementNumber);
      return false;
    }
    return CheckSliceTail(s);
  }

  // Index list. In a string array the last item may be a slice of the
  // element, with or without an index before its TO.
  for (;;) {
    // Each pass begins on a ','. For a$(1,2 TO 3) the pass steps over it, reads 2 and leaves at
    // TO; a$(1,TO 3) leaves before reading an index.
    ++s.cursor;  // past ','
    if (!isNumeric && *s.cursor == TOKEN_TO) break;
    if (!CheckNumericItem(s, INDEX_NOT_NUMERIC)) return false;
    if (*s.cursor == ')') {
      ++s.cursor;
      return true;
    }
    // In a numeric array TO is no way out; it falls through to the missing comma message.
    if (!isNumeric && *s.cursor == TOKEN_TO) break;
    if (*s.cursor != ',') {
      ReportExpected(s, "\",\"", *s.cursor);
      return false;
    }
  }
  // Both breaks leave the cursor on TO, where CheckSliceTail must start and where a refusal is
  // marked.
  if (mode == SUBSCRIPT_INDEX_ONLY) return ReportSlicingToken(s);
  return CheckSliceTail(s);
}

// cursor on '('. slice -> '(' [num] [ TO [num] ] ')'
bool CheckSlice(Statement& s) {
  // Unlike a subscript in CheckVariable, a slice may be empty, as in (), and takes no ',' list.
  ++s.cursor;
  if (*s.cursor == ')') {
    ++s.cursor;
    return true;
  }
  if (*s.cursor != TOKEN_TO) {
    if (!CheckNumericItem(s, SLICE_NOT_NUMERIC)) return false;
    // A single position such as (3) ends here without TO.
    if (*s.cursor == ')') {
      ++s.cursor;
      return true;
    }
    if (*s.cursor != TOKEN_TO) {
      ReportError(s.run, "ERROR in line %d, statement %d - Unexpected index character\n",
                  s.lineNumber, s.statementNumber);
      return false;
    }
  }
  ++s.cursor;  // past TO
  // An open upper bound, as in (2 TO ) or (TO ), ends here.
  if (*s.cursor == ')') {
    ++s.cursor;
    return true;
  }
  if (!CheckNumericItem(s, SLICE_NOT_NUMERIC)) return false;
  if (*s.cursor != ')') {
    ReportExpected(s, "\")\"", *s.cursor);
    return false;
  }
  ++s.cursor;
  return true;
}
