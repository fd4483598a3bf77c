// The operands that only statements use: LET's value, FOR/NEXT's variable,
// print lists, PLOT/DRAW/CIRCLE positions, PLAY strings, READ lists and
// DEF FN.
#include "checker/checks.h"
#include "base/report.h"
#include "tokeniser/token_table.h"

namespace {

// INK to OVER (and DATA) inside a print list or a coordinate list.
bool IsColourItem(uint8_t code) {
  return code != ':' && TokenTable[code].kind == KIND_DUAL;
}

// CheckVariable's silent failure (no name at all) gets the caller's
// message; any other failure has printed its own.
bool CheckNamedVariable(int lineNumber, int statementNumber,
                        uint8_t contextToken, Cursor& cursor, bool& isNumeric,
                        int& nameLength, SubscriptMode mode) {
  if (CheckVariable(lineNumber, statementNumber, contextToken, cursor,
                    isNumeric, nameLength, mode)) {
    return true;
  }
  if (nameLength == 0) {
    ReportExpected(lineNumber, statementNumber, "variable", *cursor);
  }
  return false;
}

bool SingleCharacterNameRequired(int lineNumber, int statementNumber) {
  ReportError(
      "ERROR in line %d, statement %d - Wrong variable type; must be single "
      "character\n",
      lineNumber, statementNumber);
  return false;
}

bool CheckPrintItem(int lineNumber, int statementNumber, uint8_t contextToken,
                    Cursor& cursor);

// INPUT ( items ): a bracket in INPUT is printed, not read, and may hold a
// whole print list, as in INPUT ("Player ";p;" name? ");n$.
bool CheckInputPrompt(int lineNumber, int statementNumber, Cursor& cursor) {
  ++cursor;
  for (;;) {
    while (*cursor == ';' || *cursor == ',' || *cursor == '\'') ++cursor;
    if (*cursor == ')') {
      ++cursor;
      return true;
    }
    if (IsEndOfStatement(*cursor)) {
      return ReportExpected(lineNumber, statementNumber, "\")\"", *cursor);
    }
    if (!CheckPrintItem(lineNumber, statementNumber, TOKEN_PRINT, cursor)) {
      return false;
    }
  }
}

// item -> '#' num | colour num | TAB num | AT num ',' num
//       | LINE string-variable (INPUT only) | expression
bool CheckPrintItem(int lineNumber, int statementNumber, uint8_t contextToken,
                    Cursor& cursor) {
  uint8_t code = *cursor;
  if (code == '#') {
    ++cursor;
    return CheckStreamNumber(lineNumber, statementNumber, contextToken,
                             cursor);
  }
  if (IsColourItem(code) || code == TOKEN_TAB) {
    ++cursor;
    return CheckNumericExpression(lineNumber, statementNumber, contextToken,
                                  cursor);
  }
  if (code == TOKEN_AT) {
    ++cursor;
    if (!CheckNumericExpression(lineNumber, statementNumber, contextToken,
                                cursor) ||
        !RequireOperand(lineNumber, statementNumber, cursor)) {
      return false;
    }
    if (*cursor != ',') {
      return ReportExpected(lineNumber, statementNumber, "\",\"", *cursor);
    }
    ++cursor;
    return CheckNumericExpression(lineNumber, statementNumber, contextToken,
                                  cursor);
  }
  if (code == TOKEN_LINE && contextToken == TOKEN_INPUT) {
    ++cursor;
    bool isNumeric = true;
    int nameLength = 0;
    // A string slice or array element may take the line as well.
    if (!CheckNamedVariable(lineNumber, statementNumber, contextToken, cursor,
                            isNumeric, nameLength, SUBSCRIPT_INDEX_OR_SLICE)) {
      return false;
    }
    if (isNumeric) {
      ReportError(
          "ERROR in line %d, statement %d - INPUT LINE requires an "
          "alphanumeric variable\n",
          lineNumber, statementNumber);
      return false;
    }
    return true;
  }
  if (code == '(' && contextToken == TOKEN_INPUT) {
    return CheckInputPrompt(lineNumber, statementNumber, cursor);
  }
  Cursor start = cursor;
  bool isNumeric = true;
  if (!CheckExpression(lineNumber, statementNumber, contextToken, cursor,
                       isNumeric, 0)) {
    return false;
  }
  // Nothing here can start an item: going round again would never end.
  if (cursor == start) {
    ReportError(
        "ERROR in line %d, statement %d - Expected end of statement, but got "
        "\"%s\"\n",
        lineNumber, statementNumber, CodeName(*cursor));
    return false;
  }
  return true;
}

}  // namespace

// LET target '=' -> expression of the target's type
bool CheckAssignedExpression(int lineNumber, int statementNumber,
                             uint8_t contextToken, Cursor& cursor,
                             bool targetIsNumeric) {
  bool isNumeric = true;
  if (!CheckExpression(lineNumber, statementNumber, contextToken, cursor,
                       isNumeric, 0)) {
    return false;
  }
  if (isNumeric != targetIsNumeric) {
    ReportError(
        "ERROR in line %d, statement %d - Bad assignment expression type\n",
        lineNumber, statementNumber);
    return false;
  }
  return true;
}

// FOR/NEXT -> letter (numeric, one letter, no subscript)
bool CheckControlVariable(int lineNumber, int statementNumber,
                          uint8_t contextToken, Cursor& cursor) {
  bool isNumeric = true;
  int nameLength = 0;
  if (!CheckNamedVariable(lineNumber, statementNumber, contextToken, cursor,
                          isNumeric, nameLength, SUBSCRIPT_FORBIDDEN)) {
    return false;
  }
  if (nameLength != 1 || !isNumeric) {
    ReportError("ERROR in line %d, statement %d - Wrong variable type\n",
                lineNumber, statementNumber);
    return false;
  }
  return true;
}

// PRINT/LPRINT/INPUT -> { ';' | ',' | '\'' | item }
bool CheckPrintItems(int lineNumber, int statementNumber, uint8_t contextToken,
                     Cursor& cursor) {
  for (;;) {
    while (*cursor == ';' || *cursor == ',' || *cursor == '\'') ++cursor;
    if (IsEndOfStatement(*cursor)) return true;
    if (!CheckPrintItem(lineNumber, statementNumber, contextToken, cursor)) {
      return false;
    }
  }
}

// PLOT/DRAW/CIRCLE -> { colour num ';' } num ',' num
bool CheckPlotOperands(int lineNumber, int statementNumber,
                       uint8_t contextToken, Cursor& cursor) {
  for (;;) {
    if (!RequireOperand(lineNumber, statementNumber, cursor)) return false;
    if (!IsColourItem(*cursor)) break;
    ++cursor;
    if (!CheckNumericExpression(lineNumber, statementNumber, contextToken,
                                cursor) ||
        !RequireOperand(lineNumber, statementNumber, cursor)) {
      return false;
    }
    if (*cursor != ';') {
      return ReportExpected(lineNumber, statementNumber, "\";\"", *cursor);
    }
    ++cursor;
  }
  return CheckTwoNumbers(lineNumber, statementNumber, contextToken, cursor);
}

// PLAY -> string { ',' string }
bool CheckStringParameters(int lineNumber, int statementNumber,
                           uint8_t contextToken, Cursor& cursor) {
  for (;;) {
    bool isNumeric = true;
    if (!CheckExpression(lineNumber, statementNumber, contextToken, cursor,
                         isNumeric, 0)) {
      return false;
    }
    // An empty parameter counts as numeric, so a stray ')' ends up here too.
    if (isNumeric) {
      ReportError(
          "ERROR in line %d, statement %d - \"%s\" requires string "
          "parameters\n",
          lineNumber, statementNumber, CodeName(contextToken));
      return false;
    }
    if (IsEndOfStatement(*cursor)) return true;
    if (*cursor == ',') {
      ++cursor;
    } else if (*cursor != ')') {
      return ReportExpected(lineNumber, statementNumber, "\",\"", *cursor);
    }
  }
}

// READ -> variable { ',' variable }; elements and string slices allowed
bool CheckReadList(int lineNumber, int statementNumber, uint8_t contextToken,
                   Cursor& cursor) {
  for (;;) {
    bool isNumeric = true;
    int nameLength = 0;
    if (!CheckNamedVariable(lineNumber, statementNumber, contextToken, cursor,
                            isNumeric, nameLength, SUBSCRIPT_INDEX_OR_SLICE)) {
      return false;
    }
    if (IsEndOfStatement(*cursor)) return true;
    if (*cursor != ',') {
      return ReportExpected(lineNumber, statementNumber, "\",\"", *cursor);
    }
    ++cursor;
  }
}

// DEF FN -> letter ['$'] [ '(' [ param { ',' param } ] ')' ] '=' expression
// Every parameter carries a lone NUMBER_MARKER (its placeholder) behind it;
// so does an empty list, which is written '(' NUMBER_MARKER ')'.
bool CheckFunctionDefinition(int lineNumber, int statementNumber,
                             uint8_t contextToken, Cursor& cursor) {
  bool isNumeric = true;
  int nameLength = 0;
  if (!CheckNamedVariable(lineNumber, statementNumber, contextToken, cursor,
                          isNumeric, nameLength, SUBSCRIPT_IGNORED)) {
    return false;
  }
  if (nameLength != 1) {
    return SingleCharacterNameRequired(lineNumber, statementNumber);
  }
  if (*cursor == '(') {
    ++cursor;
    if (!RequireOperand(lineNumber, statementNumber, cursor)) return false;
    if (*cursor == ')') {
      ReportError(
          "ERROR in line %d, statement %d - Empty parameter array not "
          "allowed\n",
          lineNumber, statementNumber);
      return false;
    }
    if (cursor[0] == NUMBER_MARKER && cursor[1] == ')') ++cursor;
    while (*cursor != ')') {
      if (!CheckNamedVariable(lineNumber, statementNumber, contextToken,
                              cursor, isNumeric, nameLength,
                              SUBSCRIPT_IGNORED)) {
        return false;
      }
      if (nameLength != 1) {
        return SingleCharacterNameRequired(lineNumber, statementNumber);
      }
      if (*cursor != NUMBER_MARKER) {
        return ReportExpected(lineNumber, statementNumber, "number marker",
                              *cursor);
      }
      ++cursor;
      if (!RequireOperand(lineNumber, statementNumber, cursor)) return false;
      if (*cursor == ',') {
        ++cursor;
      } else if (*cursor != ')') {
        return ReportExpected(lineNumber, statementNumber, "\",\"", *cursor);
      }
    }
    ++cursor;
  }
  if (!RequireOperand(lineNumber, statementNumber, cursor)) return false;
  if (*cursor != '=') {
    return ReportExpected(lineNumber, statementNumber, "\"=\"", *cursor);
  }
  ++cursor;
  if (!RequireOperand(lineNumber, statementNumber, cursor)) return false;
  bool bodyIsNumeric = true;
  return CheckExpression(lineNumber, statementNumber, contextToken, cursor,
                         bodyIsNumeric, 0);
}
