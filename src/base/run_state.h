// The records of one conversion that every subsystem shares. One RunState is
// made for each conversion and handed down; a fresh RunState{} is the start of a
// run, so tests, fuzz targets and the lister can convert many times in one
// process.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "base/line_origin.h"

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
  // --labels: lines need no numbers; generated ones start at labelStart and
  // rise by labelStep.
  bool labels = false;
  int labelStart = 10, labelStep = 10;
  bool labelStepGiven = false;  // --labels=START,STEP named the step
  // --dialect=zmakebas: the listing is translated first
  // (tokeniser/zmakebas_dialect.h); the usual conversion then drops the
  // blanks outside strings and REM text and reads 0x1F as a hex number.
  bool zmakebas = false;
  bool dialectGiven = false;  // --dialect=tambrix too: no warning of a lookalike
  bool fatalWarnings = false;  // --fatal-warnings: a warning makes the status 1
  std::string autostartLabel;  // -a@name: resolved once the labels are known
  // --diagnostics=gnu: messages as compilers print them, all on stderr.
  bool gnuDiagnostics = false;
  // Every message kept in diagnostics.pending, none printed: for runs whose
  // messages a caller reads (the lister's rebuilds).
  bool holdMessages = false;
};

// -1 no restriction, 0 128K only, 1 48K only.
using MachineMode = int;
// -1 none, 0 Interface 1 or Opus Discovery, 1 Interface 1, 2 Opus Discovery.
using DeviceRequirement = int;

// What the program needs, recorded by the tokeniser and the checker as they
// meet it.
struct ProgramRequirements {
  MachineMode machineMode = -1;
  DeviceRequirement deviceRequirement = -1;
};

// Where a program line's statements begin in the text as written, for the
// messages made about them after the conversion (the loader check's).
struct StatementPlaces {
  int lineNumber;
  std::vector<SourcePosition> starts;  // of statement 1, 2, ...; column 0: unknown
};

// The line loop's run-long counters.
struct ConversionState {
  int sourceLineCount = 0;   // text lines read, empty and failing ones included
  bool conversionOk = true;  // false once an error stopped the conversion
  bool readFailed = false;   // the source could not be read to its end
  int previousLineNumber = -1;
  bool zmakebasEscapeSeen = false;  // its one warning was given
  int blocksBehind = 0;  // the tape's blocks behind the program, for the summary
  std::vector<StatementPlaces> statementPlaces;  // gnu form with the loader check only
  // The start of the source that was read to look for a switch line, for
  // the line loop to read first.
  std::string sourceHead;
};

// Where in the current line a message is about, in whichever form of the
// line the part that found it works on; the line loop maps it back to a
// column of the text line.
struct Spot {
  enum Space { NONE, RAW, WORK, BODY } space = NONE;
  size_t index = 0;  // RAW: offset in the text line; BODY: in the line body
  const char* work = nullptr;  // WORK: a position in the work line
};

// A message held back until the line loop knows where it belongs.
struct PendingMessage {
  std::string text;  // as the plain form prints it, line ends included
  Spot spot;         // where the reporter stood, if it said
};

// The state of --diagnostics=gnu.
struct DiagnosticState {
  std::string fileName;  // the source as given, "<stdin>" for '-'
  Spot spot;             // set by the tokenising parts as they go
  std::vector<PendingMessage> pending;
  int warnings = 0;  // given, not suppressed by -w
  // The plain form on a terminal adds the gnu form's hints; while holdPlain
  // is set, its messages wait, as the plain form prints them, for the line
  // loop to print them with their hints.
  bool plainHints = false;
  bool holdPlain = false;
  // Hints that the part reporting an error knew and the message cannot
  // carry (a label of another letter case), for the printer of its first
  // error; cleared as they are printed.
  std::vector<std::string> errorHints;
};

struct RunState {
  RunSettings settings;
  ProgramRequirements requirements;
  ConversionState conversion;
  // Where ReportError writes: stderr, or stdout from the moment -e is read.
  FILE* errorStream = stderr;
  // Where the banner, progress, warnings, summary and notes go: stdout, or
  // stderr when the tape itself goes to stdout.
  FILE* messageStream = stdout;
  // Label mode: where the line being read or converted came from; its
  // messages name the text line. Null otherwise.
  const LineOrigin* lineOrigin = nullptr;
  DiagnosticState diagnostics;
};
