// Placeholder until the statement operand classes land.
#include "checker/checks.h"
bool CheckAssignedExpression(int, int, uint8_t, Cursor&, bool) { return true; }
bool CheckControlVariable(int, int, uint8_t, Cursor&) { return true; }
bool CheckPrintItems(int, int, uint8_t, Cursor&) { return true; }
bool CheckPlotOperands(int, int, uint8_t, Cursor&) { return true; }
bool CheckStringParameters(int, int, uint8_t, Cursor&) { return true; }
bool CheckReadList(int, int, uint8_t, Cursor&) { return true; }
bool CheckFunctionDefinition(int, int, uint8_t, Cursor&) { return true; }
