// The expression type checker and the class handlers that functions share
// with statements.
#include "checker/checks.h"
#include "base/report.h"
#include "base/run_state.h"
#include "base/char_class.h"
#include "tokeniser/token_table.h"

namespace {

// Where the expression being checked stands relative to the function whose
// operand it is. A function written without brackets (LEN a$, SIN x) takes a
// single operand; between its own literal brackets (ATTR (x+1,y)) operators
// continue the operand. Each function operand saves and restores the scope
// of the function around it, so another function's brackets never change it
// for the enclosing one, subscripts and slices leave it alone, and outside
// any function operand (the top level of a statement) it is NONE.
enum class FunctionScope { NONE, BARE, BRACKETED };
FunctionScope functionScope = FunctionScope::NONE;

bool IsComparison(uint8_t c) {
  return c == '=' || c == '<' || c == '>' || c == TOKEN_LESS_EQUAL ||
         c == TOKEN_GREATER_EQUAL || c == TOKEN_NOT_EQUAL;
}

bool IsFunctionToken(uint8_t code) {
  uint8_t kind = TokenTable[code].kind;
  return kind == KIND_NUMERIC_FUNCTION || kind == KIND_STRING_FUNCTION;
}

bool ReportTypeConflict(int lineNumber, int statementNumber) {
  ReportError("ERROR in line %d, statement %d - Type conflict in expression\n",
              lineNumber, statementNumber);
  return false;
}

// The type an FN call yields: that of the function's name.
bool FnNameIsNumeric(Cursor cursor) {
  if (!IsLetter(*cursor)) return true;
  while (IsLetter(*cursor) || IsDigit(*cursor)) ++cursor;
  return *cursor != '$';
}

// USR "x": a user-defined graphic, cursor on the opening quotation mark.
// The graphics T and U exist on the 48K machine only.
bool CheckUdgName(int lineNumber, int statementNumber, Cursor& cursor) {
  ++cursor;
  if (!RequireOperand(lineNumber, statementNumber, cursor)) return false;
  uint8_t letter = *cursor;
  if (letter >= 'a' && letter <= 'z') letter = static_cast<uint8_t>(letter - 32);
  if (letter < 'A' || letter > 'U') {
    ReportError("ERROR in line %d, statement %d - Bad UDG \"%s\"\n", lineNumber,
                statementNumber, CodeName(*cursor));
    return false;
  }
  ++cursor;
  if (!RequireOperand(lineNumber, statementNumber, cursor)) return false;
  if (*cursor != '"') {
    ReportError("ERROR in line %d, statement %d - An UDG name may be only 1 letter\n",
                lineNumber, statementNumber);
    return false;
  }
  if (letter == 'T' || letter == 'U') {
    MachineMode& mode = checkerRun->requirements.machineMode;
    if (mode == 0) {
      ReportError(
          "ERROR - Line %d contains UDGs 'T' and/or 'U'\nbut the program was "
          "already marked 128K\n",
          lineNumber);
      return false;
    }
    mode = 1;
  }
  ++cursor;
  return true;
}

// Interprets the class string of function token F, cursor behind F.
bool CheckFunctionOperands(int lineNumber, int statementNumber, uint8_t function,
                           Cursor& cursor) {
  const uint8_t* syntax = TokenTable[function].syntax;
  for (int i = 0; i < 8 && syntax[i] != 0; ++i) {
    uint8_t step = syntax[i];
    if (!RequireOperand(lineNumber, statementNumber, cursor)) return false;
    if (step >= 32) {
      if (*cursor != step) {
        ReportError("ERROR in line %d, statement %d - Expected \"%c\", but got \"%s\"\n",
                    lineNumber, statementNumber, step, CodeName(*cursor));
        return false;
      }
      if (step == '(') functionScope = FunctionScope::BRACKETED;
      if (step == ')') functionScope = FunctionScope::BARE;
      ++cursor;
      continue;
    }
    bool ok = true, ignored = true;
    switch (step) {
      case CLASS_VARIABLE:
        ok = CheckVariableOperand(lineNumber, statementNumber, function, cursor, ignored);
        break;
      case CLASS_OPTIONAL_NUMBER:
        ok = CheckOptionalNumber(lineNumber, statementNumber, function, cursor);
        break;
      case CLASS_PRINT_ITEMS:
        ok = CheckPrintItems(lineNumber, statementNumber, function, cursor);
        break;
      case CLASS_NUMBER:
        ok = CheckNumericExpression(lineNumber, statementNumber, function, cursor);
        break;
      case CLASS_TWO_NUMBERS:
        ok = CheckTwoNumbers(lineNumber, statementNumber, function, cursor);
        break;
      case CLASS_STRING:
        ok = CheckStringExpression(lineNumber, statementNumber, function, cursor);
        break;
      case CLASS_STRING_LIST:
        ok = CheckStringParameters(lineNumber, statementNumber, function, cursor);
        break;
      case CLASS_EXPRESSION_LIST:
        ok = CheckExpressionList(lineNumber, statementNumber, function, cursor);
        break;
      case CLASS_READ_LIST:
        ok = CheckReadList(lineNumber, statementNumber, function, cursor);
        break;
      default:  // classes without meaning for a function
        break;
    }
    if (!ok) return false;
  }
  if (function == TOKEN_INKEY && *cursor == '#') {
    ++cursor;
    return CheckStreamNumber(lineNumber, statementNumber, function, cursor);
  }
  return true;
}

// The running state of one CheckExpression call.
struct ExpressionState {
  bool valueIsNumeric = true;  // type of the operands so far
  bool typeKnown = false;      // an operand has fixed valueIsNumeric
  bool resultFixed = false;    // a comparison (or AND/OR) fixed the result
  bool resultIsNumeric = true;
};

bool ApplyTypeRule(int lineNumber, int statementNumber, ExpressionState& state,
                   bool operandIsNumeric) {
  if (!state.typeKnown) {
    state.typeKnown = true;
    state.valueIsNumeric = operandIsNumeric;
    return true;
  }
  if (operandIsNumeric != state.valueIsNumeric) {
    return ReportTypeConflict(lineNumber, statementNumber);
  }
  return true;
}

// A function token, cursor behind it.
bool CheckFunctionOperand(int lineNumber, int statementNumber, uint8_t contextToken,
                          Cursor& cursor, ExpressionState& state, uint8_t function) {
  uint8_t kind = TokenTable[function].kind;
  if (kind == KIND_PRINT_POSITION) {
    if (contextToken != TOKEN_PRINT && contextToken != TOKEN_LPRINT) {
      ReportError("ERROR in line %d, statement %d - Unexpected token \"%s\"\n",
                  lineNumber, statementNumber, CodeName(function));
      return false;
    }
  } else if (function == TOKEN_USR && *cursor == '"') {
    return CheckUdgName(lineNumber, statementNumber, cursor);
  } else {
    bool isNumeric = kind == KIND_NUMERIC_FUNCTION;
    if (function == TOKEN_FN) isNumeric = FnNameIsNumeric(cursor);
    if (!ApplyTypeRule(lineNumber, statementNumber, state, isNumeric)) return false;
  }
  FunctionScope enclosing = functionScope;
  functionScope = FunctionScope::BARE;
  bool ok = CheckFunctionOperands(lineNumber, statementNumber, function, cursor);
  functionScope = enclosing;
  return ok;
}

enum class Step { OPERAND, OPERATOR, END };

// A string value may be sliced again and again: a$(2 TO 5)(1), "abc"(2)(1).
bool CheckSlices(int lineNumber, int statementNumber, uint8_t contextToken,
                 Cursor& cursor) {
  while (*cursor == '(') {
    if (!CheckSlice(lineNumber, statementNumber, contextToken, cursor)) return false;
  }
  return true;
}

// One operand at the cursor. OPERATOR: go on with the operator step (also
// when nothing was read); END: the expression ends here.
bool CheckOperand(int lineNumber, int statementNumber, uint8_t contextToken,
                  Cursor& cursor, ExpressionState& state, int bracketLevel,
                  Step& next) {
  next = Step::OPERATOR;
  uint8_t code = *cursor;

  if (code == '(') {
    ++cursor;
    bool innerIsNumeric = true;
    if (!CheckExpression(lineNumber, statementNumber, '(', cursor, innerIsNumeric,
                         bracketLevel + 1) ||
        !ApplyTypeRule(lineNumber, statementNumber, state, innerIsNumeric)) {
      return false;
    }
    if (*cursor != ')') {
      ReportExpected(lineNumber, statementNumber, "\")\"", *cursor);
      return false;
    }
    ++cursor;
    if (*cursor == '(') {
      if (innerIsNumeric) {
        ReportError("ERROR in line %d, statement %d - cannot slice a numerical value\n",
                    lineNumber, statementNumber);
        return false;
      }
      return CheckSlices(lineNumber, statementNumber, contextToken, cursor);
    }
    return true;
  }
  if (code == ')') {
    next = Step::END;
    return true;
  }
  if (IsEndOfStatement(code)) {
    if (bracketLevel > 0) {
      ReportError("ERROR in line %d, statement %d - too few closing brackets\n",
                  lineNumber, statementNumber);
      return false;
    }
    next = Step::END;
    return true;
  }
  if (IsDigit(code) || code == '.') {
    if (!ApplyTypeRule(lineNumber, statementNumber, state, true)) return false;
    while (*cursor != NUMBER_MARKER && *cursor != END_OF_LINE) ++cursor;
    if (*cursor == NUMBER_MARKER) ++cursor;
    return true;
  }
  if (code == '"') {
    if (!ApplyTypeRule(lineNumber, statementNumber, state, false)) return false;
    // Adjacent quoted parts ("a""b") are one literal with a quote inside.
    while (*cursor == '"') {
      ++cursor;
      while (*cursor != '"' && *cursor != END_OF_LINE) ++cursor;
      if (*cursor == END_OF_LINE) {
        ReportError("ERROR in line %d, statement %d - Unexpected end of line\n",
                    lineNumber, statementNumber);
        return false;
      }
      ++cursor;
    }
    return CheckSlices(lineNumber, statementNumber, contextToken, cursor);
  }

  bool variableIsNumeric = true;
  int nameLength = 0;
  if (CheckVariable(lineNumber, statementNumber, contextToken, cursor,
                    variableIsNumeric, nameLength, SUBSCRIPT_INDEX_OR_SLICE)) {
    return ApplyTypeRule(lineNumber, statementNumber, state, variableIsNumeric) &&
           (variableIsNumeric ||
            CheckSlices(lineNumber, statementNumber, contextToken, cursor));
  }
  if (nameLength > 0) return false;

  uint8_t kind = TokenTable[code].kind;
  if (kind == KIND_STATEMENT || kind == KIND_DUAL) {
    ReportError("ERROR in line %d, statement %d - Unexpected keyword \"%s\"\n",
                lineNumber, statementNumber, CodeName(code));
    return false;
  }
  if (kind == KIND_NUMERIC_FUNCTION || kind == KIND_STRING_FUNCTION ||
      kind == KIND_PRINT_POSITION) {
    ++cursor;
    return CheckFunctionOperand(lineNumber, statementNumber, contextToken, cursor,
                                state, code);
  }
  return true;  // an operator or a stray character: the operator step decides
}

// The operator at the cursor. OPERAND: an operator was taken and an operand
// is due; END: the expression ends here.
bool CheckOperator(int lineNumber, int statementNumber, uint8_t contextToken,
                   Cursor& cursor, ExpressionState& state, int bracketLevel,
                   Step& next) {
  next = Step::OPERAND;
  uint8_t code = *cursor;
  bool isAndOr = code == TOKEN_AND || code == TOKEN_OR;

  // The operand of a function without brackets is complete. NOT is looser:
  // its operand runs on over arithmetic and comparisons up to AND or OR.
  // POINT # as a statement hands POINT on outside any function scope and
  // gets the same single operands.
  if (IsFunctionToken(contextToken) && functionScope != FunctionScope::BRACKETED &&
      (contextToken != TOKEN_NOT || isAndOr)) {
    next = Step::END;
    return true;
  }

  if (isAndOr) {
    if (!state.resultFixed) state.resultIsNumeric = state.valueIsNumeric;
    if (code == TOKEN_OR && !state.resultIsNumeric) {
      ReportError("ERROR in line %d, statement %d - \"OR\" requires a numeric left value\n",
                  lineNumber, statementNumber);
      return false;
    }
    ++cursor;
    bool rightIsNumeric = true;
    if (!CheckExpression(lineNumber, statementNumber, code, cursor, rightIsNumeric, 0)) {
      return false;
    }
    if (!rightIsNumeric) {
      ReportError("ERROR in line %d, statement %d - \"%s\" requires a numeric right value\n",
                  lineNumber, statementNumber, CodeName(code));
      return false;
    }
    if (!state.typeKnown) {
      state.typeKnown = true;
      state.resultFixed = true;
      state.resultIsNumeric = !(code == TOKEN_AND && !state.resultIsNumeric);
      state.valueIsNumeric = state.resultIsNumeric;
    }
    next = Step::END;
    return true;
  }
  if (IsComparison(code)) {
    state.resultFixed = true;
    state.resultIsNumeric = true;
    state.typeKnown = false;
    // Inside a bracket the comparison's numeric result is the bracket's type.
    if (bracketLevel > 0) state.valueIsNumeric = true;
    ++cursor;
    return true;
  }
  if (code == '+') {
    ++cursor;
    return true;
  }
  if (code == '-' || code == '*' || code == '/' || code == '^') {
    if (!state.valueIsNumeric) return ReportTypeConflict(lineNumber, statementNumber);
    ++cursor;
    return true;
  }
  next = Step::END;
  return true;
}

}  // namespace

// expr -> [ '+' | '-' ] operand { operator operand } [ ( AND | OR ) expr ]
// The checker follows types only: no precedence, no evaluation.
bool CheckExpression(int lineNumber, int statementNumber, uint8_t contextToken,
                     Cursor& cursor, bool& isNumeric, int bracketLevel) {
  ExpressionState state;
  if (*cursor == '+' || *cursor == '-') {
    ++cursor;
    state.typeKnown = true;
  }
  Step next = Step::OPERAND;
  while (next != Step::END) {
    bool ok = next == Step::OPERAND
                  ? CheckOperand(lineNumber, statementNumber, contextToken, cursor,
                                 state, bracketLevel, next)
                  : CheckOperator(lineNumber, statementNumber, contextToken, cursor,
                                  state, bracketLevel, next);
    if (!ok) return false;
  }
  isNumeric = state.resultFixed ? state.resultIsNumeric : state.valueIsNumeric;
  return true;
}

bool CheckNumericExpression(int lineNumber, int statementNumber, uint8_t contextToken,
                            Cursor& cursor) {
  bool isNumeric = true;
  if (!CheckExpression(lineNumber, statementNumber, contextToken, cursor, isNumeric, 0)) {
    return false;
  }
  if (!isNumeric && contextToken != TOKEN_USR) {
    ReportError("ERROR in line %d, statement %d - Expected numeric expression\n",
                lineNumber, statementNumber);
    return false;
  }
  return true;
}

bool CheckStringExpression(int lineNumber, int statementNumber, uint8_t contextToken,
                           Cursor& cursor) {
  bool isNumeric = true;
  if (!CheckExpression(lineNumber, statementNumber, contextToken, cursor, isNumeric, 0)) {
    return false;
  }
  if (isNumeric) {
    ReportError("ERROR in line %d, statement %d - Expected string expression\n",
                lineNumber, statementNumber);
    return false;
  }
  return true;
}

// The name behind LET, DIM or FN. DIM's and FN's brackets follow in their
// class strings; LET's target may be an element or a slice.
bool CheckVariableOperand(int lineNumber, int statementNumber, uint8_t contextToken,
                          Cursor& cursor, bool& isNumeric) {
  SubscriptMode mode = (contextToken == TOKEN_FN || contextToken == TOKEN_DIM)
                           ? SUBSCRIPT_IGNORED
                           : SUBSCRIPT_INDEX_OR_SLICE;
  int nameLength = 0;
  if (CheckVariable(lineNumber, statementNumber, contextToken, cursor, isNumeric,
                    nameLength, mode)) {
    return true;
  }
  if (nameLength == 0) ReportExpected(lineNumber, statementNumber, "variable", *cursor);
  return false;
}

// [ num ]; CLEAR also takes '#'.
bool CheckOptionalNumber(int lineNumber, int statementNumber, uint8_t contextToken,
                         Cursor& cursor) {
  if (IsEndOfStatement(*cursor)) return true;
  if (contextToken == TOKEN_CLEAR && *cursor == '#') {
    ++cursor;
    if (!RequireDevice(lineNumber, statementNumber, 0)) return false;
    if (IsEndOfStatement(*cursor)) return true;
  }
  return CheckNumericExpression(lineNumber, statementNumber, contextToken, cursor);
}

// num ',' num
bool CheckTwoNumbers(int lineNumber, int statementNumber, uint8_t contextToken,
                     Cursor& cursor) {
  if (!CheckNumericExpression(lineNumber, statementNumber, contextToken, cursor)) {
    return false;
  }
  if (*cursor != ',') {
    ReportExpected(lineNumber, statementNumber, "\",\"", *cursor);
    return false;
  }
  ++cursor;
  return CheckNumericExpression(lineNumber, statementNumber, contextToken, cursor);
}

// expr { ',' expr }, ending before ')', ':' or the end of the line. DIM's
// items are numeric; an FN call may have no arguments at all.
bool CheckExpressionList(int lineNumber, int statementNumber, uint8_t contextToken,
                         Cursor& cursor) {
  if (contextToken == TOKEN_FN && *cursor == ')') return true;
  bool mustContinue = contextToken == TOKEN_DIM || contextToken == TOKEN_FN;
  for (;;) {
    bool isNumeric = true;
    if (!CheckExpression(lineNumber, statementNumber, contextToken, cursor, isNumeric, 0)) {
      return false;
    }
    if (contextToken == TOKEN_DIM && !isNumeric) {
      ReportError("ERROR in line %d, statement %d - \"DIM\" requires numeric dimensions\n",
                  lineNumber, statementNumber);
      return false;
    }
    if (mustContinue && !RequireOperand(lineNumber, statementNumber, cursor)) return false;
    if (IsEndOfStatement(*cursor) || *cursor == ')') return true;
    if (*cursor != ',') {
      ReportExpected(lineNumber, statementNumber, "\",\"", *cursor);
      return false;
    }
    ++cursor;
  }
}
