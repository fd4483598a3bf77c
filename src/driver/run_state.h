// The state one conversion shares across all subsystems. Everything here is
// defined once (run_state.cc) and ResetRunState() puts all of it back to the
// start of a run, so tests and fuzz targets can convert many times in one
// process.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

constexpr uint16_t NO_AUTOSTART = 32768;
constexpr int MAX_PROGRAM_BYTES = 41500;

// Filled once from the command line, read everywhere.
struct RunSettings {
  bool caseIndependent = false;  // -c
  bool quiet = false;            // -q
  bool noWarnings = false;       // -w
  bool syntaxCheck = true;       // cleared by -n
  uint16_t autostartLine = NO_AUTOSTART;
  char blockName[10] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
};

// -1 no restriction, 0 128K only, 1 48K only.
using MachineMode = int;
// -1 none, 0 Interface 1 or Opus Discovery, 1 Interface 1, 2 Opus Discovery.
using DeviceRequirement = int;

struct ProgramRequirements {
  MachineMode machineMode = -1;
  DeviceRequirement deviceRequirement = -1;
};

// The line loop's run-long counters.
struct ConversionState {
  int sourceLineCount = 0;   // text lines read, empty and failing ones included
  bool conversionOk = true;  // false once an error stopped the conversion
  bool readFailed = false;   // the source could not be read to its end
  int previousLineNumber = -1;
};

// The TAP writer's running state; header is the first 24 bytes of the file.
struct TapWriterState {
  uint8_t header[24] = {};
  long programBytes = 0;
  uint8_t dataChecksum = 0xFF;
  bool writeFailed = false;
  // An output that cannot be rewound (standard output, a pipe, a device)
  // gets the whole image in one write at the end; it is built here.
  bool inMemory = false;
  std::vector<uint8_t> image;
};

extern RunSettings runSettings;
extern ProgramRequirements programRequirements;
extern ConversionState conversionState;
extern TapWriterState tapWriter;
// Where ReportError writes: stderr, or stdout from the moment -e is read.
extern FILE* errorStream;
// Where the banner, progress, warnings, summary and notes go: stdout, or
// stderr when the tape itself goes to stdout.
extern FILE* messageStream;

void ResetRunState();
