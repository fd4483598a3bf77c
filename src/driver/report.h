// Message output shared by every subsystem. Formats are always literals of
// the program; listing and command-line text only ever travel as arguments.
#pragma once

// Formatted print to errorStream; adds no line end and does not flush.
void ReportError(const char* format, ...) __attribute__((format(printf, 1, 2)));

// "text: <system description of errno>\n", always on stderr.
void ReportSystemError(const char* text);

// Formatted print to messageStream, unless warnings are switched off (-w).
void ReportWarning(const char* format, ...) __attribute__((format(printf, 1, 2)));
