// Message output shared by every subsystem. Formats are always literals of
// the program; listing and command-line text only ever travel as arguments.
// While run.lineOrigin is set (label mode), a message that names a program
// line ("line %d", "Line number %d") names its text line right behind it:
// "ERROR in line 120 (text line 37), statement 2 - ...".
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
