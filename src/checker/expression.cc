// STUB: replaced by the expression checker.
#include "checker/checks.h"
bool CheckExpression(int, int, uint8_t, Cursor&, bool& n, int) { n = true; return true; }
bool CheckNumericExpression(int, int, uint8_t, Cursor&) { return true; }
bool CheckStringExpression(int, int, uint8_t, Cursor&) { return true; }
bool CheckVariableOperand(int, int, uint8_t, Cursor&, bool& n) { n = true; return true; }
bool CheckOptionalNumber(int, int, uint8_t, Cursor&) { return true; }
bool CheckTwoNumbers(int, int, uint8_t, Cursor&) { return true; }
bool CheckExpressionList(int, int, uint8_t, Cursor&) { return true; }
