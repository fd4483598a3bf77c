// The checks of the syntax checker, shared by its files.
//
// Every check takes lineNumber and statementNumber (for messages), the
// contextToken on whose behalf the operand is checked, and the cursor into
// the checking copy (moved in place), then its own arguments. It returns
// true with the cursor on the first code it did not accept, or false after
// it, or a check it called, printed exactly one message; callers then fail
// at once without a message of their own.
//
// The checking copy holds keyword tokens, printable characters, lone
// NUMBER_MARKER bytes (their five value bytes removed) and ends with 13, 0.
#pragma once

#include <cstdint>

#include "base/run_state.h"
#include "tokeniser/token_table.h"

// The run of the line being checked, set by CheckLineSyntax.
extern RunState* checkerRun;
// ReportError on checkerRun's error stream.
void ReportError(const char* format, ...) __attribute__((format(printf, 1, 2)));

using Cursor = const uint8_t*;

enum SubscriptMode : int {
  SUBSCRIPT_IGNORED = -1,
  SUBSCRIPT_FORBIDDEN = 0,
  SUBSCRIPT_INDEX_OR_SLICE = 1,
  SUBSCRIPT_INDEX_ONLY = 2,
};

// ':' or 13: where a statement ends in the checking copy.
inline bool IsEndOfStatement(uint8_t code) {
  return code == ':' || code == END_OF_LINE;
}

// statement.cc
bool RequireOperand(int lineNumber, int statementNumber, Cursor& cursor);
// Prints "Expected <expected>, but got "<name of got>"" and returns false.
bool ReportExpected(int lineNumber, int statementNumber, const char* expected,
                    uint8_t got);

// expression.cc
bool CheckExpression(int lineNumber, int statementNumber, uint8_t contextToken,
                     Cursor& cursor, bool& isNumeric, int bracketLevel);
bool CheckNumericExpression(int lineNumber, int statementNumber,
                            uint8_t contextToken, Cursor& cursor);
bool CheckStringExpression(int lineNumber, int statementNumber,
                           uint8_t contextToken, Cursor& cursor);
bool CheckVariableOperand(int lineNumber, int statementNumber,
                          uint8_t contextToken, Cursor& cursor,
                          bool& isNumeric);
bool CheckOptionalNumber(int lineNumber, int statementNumber,
                         uint8_t contextToken, Cursor& cursor);
bool CheckTwoNumbers(int lineNumber, int statementNumber, uint8_t contextToken,
                     Cursor& cursor);
bool CheckExpressionList(int lineNumber, int statementNumber,
                         uint8_t contextToken, Cursor& cursor);

// variables.cc
bool CheckVariable(int lineNumber, int statementNumber, uint8_t contextToken,
                   Cursor& cursor, bool& isNumeric, int& nameLength,
                   SubscriptMode mode);
bool CheckSlice(int lineNumber, int statementNumber, uint8_t contextToken,
                Cursor& cursor);

// streams.cc
bool RequireDevice(int lineNumber, int statementNumber, int request);
bool CheckStreamNumber(int lineNumber, int statementNumber,
                       uint8_t contextToken, Cursor& cursor);
bool CheckChannel(int lineNumber, int statementNumber, uint8_t contextToken,
                  Cursor& cursor, uint8_t& channelCode);

// operands.cc
bool CheckAssignedExpression(int lineNumber, int statementNumber,
                             uint8_t contextToken, Cursor& cursor,
                             bool targetIsNumeric);
bool CheckControlVariable(int lineNumber, int statementNumber,
                          uint8_t contextToken, Cursor& cursor);
bool CheckPrintItems(int lineNumber, int statementNumber, uint8_t contextToken,
                     Cursor& cursor);
bool CheckPlotOperands(int lineNumber, int statementNumber,
                       uint8_t contextToken, Cursor& cursor);
bool CheckStringParameters(int lineNumber, int statementNumber,
                           uint8_t contextToken, Cursor& cursor);
bool CheckReadList(int lineNumber, int statementNumber, uint8_t contextToken,
                   Cursor& cursor);
bool CheckFunctionDefinition(int lineNumber, int statementNumber,
                             uint8_t contextToken, Cursor& cursor);

// file_commands.cc
bool CheckFileCommand(int lineNumber, int statementNumber,
                      uint8_t contextToken, Cursor& cursor);
