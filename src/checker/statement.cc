// The statement walker: builds the checking copy of a line and interprets
// each statement keyword's class string.
#include <vector>

#include "checker/checker.h"
#include "checker/checks.h"
#include "base/report.h"
#include "tokeniser/token_table.h"

namespace {

// The copy keeps keyword tokens, printable characters and lone number
// markers; spaces, control codes with their parameters and the five bytes
// of each number form go. It stops at the body's first 13 and never reads
// past `length`, whatever the bytes say.
// How far one body byte reaches in the copy's walk, and whether it is kept.
inline size_t CopyStep(uint8_t code, bool& kept) {
  kept = code > ' ' || code == NUMBER_MARKER;
  return code > ' ' ? 1 : BodyCodeWidth(code);
}

void BuildCheckingCopy(const uint8_t* body, size_t length, std::vector<uint8_t>& copy) {
  copy.clear();
  copy.reserve(length + 2);
  size_t i = 0;
  while (i < length && body[i] != END_OF_LINE) {
    uint8_t code = body[i];
    bool kept;
    size_t skip = CopyStep(code, kept);
    if (kept) copy.push_back(code);
    i = (length - i < skip) ? length : i + skip;
  }
  copy.push_back(END_OF_LINE);
  copy.push_back(0);
}

// The body offset of the code at copy offset `at`, walking as the copy was
// built; the line's end for anything past the last code.
size_t BodyOffset(const uint8_t* body, size_t length, size_t at) {
  size_t i = 0, kept = 0;
  while (i < length && body[i] != END_OF_LINE) {
    bool keep;
    size_t skip = CopyStep(body[i], keep);
    if (keep && kept++ == at) return i;
    i = (length - i < skip) ? length : i + skip;
  }
  return i;
}

// One class byte of a statement's class string.
bool CheckClass(Statement& s, uint8_t syntaxClass, bool& targetIsNumeric) {
  switch (syntaxClass) {
    case CLASS_VARIABLE:
      return CheckVariableOperand(s, targetIsNumeric);
    case CLASS_ASSIGNED_VALUE:
      return CheckAssignedExpression(s, targetIsNumeric);
    case CLASS_OPTIONAL_NUMBER:
      return CheckOptionalNumber(s);
    case CLASS_CONTROL_VARIABLE:
      return CheckControlVariable(s);
    case CLASS_PRINT_ITEMS:
      return CheckPrintItems(s);
    case CLASS_NUMBER:
    case CLASS_COLOUR:
      return CheckNumericExpression(s);
    case CLASS_TWO_NUMBERS:
      return CheckTwoNumbers(s);
    case CLASS_PLOT_POSITION:
      return CheckPlotOperands(s);
    case CLASS_STRING:
      return CheckStringExpression(s);
    case CLASS_FILE_COMMAND:
      return CheckFileCommand(s);
    case CLASS_STRING_LIST:
      return CheckStringParameters(s);
    case CLASS_EXPRESSION_LIST:
      return CheckExpressionList(s);
    case CLASS_READ_LIST:
      return CheckReadList(s);
    case CLASS_FUNCTION_DEFINITION:
      return CheckFunctionDefinition(s);
    default:  // 16 to 31: unused
      return true;
  }
}

// Optional tails: FOR's STEP part and DRAW's third operand may be left out
// at the end of the statement.
bool IsOptionalTail(uint8_t keyword, uint8_t literal) {
  return (keyword == TOKEN_FOR && literal == TOKEN_STEP) ||
         (keyword == TOKEN_DRAW && literal == ',');
}

bool CheckClassString(Statement& s) {
  const uint8_t* syntax = TokenTable[s.keyword].syntax;
  bool targetIsNumeric = true;
  for (int i = 0; i < 8 && syntax[i] != 0; ++i) {
    uint8_t step = syntax[i];
    if (*s.cursor == END_OF_LINE) {
      if (step == CLASS_OPTIONAL_NUMBER || step == CLASS_PRINT_ITEMS) continue;
      if (IsOptionalTail(s.keyword, step)) {
        ++i;
        continue;
      }
      ReportError(s.run, "ERROR in line %d, statement %d - Unexpected end of line\n",
                  s.lineNumber, s.statementNumber);
      return false;
    }
    if (step >= 32) {
      if (*s.cursor == step) {
        ++s.cursor;
      } else if (*s.cursor == ':' && IsOptionalTail(s.keyword, step)) {
        ++i;
      } else {
        ReportError(s.run, "ERROR in line %d, statement %d - Expected \"%s\", but got \"%s\"\n",
                    s.lineNumber, s.statementNumber, CodeName(step), CodeName(*s.cursor));
        return false;
      }
      continue;
    }
    if (!CheckClass(s, step, targetIsNumeric)) return false;
  }
  return true;
}

// One statement, cursor behind its keyword.
bool CheckStatement(Statement& s) {
  uint8_t kind = TokenTable[s.keyword].kind;
  if (kind != KIND_STATEMENT && kind != KIND_DUAL) {
    // POINT #stream;position: the Opus Discovery's file pointer.
    if (s.keyword != TOKEN_POINT || *s.cursor != '#') {
      s.faultAt = s.cursor - 1;  // the keyword itself, just behind
      ReportError(s.run, "ERROR - Keyword (\"%s\") error in line %d, statement %d\n",
                  CodeName(s.keyword), s.lineNumber, s.statementNumber);
      return false;
    }
    ++s.cursor;
    if (!CheckStreamNumber(s)) return false;
    if (*s.cursor != ';') {
      ReportExpected(s, "\";\"", *s.cursor);
      return false;
    }
    ++s.cursor;
    return CheckNumericExpression(s);
  }
  if ((s.keyword == TOKEN_LIST || s.keyword == TOKEN_LLIST) && *s.cursor == '#') {
    ++s.cursor;
    if (!CheckStreamNumber(s)) return false;
    if (!IsEndOfStatement(*s.cursor)) {
      if (*s.cursor != ',') {
        ReportExpected(s, "\",\"", *s.cursor);
        return false;
      }
      ++s.cursor;
    }
  }
  if (!CheckClassString(s)) return false;
  if (s.keyword == TOKEN_CLS && *s.cursor == '#') {
    ++s.cursor;
    if (!RequireDevice(s, 0)) return false;
  }
  return true;
}

}  // namespace

bool RequireOperand(const Statement& s) {
  if (!IsEndOfStatement(*s.cursor)) return true;
  ReportError(s.run, "ERROR in line %d, statement %d - Unexpected end of statement\n",
              s.lineNumber, s.statementNumber);
  return false;
}

// line -> statement { ':' { ':' } statement }, where IF ... THEN needs no
// ':' before the next statement and a ':' in a keyword's place is an empty
// statement.
bool CheckLineSyntax(RunState& run, int lineNumber, const uint8_t* body, size_t length) {
  std::vector<uint8_t> checkingCopy;
  return CheckLineSyntax(run, lineNumber, body, length, checkingCopy);
}

bool CheckLineSyntax(RunState& run, int lineNumber, const uint8_t* body, size_t length,
                     std::vector<uint8_t>& checkingCopy) {
  BuildCheckingCopy(body, length, checkingCopy);
  Cursor cursor = checkingCopy.data();
  // A failed check leaves the cursor where it found the fault, for the
  // callers that place messages.
  auto fail = [&](Cursor at) {
    if (run.settings.gnuDiagnostics || run.settings.holdMessages) {
      SetSpot(run, Spot::BODY,
              BodyOffset(body, length, static_cast<size_t>(at - checkingCopy.data())));
    }
    return false;
  };
  int statementNumber = 0;
  while (*cursor != END_OF_LINE) {
    uint8_t keyword = *cursor++;
    ++statementNumber;
    if (keyword == TOKEN_REM) return true;
    if (keyword != ':') {
      Statement s{run, lineNumber, statementNumber, keyword, cursor};
      if (!CheckStatement(s)) return fail(s.faultAt ? s.faultAt : s.cursor);
      cursor = s.cursor;
      if (keyword == TOKEN_IF) {
        // Behind THEN a new statement starts, and a ':' there closes it as
        // an empty one: every colon directly behind THEN counts.
        while (*cursor == ':') {
          ++cursor;
          ++statementNumber;
        }
        continue;
      }
      if (!IsEndOfStatement(*cursor)) {
        ReportError(s.run,
            "ERROR in line %d, statement %d - Expected end of statement, but got "
            "\"%s\"\n",
            lineNumber, statementNumber, CodeName(*cursor));
        return fail(cursor);
      }
    }
    if (*cursor == ':') {
      ++cursor;
      while (*cursor == ':') {
        ++cursor;
        ++statementNumber;
      }
    }
  }
  return true;
}

bool ReportExpected(const Statement& s, const char* expected, uint8_t got) {
  ReportError(s.run, "ERROR in line %d, statement %d - Expected %s, but got \"%s\"\n",
              s.lineNumber, s.statementNumber, expected, CodeName(got));
  return false;
}
