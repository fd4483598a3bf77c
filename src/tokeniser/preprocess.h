// Cleans one raw source line into WorkLine and judges its line number.
#pragma once

#include <string>

#include "base/run_state.h"

// Pre-processes rawLine (zero-terminated, at most 1023 characters) into
// workLine, whose text then runs to its first zero byte, and reads its line
// number. Result: the line number (0 or more) with cursor on the first
// statement character in workLine; -2 for an empty line to be skipped; -1
// after an error message (stop the conversion).
int PreprocessLine(RunState& run, const char* rawLine, int sourceLineCount,
                   std::string& workLine, const char*& cursor);

// Reads the line number at the start of text. -1 when no digit comes before
// the first non-space; otherwise the number, saturating at INT_MAX, with
// cursor past it and the spaces behind it.
int ParseLineNumber(const char* text, const char*& cursor);
