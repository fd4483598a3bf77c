// The checks of the syntax checker, shared by its files.
//
// Every check takes the Statement being checked, then its own arguments.
// It returns true with s.cursor on the first code it did not accept, or
// false after it, or a check it called, printed exactly one message;
// callers then fail at once without a message of their own. The reporters
// take the Statement as const: they only say where, and leave the cursor.
//
// s.keyword is the keyword or function on whose behalf the operands are
// checked. A check that hands an operand to another keyword's rules does so
// through OnBehalfOf, which gives the statement its keyword back afterwards.
//
// The checking copy holds keyword tokens, printable characters, lone
// NUMBER_MARKER bytes (their five value bytes removed) and ends with 13, 0.
#pragma once

#include <cstdint>

#include "base/run_state.h"
#include "tokeniser/token_table.h"

using Cursor = const uint8_t*;

// Where the expression being checked stands relative to the function whose
// operand it is. A function written without brackets (LEN a$, SIN x) takes a
// single operand; between its own literal brackets (ATTR (x+1,y)) operators
// continue the operand. Each function operand saves and restores the scope
// of the function around it, so another function's brackets never change it
// for the enclosing one, subscripts and slices leave it alone, and outside
// any function operand (the top level of a statement) it is NONE.
enum class FunctionScope { NONE, BARE, BRACKETED };

// One statement being checked: the run it belongs to (for its messages and
// requirements), where it is, the keyword on whose behalf the operands are
// checked, and the cursor into the checking copy.
struct Statement {
  RunState& run;
  int lineNumber;
  int statementNumber;
  uint8_t keyword;
  Cursor cursor;  // moved in place by every check
  // Where a fault lies that is found only behind it (an expression of the
  // wrong type): its start. Null: where the cursor stopped.
  Cursor faultAt = nullptr;
  FunctionScope functionScope = FunctionScope::NONE;
  // Expressions open inside one another: brackets, function operands,
  // the right side of AND and OR. Each level is a few stack frames.
  int expressionDepth = 0;
};

// Deeper than any numbered line of at most 1,022 characters can nest, far
// below what the stack holds: listings without line numbers and tapes may
// hold longer lines.
constexpr int MAX_EXPRESSION_DEPTH = 1024;

// Runs check() with s.keyword switched to `keyword`, then switches it back,
// whatever check() returned: the caller may still read its own keyword.
template <typename Check>
bool OnBehalfOf(Statement& s, uint8_t keyword, Check check) {
  const uint8_t own = s.keyword;
  s.keyword = keyword;
  const bool ok = check();
  s.keyword = own;
  return ok;
}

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
bool RequireOperand(const Statement& s);
// Prints "Expected <expected>, but got "<name of got>"" and returns false.
bool ReportExpected(const Statement& s, const char* expected, uint8_t got);

// expression.cc
bool CheckExpression(Statement& s, bool& isNumeric, int bracketLevel);
bool CheckNumericExpression(Statement& s);
bool CheckStringExpression(Statement& s);
bool CheckVariableOperand(Statement& s, bool& isNumeric);
bool CheckOptionalNumber(Statement& s);
bool CheckTwoNumbers(Statement& s);
bool CheckExpressionList(Statement& s);

// variables.cc
bool CheckVariable(Statement& s, bool& isNumeric, int& nameLength, SubscriptMode mode);
bool CheckSlice(Statement& s);

// streams.cc
bool RequireDevice(const Statement& s, int request);
bool CheckStreamNumber(Statement& s);
bool CheckChannel(Statement& s, uint8_t& channelCode);

// operands.cc
bool CheckAssignedExpression(Statement& s, bool targetIsNumeric);
bool CheckControlVariable(Statement& s);
bool CheckPrintItems(Statement& s);
bool CheckPlotOperands(Statement& s);
bool CheckStringParameters(Statement& s);
bool CheckReadList(Statement& s);
bool CheckFunctionDefinition(Statement& s);

// file_commands.cc
bool CheckFileCommand(Statement& s);
