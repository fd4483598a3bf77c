// STUB: replaced by the file and channel commands.
#include "checker/checks.h"
bool CheckFileCommand(int, int, uint8_t, Cursor&) { return true; }
