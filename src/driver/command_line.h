// The command line, the run sequence and the summary.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "base/run_state.h"
#include "media/blocks.h"
#include "media/medium.h"

struct CommandLine {
  std::string sourceName, outputName;
  bool haveOutput = false;
  bool usage = false;     // no source name, a third file name, a bad switch
  int badValueExit = 0;   // 1 when a bad -a or -s value ended the reading
  bool help = false;      // --help
  bool version = false;   // --version
  bool labelMode = false;  // --labels stands among the switches
  bool zmakebasLabels = false;  // the last --dialect is zmakebas: its label names
  RunState* run = nullptr;  // the run the options set up
  // --code, --screen, --headerless and --block, in command-line order.
  std::vector<BlockRequest> blocks;
  bool append = false;       // --append
  bool checkLoader = false;  // --check-loader
  MediumFormat format = MediumFormat::TAP;  // --format
  // --title, --author, --year, --wav-rate, --wav-bits, --boot
  MediumOptions medium;
};

// Reads switches into run.settings (and run.errorStream for -e) and the
// names.
CommandLine ParseCommandLine(RunState& run, int argc, const char* const* argv);

// "game.bas" -> "game.tap"; names ending in ".tap"/".TAP" are kept. Only
// the part after the last '/' is searched for the '.'. Another extension
// (".dsk") is put in place of the name's own the same way.
std::string DeriveOutputName(const std::string& name, const std::string& extension = ".tap");

// The name the output is written under: "-" for standard output, a folder
// given as the output takes the source's name, a device or FIFO is used as
// it stands.
std::string ChooseOutputName(const CommandLine& cl);

void PrintUsage(FILE* out);
void PrintSummary(RunState& run);

// The whole run; returns the exit status. Each call makes its own RunState, so it
// can be called many times in one process.
int TambrixMain(int argc, const char* const* argv);
