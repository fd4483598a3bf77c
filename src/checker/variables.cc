// Variable references and slices of string values.
#include "checker/checks.h"
#include "base/report.h"
#include "base/char_class.h"
#include "tokeniser/token_table.h"

namespace {

// One index or slice bound; an empty one (cursor on ')', ',', TO) counts as
// numeric and does not move the cursor.
bool CheckNumericItem(int lineNumber, int statementNumber, Cursor& cursor,
                      const char* stringMessage) {
  bool isNumeric = true;
  if (!CheckExpression(lineNumber, statementNumber, '(', cursor, isNumeric, 0)) {
    return false;
  }
  if (!isNumeric) {
    ReportError(stringMessage, lineNumber, statementNumber);
    return false;
  }
  return true;
}

constexpr const char* INDEX_NOT_NUMERIC =
    "ERROR in line %d, statement %d - Variables indices must be numeric\n";
constexpr const char* SLICE_NOT_NUMERIC =
    "ERROR in line %d, statement %d - Slice values must be numeric\n";

bool ReportSlicingToken(int lineNumber, int statementNumber) {
  ReportError(
      "ERROR in line %d, statement %d - Slicing token \"TO\" inappropriate "
      "for arrays\n",
      lineNumber, statementNumber);
  return false;
}

// cursor on TO. slice -> TO [num] ')'
bool CheckSliceTail(int lineNumber, int statementNumber, Cursor& cursor) {
  ++cursor;
  if (!CheckNumericItem(lineNumber, statementNumber, cursor, INDEX_NOT_NUMERIC)) {
    return false;
  }
  if (*cursor != ')') {
    ReportExpected(lineNumber, statementNumber, "\")\"", *cursor);
    return false;
  }
  ++cursor;
  return true;
}

}  // namespace

// var -> letter { letter | digit } [ '$' ] [ '(' subscript ')' ]
// subscript -> index { ',' index } [ TO [num] ]   (a slice only for strings)
//            | [num] TO [num]
bool CheckVariable(int lineNumber, int statementNumber, uint8_t, Cursor& cursor,
                   bool& isNumeric, int& nameLength, SubscriptMode mode) {
  isNumeric = true;
  nameLength = 0;
  if (!IsLetter(*cursor)) return false;
  nameLength = 1;
  ++cursor;
  while (IsLetter(*cursor) || IsDigit(*cursor)) {
    ++nameLength;
    ++cursor;
  }
  if (*cursor == '$') {
    if (nameLength > 1) {
      ReportError(
          "ERROR in line %d, statement %d - String variables can only have "
          "single character names\n",
          lineNumber, statementNumber);
      return false;
    }
    ++cursor;
    isNumeric = false;
  }
  if (mode == SUBSCRIPT_IGNORED || *cursor != '(') return true;

  if (nameLength > 1) {
    ReportError(
        "ERROR in line %d, statement %d - Arrays can only have single "
        "character names\n",
        lineNumber, statementNumber);
    return false;
  }
  if (mode == SUBSCRIPT_FORBIDDEN) {
    ReportError("ERROR in line %d, statement %d - Slicing/Indexing not allowed\n",
                lineNumber, statementNumber);
    return false;
  }
  ++cursor;
  if (*cursor == ')') {
    ReportError("ERROR in line %d, statement %d - Empty array index not allowed\n",
                lineNumber, statementNumber);
    return false;
  }

  if (*cursor != TOKEN_TO) {
    if (!CheckNumericItem(lineNumber, statementNumber, cursor, INDEX_NOT_NUMERIC)) {
      return false;
    }
    if (*cursor == ')') {
      ++cursor;
      return true;
    }
    if (*cursor != TOKEN_TO && *cursor != ',') {
      ReportError(
          "ERROR in line %d, statement %d - Unexpected index character "
          "\"%c\"\n",
          lineNumber, statementNumber, *cursor);
      return false;
    }
  }
  if (*cursor == TOKEN_TO) {
    if (mode == SUBSCRIPT_INDEX_ONLY) {
      return ReportSlicingToken(lineNumber, statementNumber);
    }
    if (isNumeric) {
      ReportError(
          "ERROR in line %d, statement %d - Only character strings can be "
          "sliced\n",
          lineNumber, statementNumber);
      return false;
    }
    return CheckSliceTail(lineNumber, statementNumber, cursor);
  }

  // Index list. In a string array the last item may be a slice of the
  // element, with or without an index before its TO.
  for (;;) {
    ++cursor;  // past ','
    if (!isNumeric && *cursor == TOKEN_TO) break;
    if (!CheckNumericItem(lineNumber, statementNumber, cursor, INDEX_NOT_NUMERIC)) {
      return false;
    }
    if (*cursor == ')') {
      ++cursor;
      return true;
    }
    if (!isNumeric && *cursor == TOKEN_TO) break;
    if (*cursor != ',') {
      ReportExpected(lineNumber, statementNumber, "\",\"", *cursor);
      return false;
    }
  }
  if (mode == SUBSCRIPT_INDEX_ONLY) {
    return ReportSlicingToken(lineNumber, statementNumber);
  }
  return CheckSliceTail(lineNumber, statementNumber, cursor);
}

// cursor on '('. slice -> '(' [num] [ TO [num] ] ')'
bool CheckSlice(int lineNumber, int statementNumber, uint8_t, Cursor& cursor) {
  ++cursor;
  if (*cursor == ')') {
    ++cursor;
    return true;
  }
  if (*cursor != TOKEN_TO) {
    if (!CheckNumericItem(lineNumber, statementNumber, cursor, SLICE_NOT_NUMERIC)) {
      return false;
    }
    if (*cursor == ')') {
      ++cursor;
      return true;
    }
    if (*cursor != TOKEN_TO) {
      ReportError("ERROR in line %d, statement %d - Unexpected index character\n",
                  lineNumber, statementNumber);
      return false;
    }
  }
  ++cursor;  // past TO
  if (*cursor == ')') {
    ++cursor;
    return true;
  }
  if (!CheckNumericItem(lineNumber, statementNumber, cursor, SLICE_NOT_NUMERIC)) {
    return false;
  }
  if (*cursor != ')') {
    ReportExpected(lineNumber, statementNumber, "\")\"", *cursor);
    return false;
  }
  ++cursor;
  return true;
}
