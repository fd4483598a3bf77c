// Message output shared by every subsystem. Formats are always literals of
// the program; listing and command-line text only ever travel as arguments.
//
// In the plain form messages are printed at once, as they have always been.
// With --diagnostics=gnu they are held in the run until the line loop, which
// knows the text line and column, flushes them as
// "FILE:LINE:COLUMN: error: TEXT" lines with the source line and a caret.
//
// While run.lineOrigin is set (label mode), a message that names a program
// line ("line %d", "Line number %d") names its text line right behind it:
// "ERROR in line 120 (text line 37), statement 2 - ...".
#pragma once

#include <cstdarg>
#include <string>
#include <vector>

#include "base/run_state.h"

// The value of --diagnostics: "gnu" sets gnu, "plain" clears it; false for
// anything else.
bool ParseDiagnosticsValue(const char* value, bool& gnu);

// The gnu form of a plain message: kind "error", "warning" or "note", and
// the text without its "ERROR - " (or the like) and line ends:
// "ERROR in line 10, statement 2 - Expected ..." gives "line 10,
// statement 2: Expected ...".
void TranslateMessage(const std::string& plain, const char*& kind, std::string& text);

// What the program needs, as the notes at the end of a run say it ("this
// program can only be used in 48K mode").
std::vector<std::string> RequirementNotes(const ProgramRequirements& needs);

// What vprintf would print, as a string.
std::string FormatMessage(const char* format, va_list args)
    __attribute__((format(printf, 1, 0)));

// Formatted print to the run's errorStream; adds no line end, no flush.
void ReportError(RunState& run, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

// "text: <system description of errno>\n", always on stderr. With the gnu
// form it names file (the source when null) instead.
void ReportSystemError(const char* text);
void ReportSystemError(RunState& run, const char* text, const char* file = nullptr);

// Formatted print to the run's messageStream, unless warnings are off (-w).
void ReportWarning(RunState& run, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

// Where the next messages are about.
inline void SetSpot(RunState& run, Spot::Space space, size_t index) {
  run.diagnostics.spot = {space, index, nullptr};
}
inline void SetWorkSpot(RunState& run, const char* work) {
  run.diagnostics.spot = {Spot::WORK, 0, work};
}

// Prints one message in the gnu form: "FILE:LINE:COLUMN: error: TEXT" (no
// COLUMN when column is 0, no LINE either when textLine is 0), for an error
// with a rawLine the line itself and a caret below it, then each hint as a
// note.
void PrintGnuMessage(RunState& run, const std::string& plainText, int textLine,
                     const std::string* rawLine, size_t column,
                     const std::vector<std::string>& hints);

// Prints a message of the plain form ("ERROR - ...", "WARNING - ...",
// "Note: ...", or a bare text, taken for an error) as one gnu line about a
// file as a whole: "FILE: KIND: TEXT", on stderr.
void PrintFileMessage(const std::string& file, const std::string& plainText);

// Prints and drops the held messages as messages of the whole file, or of
// textLine and column where those are known.
void FlushMessages(RunState& run, int textLine = 0, size_t column = 0);

// A note of the whole file ("this program can only be used in 48K mode").
void ReportFileNote(RunState& run, const char* text);
