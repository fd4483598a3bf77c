// STUB: replaced by the variable checks.
#include "checker/checks.h"
bool CheckVariable(int, int, uint8_t, Cursor&, bool& n, int& l, SubscriptMode) { n = true; l = 0; return false; }
bool CheckSlice(int, int, uint8_t, Cursor&) { return true; }
