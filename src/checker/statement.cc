// STUB: replaced by the statement walker.
#include "checker/checker.h"
#include "checker/checks.h"
bool CheckLineSyntax(int, const uint8_t*, size_t) { return true; }
bool RequireOperand(int, int, Cursor&) { return true; }
