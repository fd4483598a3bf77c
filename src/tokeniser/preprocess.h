// Cleans one raw source line into WorkLine and judges its line number.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/run_state.h"

// Pre-processes rawLine (zero-terminated, at most 1023 characters) into
// workLine, whose text then runs to its first zero byte, and reads its line
// number. Result: the line number (0 or more) with cursor on the first
// statement character in workLine; -2 for an empty line to be skipped; -1
// after an error message (stop the conversion).
// With workToRaw, each work character's offset in rawLine is recorded, the
// end of the text included, and the messages say where they belong.
int PreprocessLine(RunState& run, const char* rawLine, int sourceLineCount,
                   std::string& workLine, const char*& cursor,
                   std::vector<uint32_t>* workToRaw = nullptr);

// Reads the line number at the start of text. -1 when no digit comes before
// the first non-space; otherwise the number, saturating at INT_MAX, with
// cursor past it and the spaces behind it.
int ParseLineNumber(const char* text, const char*& cursor);
