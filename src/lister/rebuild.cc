#include "lister/rebuild.h"

#include <cstdio>
#include <cstdlib>

#include "driver/line_loop.h"
#include "driver/run_state.h"
#include "tokeniser/preprocess.h"
#include "tokeniser/token_table.h"

namespace {

struct SavedState {
  RunSettings settings;
  ProgramRequirements requirements;
  ConversionState conversion;
  FILE* errors;
};

// Scopes nest (a rebuild inside a listing), so only the outermost saves.
int quietDepth = 0;
SavedState saved;

// Where messages go when nobody reads them.
FILE* Sink() {
  static FILE* sink = std::fopen("/dev/null", "w");
  if (!sink) sink = std::tmpfile();
  return sink;
}

// The settings tambrix has for a rebuild without switches, minus the
// syntax check; warnings off, since they would land on standard output.
void UseRebuildSettings() {
  runSettings = RunSettings{};
  runSettings.quiet = true;
  runSettings.noWarnings = true;
  runSettings.syntaxCheck = false;
  programRequirements = ProgramRequirements{};
  conversionState = ConversionState{};
}

}  // namespace

QuietTokeniser::QuietTokeniser() {
  if (quietDepth++ > 0) return;
  saved = {runSettings, programRequirements, conversionState, errorStream};
  UseRebuildSettings();
  errorStream = Sink();
}

QuietTokeniser::~QuietTokeniser() {
  if (--quietDepth > 0) return;
  runSettings = saved.settings;
  programRequirements = saved.requirements;
  conversionState = saved.conversion;
  errorStream = saved.errors;
}

RebuiltLine RebuildLine(const std::string& line) {
  QuietTokeniser quiet;
  // Each line is judged on its own: no previous line number, no machine
  // mode left over from another line.
  UseRebuildSettings();
  char* captured = nullptr;
  size_t capturedSize = 0;
  FILE* capture = open_memstream(&captured, &capturedSize);
  FILE* sink = errorStream;
  if (capture) errorStream = capture;

  RebuiltLine result;
  std::string raw = line + "\n";
  const char* cursor = nullptr;
  int lineNumber = PreprocessLine(raw.c_str(), 1, cursor);
  if (lineNumber >= 10000) {
    if (capture) std::fputs("ERROR - Line number above 9999\n", capture);
  } else if (lineNumber >= 0) {
    result.ok = TokeniseLine(lineNumber, cursor, result.body);
    if (result.ok) result.body.push_back(END_OF_LINE);
  }

  errorStream = sink;
  if (capture) {
    std::fclose(capture);
    result.error.assign(captured, capturedSize);
    std::free(captured);
    while (!result.error.empty() && result.error.back() == '\n') {
      result.error.pop_back();
    }
    // Two-line messages read better on one line.
    for (char& c : result.error) {
      if (c == '\n') c = ' ';
    }
  }
  return result;
}
