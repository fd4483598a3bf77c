// The expression type checker and the class handlers that functions share
// with statements.
#include "checker/checks.h"
#include "base/report.h"
#include "base/run_state.h"
#include "base/char_class.h"
#include "tokeniser/token_table.h"

namespace {

bool IsComparison(uint8_t c) {
  return c == '=' || c == '<' || c == '>' || c == TOKEN_LESS_EQUAL ||
         c == TOKEN_GREATER_EQUAL || c == TOKEN_NOT_EQUAL;
}

bool IsFunctionToken(uint8_t code) {
  uint8_t kind = TokenTable[code].kind;
  return kind == KIND_NUMERIC_FUNCTION || kind == KIND_STRING_FUNCTION;
}

// at: the start of the value of the wrong type.
bool ReportTypeConflict(Statement& s, Cursor at) {
  s.faultAt = at;
  ReportError(s.run, "ERROR in line %d, statement %d - Type conflict in expression\n",
              s.lineNumber, s.statementNumber);
  return false;
}

// The type an FN call yields: that of the function's name. A look-ahead:
// the cursor is a copy.
bool FnNameIsNumeric(Cursor cursor) {
  if (!IsLetter(*cursor)) return true;
  while (IsLetter(*cursor) || IsDigit(*cursor)) ++cursor;
  return *cursor != '$';
}

// USR "x": a user-defined graphic, cursor on the opening quotation mark.
// The graphics T and U exist on the 48K machine only.
bool CheckUdgName(Statement& s) {
  ++s.cursor;
  if (!RequireOperand(s)) return false;
  const Cursor letterAt = s.cursor;
  uint8_t letter = *s.cursor;
  if (letter >= 'a' && letter <= 'z') letter = static_cast<uint8_t>(letter - 32);
  if (letter < 'A' || letter > 'U') {
    ReportError(s.run, "ERROR in line %d, statement %d - Bad UDG \"%s\"\n", s.lineNumber,
                s.statementNumber, CodeName(*s.cursor));
    return false;
  }
  ++s.cursor;
  if (!RequireOperand(s)) return false;
  if (*s.cursor != '"') {
    ReportError(s.run, "ERROR in line %d, statement %d - An UDG name may be only 1 letter\n",
                s.lineNumber, s.statementNumber);
    return false;
  }
  if (letter == 'T' || letter == 'U') {
    MachineMode& mode = s.run.requirements.machineMode;
    if (mode == 0) {
      s.faultAt = letterAt;
      ReportError(s.run,
          "ERROR - Line %d contains UDGs 'T' and/or 'U'\nbut the program was "
          "already marked 128K\n",
          s.lineNumber);
      return false;
    }
    mode = 1;
  }
  ++s.cursor;
  return true;
}

// Interprets the class string of function token s.keyword, cursor behind it.
bool CheckFunctionOperands(Statement& s) {
  const uint8_t function = s.keyword;
  const uint8_t* syntax = TokenTable[function].syntax;
  for (int i = 0; i < 8 && syntax[i] != 0; ++i) {
    uint8_t step = syntax[i];
    if (!RequireOperand(s)) return false;
    if (step >= 32) {
      if (*s.cursor != step) {
        ReportError(s.run, "ERROR in line %d, statement %d - Expected \"%c\", but got \"%s\"\n",
                    s.lineNumber, s.statementNumber, step, CodeName(*s.cursor));
        return false;
      }
      if (step == '(') s.functionScope = FunctionScope::BRACKETED;
      if (step == ')') s.functionScope = FunctionScope::BARE;
      ++s.cursor;
      continue;
    }
    bool ok = true, ignored = true;
    switch (step) {
      case CLASS_VARIABLE:
        ok = CheckVariableOperand(s, ignored);
        break;
      case CLASS_OPTIONAL_NUMBER:
        ok = CheckOptionalNumber(s);
        break;
      case CLASS_PRINT_ITEMS:
        ok = CheckPrintItems(s);
        break;
      case CLASS_NUMBER:
        ok = CheckNumericExpression(s);
        break;
      case CLASS_TWO_NUMBERS:
        ok = CheckTwoNumbers(s);
        break;
      case CLASS_STRING:
        ok = CheckStringExpression(s);
        break;
      case CLASS_STRING_LIST:
        ok = CheckStringParameters(s);
        break;
      case CLASS_EXPRESSION_LIST:
        ok = CheckExpressionList(s);
        break;
      case CLASS_READ_LIST:
        ok = CheckReadList(s);
        break;
      default:  // classes without meaning for a function
        break;
    }
    if (!ok) return false;
  }
  if (function == TOKEN_INKEY && *s.cursor == '#') {
    ++s.cursor;
    return CheckStreamNumber(s);
  }
  return true;
}

// The running state of one CheckExpression call.
struct ExpressionState {
  bool valueIsNumeric = true;  // type of the operands so far
  bool typeKnown = false;      // an operand has fixed valueIsNumeric
  bool resultFixed = false;    // a comparison (or AND/OR) fixed the result
  bool resultIsNumeric = true;
  Cursor valueStart = nullptr;  // where the operands of valueIsNumeric begin
};

// operand: where the operand begins.
bool ApplyTypeRule(Statement& s, ExpressionState& state, bool operandIsNumeric,
                   Cursor operand) {
  if (!state.typeKnown) {
    state.typeKnown = true;
    state.valueIsNumeric = operandIsNumeric;
    state.valueStart = operand;
    return true;
  }
  if (operandIsNumeric != state.valueIsNumeric) {
    return ReportTypeConflict(s, operand);
  }
  return true;
}

// A function token at `at`, cursor behind it.
bool CheckFunctionOperand(Statement& s, ExpressionState& state, uint8_t function,
                          Cursor at) {
  uint8_t kind = TokenTable[function].kind;
  if (kind == KIND_PRINT_POSITION) {
    if (s.keyword != TOKEN_PRINT && s.keyword != TOKEN_LPRINT) {
      s.faultAt = at;
      ReportError(s.run, "ERROR in line %d, statement %d - Unexpected token \"%s\"\n",
                  s.lineNumber, s.statementNumber, CodeName(function));
      return false;
    }
  } else if (function == TOKEN_USR && *s.cursor == '"') {
    return CheckUdgName(s);
  } else {
    bool isNumeric = kind == KIND_NUMERIC_FUNCTION;
    if (function == TOKEN_FN) isNumeric = FnNameIsNumeric(s.cursor);
    if (!ApplyTypeRule(s, state, isNumeric, at)) return false;
  }
  FunctionScope enclosing = s.functionScope;
  s.functionScope = FunctionScope::BARE;
  bool ok = OnBehalfOf(s, function, [&] { return CheckFunctionOperands(s); });
  s.functionScope = enclosing;
  return ok;
}

enum class Step { OPERAND, OPERATOR, END };

// A string value may be sliced again and again: a$(2 TO 5)(1), "abc"(2)(1).
bool CheckSlices(Statement& s) {
  while (*s.cursor == '(') {
    if (!CheckSlice(s)) return false;
  }
  return true;
}

// One operand at the cursor. OPERATOR: go on with the operator step (also
// when nothing was read); END: the expression ends here.
bool CheckOperand(Statement& s, ExpressionState& state, int bracketLevel, Step& next) {
  next = Step::OPERATOR;
  uint8_t code = *s.cursor;

  const Cursor start = s.cursor;
  if (code == '(') {
    ++s.cursor;
    bool innerIsNumeric = true;
    if (!OnBehalfOf(s, '(',
                    [&] { return CheckExpression(s, innerIsNumeric, bracketLevel + 1); }) ||
        !ApplyTypeRule(s, state, innerIsNumeric, start)) {
      return false;
    }
    if (*s.cursor != ')') {
      ReportExpected(s, "\")\"", *s.cursor);
      return false;
    }
    ++s.cursor;
    if (*s.cursor == '(') {
      if (innerIsNumeric) {
        ReportError(s.run, "ERROR in line %d, statement %d - cannot slice a numerical value\n",
                    s.lineNumber, s.statementNumber);
        return false;
      }
      return CheckSlices(s);
    }
    return true;
  }
  if (code == ')') {
    next = Step::END;
    return true;
  }
  if (IsEndOfStatement(code)) {
    if (bracketLevel > 0) {
      ReportError(s.run, "ERROR in line %d, statement %d - too few closing brackets\n",
                  s.lineNumber, s.statementNumber);
      return false;
    }
    next = Step::END;
    return true;
  }
  if (IsDigit(code) || code == '.') {
    if (!ApplyTypeRule(s, state, true, start)) return false;
    while (*s.cursor != NUMBER_MARKER && *s.cursor != END_OF_LINE) ++s.cursor;
    if (*s.cursor == NUMBER_MARKER) ++s.cursor;
    return true;
  }
  if (code == '"') {
    if (!ApplyTypeRule(s, state, false, start)) return false;
    // Adjacent quoted parts ("a""b") are one literal with a quote inside.
    while (*s.cursor == '"') {
      ++s.cursor;
      while (*s.cursor != '"' && *s.cursor != END_OF_LINE) ++s.cursor;
      if (*s.cursor == END_OF_LINE) {
        ReportError(s.run, "ERROR in line %d, statement %d - Unexpected end of line\n",
                    s.lineNumber, s.statementNumber);
        return false;
      }
      ++s.cursor;
    }
    return CheckSlices(s);
  }

  bool variableIsNumeric = true;
  int nameLength = 0;
  if (CheckVariable(s, variableIsNumeric, nameLength, SUBSCRIPT_INDEX_OR_SLICE)) {
    return ApplyTypeRule(s, state, variableIsNumeric, start) &&
           (variableIsNumeric || CheckSlices(s));
  }
  if (nameLength > 0) return false;

  uint8_t kind = TokenTable[code].kind;
  if (kind == KIND_STATEMENT || kind == KIND_DUAL) {
    ReportError(s.run, "ERROR in line %d, statement %d - Unexpected keyword \"%s\"\n",
                s.lineNumber, s.statementNumber, CodeName(code));
    return false;
  }
  if (kind == KIND_NUMERIC_FUNCTION || kind == KIND_STRING_FUNCTION ||
      kind == KIND_PRINT_POSITION) {
    ++s.cursor;
    return CheckFunctionOperand(s, state, code, start);
  }
  return true;  // an operator or a stray character: the operator step decides
}

// The operator at the cursor. OPERAND: an operator was taken and an operand
// is due; END: the expression ends here.
bool CheckOperator(Statement& s, ExpressionState& state, int bracketLevel, Step& next) {
  next = Step::OPERAND;
  uint8_t code = *s.cursor;
  bool isAndOr = code == TOKEN_AND || code == TOKEN_OR;

  // The operand of a function without brackets is complete. NOT is looser:
  // its operand runs on over arithmetic and comparisons up to AND or OR.
  // POINT # as a statement hands POINT on outside any function scope and
  // gets the same single operands.
  if (IsFunctionToken(s.keyword) && s.functionScope != FunctionScope::BRACKETED &&
      (s.keyword != TOKEN_NOT || isAndOr)) {
    next = Step::END;
    return true;
  }

  if (isAndOr) {
    if (!state.resultFixed) state.resultIsNumeric = state.valueIsNumeric;
    if (code == TOKEN_OR && !state.resultIsNumeric) {
      s.faultAt = state.valueStart;
      ReportError(s.run, "ERROR in line %d, statement %d - \"OR\" requires a numeric left value\n",
                  s.lineNumber, s.statementNumber);
      return false;
    }
    ++s.cursor;
    const Cursor right = s.cursor;
    bool rightIsNumeric = true;
    if (!OnBehalfOf(s, code, [&] { return CheckExpression(s, rightIsNumeric, 0); })) {
      return false;
    }
    if (!rightIsNumeric) {
      s.faultAt = right;
      ReportError(s.run, "ERROR in line %d, statement %d - \"%s\" requires a numeric right value\n",
                  s.lineNumber, s.statementNumber, CodeName(code));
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
    ++s.cursor;
    return true;
  }
  if (code == '+') {
    ++s.cursor;
    return true;
  }
  if (code == '-' || code == '*' || code == '/' || code == '^') {
    if (!state.valueIsNumeric) return ReportTypeConflict(s, state.valueStart);
    ++s.cursor;
    return true;
  }
  next = Step::END;
  return true;
}

// expr -> [ '+' | '-' ] operand { operator operand } [ ( AND | OR ) expr ]
// The checker follows types only: no precedence, no evaluation.
bool CheckExpressionAtDepth(Statement& s, bool& isNumeric, int bracketLevel) {
  ExpressionState state;
  state.valueStart = s.cursor;
  if (*s.cursor == '+' || *s.cursor == '-') {
    ++s.cursor;
    state.typeKnown = true;
  }
  Step next = Step::OPERAND;
  while (next != Step::END) {
    bool ok = next == Step::OPERAND ? CheckOperand(s, state, bracketLevel, next)
                                    : CheckOperator(s, state, bracketLevel, next);
    if (!ok) return false;
  }
  isNumeric = state.resultFixed ? state.resultIsNumeric : state.valueIsNumeric;
  return true;
}

}  // namespace

// Every way an expression holds another comes through here, so this one
// count bounds the checker's recursion.
bool CheckExpression(Statement& s, bool& isNumeric, int bracketLevel) {
  if (s.expressionDepth >= MAX_EXPRESSION_DEPTH) {
    ReportError(s.run,
        "ERROR in line %d, statement %d - Expression nested too deeply (more than %d "
        "levels)\n",
        s.lineNumber, s.statementNumber, MAX_EXPRESSION_DEPTH);
    return false;
  }
  ++s.expressionDepth;
  const bool ok = CheckExpressionAtDepth(s, isNumeric, bracketLevel);
  --s.expressionDepth;
  return ok;
}

bool CheckNumericExpression(Statement& s) {
  bool isNumeric = true;
  Cursor start = s.cursor;
  if (!CheckExpression(s, isNumeric, 0)) return false;
  if (!isNumeric && s.keyword != TOKEN_USR) {
    s.faultAt = start;
    ReportError(s.run, "ERROR in line %d, statement %d - Expected numeric expression\n",
                s.lineNumber, s.statementNumber);
    return false;
  }
  return true;
}

bool CheckStringExpression(Statement& s) {
  bool isNumeric = true;
  Cursor start = s.cursor;
  if (!CheckExpression(s, isNumeric, 0)) return false;
  if (isNumeric) {
    s.faultAt = start;
    ReportError(s.run, "ERROR in line %d, statement %d - Expected string expression\n",
                s.lineNumber, s.statementNumber);
    return false;
  }
  return true;
}

// The name behind LET, DIM or FN. DIM's and FN's brackets follow in their
// class strings; LET's target may be an element or a slice.
bool CheckVariableOperand(Statement& s, bool& isNumeric) {
  SubscriptMode mode = (s.keyword == TOKEN_FN || s.keyword == TOKEN_DIM)
                           ? SUBSCRIPT_IGNORED
                           : SUBSCRIPT_INDEX_OR_SLICE;
  int nameLength = 0;
  if (CheckVariable(s, isNumeric, nameLength, mode)) return true;
  if (nameLength == 0) ReportExpected(s, "variable", *s.cursor);
  return false;
}

// [ num ]; CLEAR also takes '#'.
bool CheckOptionalNumber(Statement& s) {
  if (IsEndOfStatement(*s.cursor)) return true;
  if (s.keyword == TOKEN_CLEAR && *s.cursor == '#') {
    ++s.cursor;
    if (!RequireDevice(s, 0)) return false;
    if (IsEndOfStatement(*s.cursor)) return true;
  }
  return CheckNumericExpression(s);
}

// num ',' num
bool CheckTwoNumbers(Statement& s) {
  if (!CheckNumericExpression(s)) return false;
  if (*s.cursor != ',') {
    ReportExpected(s, "\",\"", *s.cursor);
    return false;
  }
  ++s.cursor;
  return CheckNumericExpression(s);
}

// expr { ',' expr }, ending before ')', ':' or the end of the line. DIM's
// items are numeric; an FN call may have no arguments at all.
bool CheckExpressionList(Statement& s) {
  if (s.keyword == TOKEN_FN && *s.cursor == ')') return true;
  bool mustContinue = s.keyword == TOKEN_DIM || s.keyword == TOKEN_FN;
  for (;;) {
    bool isNumeric = true;
    const Cursor start = s.cursor;
    if (!CheckExpression(s, isNumeric, 0)) return false;
    if (s.keyword == TOKEN_DIM && !isNumeric) {
      s.faultAt = start;
      ReportError(s.run, "ERROR in line %d, statement %d - \"DIM\" requires numeric dimensions\n",
                  s.lineNumber, s.statementNumber);
      return false;
    }
    if (mustContinue && !RequireOperand(s)) return false;
    if (IsEndOfStatement(*s.cursor) || *s.cursor == ')') return true;
    if (*s.cursor != ',') {
      ReportExpected(s, "\",\"", *s.cursor);
      return false;
    }
    ++s.cursor;
  }
}
