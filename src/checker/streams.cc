// STUB: replaced by the stream and channel checks.
#include "checker/checks.h"
bool RequireDevice(int, int, int) { return true; }
bool CheckStreamNumber(int, int, uint8_t, Cursor&) { return true; }
bool CheckChannel(int, int, uint8_t, Cursor&, uint8_t& c) { c = 0; return true; }
