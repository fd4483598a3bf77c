// Cleans one raw source line into WorkLine and judges its line number.
#pragma once

// Pre-processes rawLine (zero-terminated, at most 1023 characters) into
// WorkLine and reads its line number. Result: the line number (0 or more)
// with cursor on the first statement character; -2 for an empty line to be
// skipped; -1 after an error message (stop the conversion).
int PreprocessLine(const char* rawLine, int sourceLineCount,
                   const char*& cursor);

// Reads the line number at the start of WorkLine. -1 when no digit comes
// before the first non-space; otherwise the number, saturating at INT_MAX,
// with cursor past it and the spaces behind it.
int ParseLineNumber(const char*& cursor);

// The pre-processed text of the current line.
const char* WorkLine();
