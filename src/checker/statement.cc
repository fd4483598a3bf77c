// The statement walker: builds the checking copy of a line and interprets
// each statement keyword's class string.
#include <cstdarg>
#include <vector>

#include "checker/checker.h"
#include "checker/checks.h"
#include "base/report.h"
#include "tokeniser/token_table.h"

namespace {

constexpr uint8_t FIRST_COLOUR_CONTROL = 16;  // INK to OVER: one parameter
constexpr uint8_t LAST_COLOUR_CONTROL = 21;
constexpr uint8_t AT_CONTROL = 22;  // AT and TAB: two parameters
constexpr uint8_t TAB_CONTROL = 23;

// The copy keeps keyword tokens, printable characters and lone number
// markers; spaces, control codes with their parameters and the five bytes
// of each number form go. It stops at the body's first 13 and never reads
// past `length`, whatever the bytes say.
void BuildCheckingCopy(const uint8_t* body, size_t length, std::vector<uint8_t>& copy) {
  copy.clear();
  copy.reserve(length + 2);
  size_t i = 0;
  while (i < length && body[i] != END_OF_LINE) {
    uint8_t code = body[i];
    size_t skip = 1;
    if (code > ' ') {
      copy.push_back(code);
    } else if (code == NUMBER_MARKER) {
      copy.push_back(code);
      skip = 6;
    } else if (code >= FIRST_COLOUR_CONTROL && code <= LAST_COLOUR_CONTROL) {
      skip = 2;
    } else if (code == AT_CONTROL || code == TAB_CONTROL) {
      skip = 3;
    }
    i = (length - i < skip) ? length : i + skip;
  }
  copy.push_back(END_OF_LINE);
  copy.push_back(0);
}

// One class byte of a statement's class string.
bool CheckClass(int lineNumber, int statementNumber, uint8_t keyword, uint8_t syntaxClass,
                Cursor& cursor, bool& targetIsNumeric) {
  switch (syntaxClass) {
    case CLASS_VARIABLE:
      return CheckVariableOperand(lineNumber, statementNumber, keyword, cursor,
                                  targetIsNumeric);
    case CLASS_ASSIGNED_VALUE:
      return CheckAssignedExpression(lineNumber, statementNumber, keyword, cursor,
                                     targetIsNumeric);
    case CLASS_OPTIONAL_NUMBER:
      return CheckOptionalNumber(lineNumber, statementNumber, keyword, cursor);
    case CLASS_CONTROL_VARIABLE:
      return CheckControlVariable(lineNumber, statementNumber, keyword, cursor);
    case CLASS_PRINT_ITEMS:
      return CheckPrintItems(lineNumber, statementNumber, keyword, cursor);
    case CLASS_NUMBER:
    case CLASS_COLOUR:
      return CheckNumericExpression(lineNumber, statementNumber, keyword, cursor);
    case CLASS_TWO_NUMBERS:
      return CheckTwoNumbers(lineNumber, statementNumber, keyword, cursor);
    case CLASS_PLOT_POSITION:
      return CheckPlotOperands(lineNumber, statementNumber, keyword, cursor);
    case CLASS_STRING:
      return CheckStringExpression(lineNumber, statementNumber, keyword, cursor);
    case CLASS_FILE_COMMAND:
      return CheckFileCommand(lineNumber, statementNumber, keyword, cursor);
    case CLASS_STRING_LIST:
      return CheckStringParameters(lineNumber, statementNumber, keyword, cursor);
    case CLASS_EXPRESSION_LIST:
      return CheckExpressionList(lineNumber, statementNumber, keyword, cursor);
    case CLASS_READ_LIST:
      return CheckReadList(lineNumber, statementNumber, keyword, cursor);
    case CLASS_FUNCTION_DEFINITION:
      return CheckFunctionDefinition(lineNumber, statementNumber, keyword, cursor);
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

bool CheckClassString(int lineNumber, int statementNumber, uint8_t keyword,
                      Cursor& cursor) {
  const uint8_t* syntax = TokenTable[keyword].syntax;
  bool targetIsNumeric = true;
  for (int i = 0; i < 8 && syntax[i] != 0; ++i) {
    uint8_t step = syntax[i];
    if (*cursor == END_OF_LINE) {
      if (step == CLASS_OPTIONAL_NUMBER || step == CLASS_PRINT_ITEMS) continue;
      if (IsOptionalTail(keyword, step)) {
        ++i;
        continue;
      }
      ReportError("ERROR in line %d, statement %d - Unexpected end of line\n",
                  lineNumber, statementNumber);
      return false;
    }
    if (step >= 32) {
      if (*cursor == step) {
        ++cursor;
      } else if (*cursor == ':' && IsOptionalTail(keyword, step)) {
        ++i;
      } else {
        ReportError("ERROR in line %d, statement %d - Expected \"%s\", but got \"%s\"\n",
                    lineNumber, statementNumber, CodeName(step), CodeName(*cursor));
        return false;
      }
      continue;
    }
    if (!CheckClass(lineNumber, statementNumber, keyword, step, cursor, targetIsNumeric)) {
      return false;
    }
  }
  return true;
}

// One statement, cursor behind its keyword.
bool CheckStatement(int lineNumber, int statementNumber, uint8_t keyword,
                    Cursor& cursor) {
  uint8_t kind = TokenTable[keyword].kind;
  if (kind != KIND_STATEMENT && kind != KIND_DUAL) {
    // POINT #stream;position: the Opus Discovery's file pointer.
    if (keyword != TOKEN_POINT || *cursor != '#') {
      ReportError("ERROR - Keyword (\"%s\") error in line %d, statement %d\n",
                  CodeName(keyword), lineNumber, statementNumber);
      return false;
    }
    ++cursor;
    if (!CheckStreamNumber(lineNumber, statementNumber, keyword, cursor)) return false;
    if (*cursor != ';') {
      ReportExpected(lineNumber, statementNumber, "\";\"", *cursor);
      return false;
    }
    ++cursor;
    return CheckNumericExpression(lineNumber, statementNumber, keyword, cursor);
  }
  if ((keyword == TOKEN_LIST || keyword == TOKEN_LLIST) && *cursor == '#') {
    ++cursor;
    if (!CheckStreamNumber(lineNumber, statementNumber, keyword, cursor)) return false;
    if (!IsEndOfStatement(*cursor)) {
      if (*cursor != ',') {
        ReportExpected(lineNumber, statementNumber, "\",\"", *cursor);
        return false;
      }
      ++cursor;
    }
  }
  if (!CheckClassString(lineNumber, statementNumber, keyword, cursor)) return false;
  if (keyword == TOKEN_CLS && *cursor == '#') {
    ++cursor;
    if (!RequireDevice(lineNumber, statementNumber, 0)) return false;
  }
  return true;
}

std::vector<uint8_t> checkingCopy;

}  // namespace

bool RequireOperand(int lineNumber, int statementNumber, Cursor& cursor) {
  if (!IsEndOfStatement(*cursor)) return true;
  ReportError("ERROR in line %d, statement %d - Unexpected end of statement\n",
              lineNumber, statementNumber);
  return false;
}

// line -> statement { ':' { ':' } statement }, where IF ... THEN needs no
// ':' before the next statement and a ':' in a keyword's place is an empty
// statement.
RunState* checkerRun = nullptr;

void ReportError(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vfprintf(checkerRun->errorStream, format, args);
  va_end(args);
}

bool CheckLineSyntax(RunState& run, int lineNumber, const uint8_t* body, size_t length) {
  checkerRun = &run;
  BuildCheckingCopy(body, length, checkingCopy);
  Cursor cursor = checkingCopy.data();
  int statementNumber = 0;
  while (*cursor != END_OF_LINE) {
    uint8_t keyword = *cursor++;
    ++statementNumber;
    if (keyword == TOKEN_REM) return true;
    if (keyword != ':') {
      if (!CheckStatement(lineNumber, statementNumber, keyword, cursor)) return false;
      if (keyword == TOKEN_IF) continue;
      if (!IsEndOfStatement(*cursor)) {
        ReportError(
            "ERROR in line %d, statement %d - Expected end of statement, but got "
            "\"%s\"\n",
            lineNumber, statementNumber, CodeName(*cursor));
        return false;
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

bool ReportExpected(int lineNumber, int statementNumber, const char* expected,
                    uint8_t got) {
  ReportError("ERROR in line %d, statement %d - Expected %s, but got \"%s\"\n",
              lineNumber, statementNumber, expected, CodeName(got));
  return false;
}
