#include "lister/rebuild.h"

#include <cstdio>
#include <cstdlib>

#include "tokeniser/line.h"
#include "tokeniser/preprocess.h"
#include "tokeniser/token_table.h"

namespace {

// Where messages go when nobody reads them.
FILE* Sink() {
  static FILE* sink = std::fopen("/dev/null", "w");
  if (!sink) sink = std::tmpfile();
  return sink;
}

}  // namespace

RunState QuietRun() {
  RunState run;
  run.settings.quiet = true;
  run.settings.noWarnings = true;
  run.settings.syntaxCheck = false;
  run.errorStream = Sink();
  return run;
}

RebuiltLine RebuildLine(const std::string& line) {
  // Each line is judged on its own: no previous line number, no machine
  // mode left over from another line.
  RunState run = QuietRun();
  char* captured = nullptr;
  size_t capturedSize = 0;
  FILE* capture = open_memstream(&captured, &capturedSize);
  if (capture) run.errorStream = capture;

  RebuiltLine result;
  std::string raw = line + "\n";
  const char* cursor = nullptr;
  std::string workLine;
  int lineNumber = PreprocessLine(run, raw.c_str(), 1, workLine, cursor);
  if (lineNumber >= 10000) {
    if (capture) std::fputs("ERROR - Line number above 9999\n", capture);
  } else if (lineNumber >= 0) {
    result.ok = TokeniseLine(run, lineNumber, cursor, result.body);
    if (result.ok) result.body.push_back(END_OF_LINE);
  }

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
