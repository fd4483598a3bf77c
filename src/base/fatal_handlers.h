// The last word of a program that cannot go on: memory has run out, or an
// exception that nothing catches has reached the top (the core throws none,
// but the standard library's own, such as std::out_of_range, may). Each
// prints one line on standard error and ends the process with exit status
// 1, never an abort and a core dump. Every executable calls this first
// thing in main.
#pragma once

void InstallFatalHandlers();

// What they print, for the tests.
inline constexpr const char* OUT_OF_MEMORY_MESSAGE = "ERROR - Out of memory\n";
inline constexpr const char* UNCAUGHT_EXCEPTION_MESSAGE =
    "ERROR - Internal error: an exception nothing handles\n";
