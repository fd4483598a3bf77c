// The command line, the run sequence and the summary.
#pragma once

#include <string>

struct CommandLine {
  std::string sourceName, outputName;
  bool usage = false;     // no source name, or a third file name
  int badValueExit = 0;   // 1 when a bad -a or -s value ended the reading
};

// Reads switches into runSettings (and errorStream for -e) and the names.
CommandLine ParseCommandLine(int argc, const char* const* argv);

// "game.bas" -> "game.tap"; names ending in ".tap"/".TAP" are kept.
std::string DeriveOutputName(const std::string& name);

void PrintUsage();
void PrintSummary();

// The whole run; returns the exit status. Resets the run state first, so it
// can be called many times in one process.
int TambrixMain(int argc, const char* const* argv);
