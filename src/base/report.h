// Message output shared by every subsystem. Formats are always literals of
// the program; listing and command-line text only ever travel as arguments.
#pragma once

#include "base/run_state.h"

// Formatted print to the run's errorStream; adds no line end, no flush.
void ReportError(RunState& run, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

// "text: <system description of errno>\n", always on stderr.
void ReportSystemError(const char* text);

// Formatted print to the run's messageStream, unless warnings are off (-w).
void ReportWarning(RunState& run, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
