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
bool CheckNamedVariable(Statement& s, bool& isNumeric, int& nameLength,
                        SubscriptMode mode) {
  if (CheckVariable(s, isNumeric, nameLength, mode)) return true;
  if (nameLength == 0) ReportExpected(s, "variable", *s.cursor);
  return false;
}

// name: where the name too long begins.
bool SingleCharacterNameRequired(Statement& s, Cursor name) {
  s.faultAt = name;
  ReportError(s.run,
      "ERROR in line %d, statement %d - Wrong variable type; must be single "
      "character\n",
      s.lineNumber, s.statementNumber);
  return false;
}

bool CheckPrintItem(Statement& s);

// INPUT ( items ): a bracket in INPUT is printed, not read, and may hold a
// whole print list, as in INPUT ("Player ";p;" name? ");n$.
bool CheckInputPrompt(Statement& s) {
  ++s.cursor;
  for (;;) {
    while (*s.cursor == ';' || *s.cursor == ',' || *s.cursor == '\'') {
      ++s.cursor;
    }
    if (*s.cursor == ')') {
      ++s.cursor;
      return true;
    }
    if (IsEndOfStatement(*s.cursor)) {
      return ReportExpected(s, "\")\"", *s.cursor);
    }
    if (!OnBehalfOf(s, TOKEN_PRINT, [&] { return CheckPrintItem(s); })) {
      return false;
    }
  }
}

// item -> '#' num | colour num | TAB num | AT num ',' num
//       | LINE string-variable (INPUT only) | expression
bool CheckPrintItem(Statement& s) {
  uint8_t code = *s.cursor;
  if (code == '#') {
    ++s.cursor;
    return CheckStreamNumber(s);
  }
  if (IsColourItem(code) || code == TOKEN_TAB) {
    ++s.cursor;
    return CheckNumericExpression(s);
  }
  if (code == TOKEN_AT) {
    ++s.cursor;
    if (!CheckNumericExpression(s) || !RequireOperand(s)) return false;
    if (*s.cursor != ',') return ReportExpected(s, "\",\"", *s.cursor);
    ++s.cursor;
    return CheckNumericExpression(s);
  }
  if (code == TOKEN_LINE && s.keyword == TOKEN_INPUT) {
    ++s.cursor;
    const Cursor variable = s.cursor;
    bool isNumeric = true;
    int nameLength = 0;
    // A string slice or array element may take the line as well.
    if (!CheckNamedVariable(s, isNumeric, nameLength,
                            SUBSCRIPT_INDEX_OR_SLICE)) {
      return false;
    }
    if (isNumeric) {
      s.faultAt = variable;
      ReportError(s.run,
          "ERROR in line %d, statement %d - INPUT LINE requires an "
          "alphanumeric variable\n",
          s.lineNumber, s.statementNumber);
      return false;
    }
    return true;
  }
  if (code == '(' && s.keyword == TOKEN_INPUT) return CheckInputPrompt(s);
  Cursor start = s.cursor;
  bool isNumeric = true;
  if (!CheckExpression(s, isNumeric, 0)) return false;
  // Nothing here can start an item: going round again would never end.
  if (s.cursor == start) {
    ReportError(s.run,
        "ERROR in line %d, statement %d - Expected end of statement, but got "
        "\"%s\"\n",
        s.lineNumber, s.statementNumber, CodeName(*s.cursor));
    return false;
  }
  return true;
}

}  // namespace

// LET target '=' -> expression of the target's type
bool CheckAssignedExpression(Statement& s, bool targetIsNumeric) {
  bool isNumeric = true;
  Cursor start = s.cursor;
  if (!CheckExpression(s, isNumeric, 0)) return false;
  if (isNumeric != targetIsNumeric) {
    s.faultAt = start;
    ReportError(s.run,
        "ERROR in line %d, statement %d - Bad assignment expression type\n",
        s.lineNumber, s.statementNumber);
    return false;
  }
  return true;
}

// FOR/NEXT -> letter (numeric, one letter, no subscript)
bool CheckControlVariable(Statement& s) {
  const Cursor variable = s.cursor;
  bool isNumeric = true;
  int nameLength = 0;
  if (!CheckNamedVariable(s, isNumeric, nameLength, SUBSCRIPT_FORBIDDEN)) {
    return false;
  }
  if (nameLength != 1 || !isNumeric) {
    s.faultAt = variable;
    ReportError(s.run, "ERROR in line %d, statement %d - Wrong variable type\n",
                s.lineNumber, s.statementNumber);
    return false;
  }
  return true;
}

// PRINT/LPRINT/INPUT -> { ';' | ',' | '\'' | item }
bool CheckPrintItems(Statement& s) {
  for (;;) {
    while (*s.cursor == ';' || *s.cursor == ',' || *s.cursor == '\'') {
      ++s.cursor;
    }
    if (IsEndOfStatement(*s.cursor)) return true;
    if (!CheckPrintItem(s)) return false;
  }
}

// PLOT/DRAW/CIRCLE -> { colour num ';' } num ',' num
bool CheckPlotOperands(Statement& s) {
  for (;;) {
    if (!RequireOperand(s)) return false;
    if (!IsColourItem(*s.cursor)) break;
    ++s.cursor;
    if (!CheckNumericExpression(s) || !RequireOperand(s)) return false;
    if (*s.cursor != ';') return ReportExpected(s, "\";\"", *s.cursor);
    ++s.cursor;
  }
  return CheckTwoNumbers(s);
}

// PLAY -> string { ',' string }
bool CheckStringParameters(Statement& s) {
  for (;;) {
    bool isNumeric = true;
    const Cursor start = s.cursor;
    if (!CheckExpression(s, isNumeric, 0)) return false;
    // An empty parameter counts as numeric, so a stray ')' ends up here too.
    if (isNumeric) {
      s.faultAt = start;
      ReportError(s.run,
          "ERROR in line %d, statement %d - \"%s\" requires string "
          "parameters\n",
          s.lineNumber, s.statementNumber, CodeName(s.keyword));
      return false;
    }
    if (IsEndOfStatement(*s.cursor)) return true;
    if (*s.cursor == ',') {
      ++s.cursor;
    } else if (*s.cursor != ')') {
      return ReportExpected(s, "\",\"", *s.cursor);
    }
  }
}

// READ -> variable { ',' variable }; elements and string slices allowed
bool CheckReadList(Statement& s) {
  for (;;) {
    bool isNumeric = true;
    int nameLength = 0;
    if (!CheckNamedVariable(s, isNumeric, nameLength,
                            SUBSCRIPT_INDEX_OR_SLICE)) {
      return false;
    }
    if (IsEndOfStatement(*s.cursor)) return true;
    if (*s.cursor != ',') return ReportExpected(s, "\",\"", *s.cursor);
    ++s.cursor;
  }
}

// DEF FN -> letter ['$'] [ '(' [ param { ',' param } ] ')' ] '=' expression
// Every parameter carries a lone NUMBER_MARKER (its placeholder) behind it;
// so does an empty list, which is written '(' NUMBER_MARKER ')'.
bool CheckFunctionDefinition(Statement& s) {
  bool isNumeric = true;
  int nameLength = 0;
  Cursor name = s.cursor;
  if (!CheckNamedVariable(s, isNumeric, nameLength, SUBSCRIPT_IGNORED)) {
    return false;
  }
  if (nameLength != 1) return SingleCharacterNameRequired(s, name);
  if (*s.cursor == '(') {
    ++s.cursor;
    if (!RequireOperand(s)) return false;
    if (*s.cursor == ')') {
      ReportError(s.run,
          "ERROR in line %d, statement %d - Empty parameter array not "
          "allowed\n",
          s.lineNumber, s.statementNumber);
      return false;
    }
    if (s.cursor[0] == NUMBER_MARKER && s.cursor[1] == ')') ++s.cursor;
    while (*s.cursor != ')') {
      name = s.cursor;
      if (!CheckNamedVariable(s, isNumeric, nameLength, SUBSCRIPT_IGNORED)) {
        return false;
      }
      if (nameLength != 1) return SingleCharacterNameRequired(s, name);
      if (*s.cursor != NUMBER_MARKER) {
        return ReportExpected(s, "number marker", *s.cursor);
      }
      ++s.cursor;
      if (!RequireOperand(s)) return false;
      if (*s.cursor == ',') {
        ++s.cursor;
      } else if (*s.cursor != ')') {
        return ReportExpected(s, "\",\"", *s.cursor);
      }
    }
    ++s.cursor;
  }
  if (!RequireOperand(s)) return false;
  if (*s.cursor != '=') return ReportExpected(s, "\"=\"", *s.cursor);
  ++s.cursor;
  if (!RequireOperand(s)) return false;
  bool bodyIsNumeric = true;
  return CheckExpression(s, bodyIsNumeric, 0);
}
