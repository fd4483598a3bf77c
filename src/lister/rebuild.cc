#include "lister/rebuild.h"

#include <cstdio>
#include <cstdlib>

#include "base/report.h"
#include "checker/checker.h"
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

// A run's messages while it lives, on one line, instead of the sink;
// nothing when no memory stream can be had.
struct CapturedErrors {
  RunState& run;
  char* text = nullptr;
  size_t size = 0;
  FILE* stream = nullptr;

  explicit CapturedErrors(RunState& r) : run(r), stream(open_memstream(&text, &size)) {
    if (stream) run.errorStream = stream;
  }
  ~CapturedErrors() {
    run.errorStream = Sink();
    if (stream) std::fclose(stream);
    std::free(text);
  }
  CapturedErrors(const CapturedErrors&) = delete;
  CapturedErrors& operator=(const CapturedErrors&) = delete;

  std::string Text() {
    if (!stream || std::fflush(stream) != 0) return "";
    std::string message(text, size);
    while (!message.empty() && message.back() == '\n') message.pop_back();
    // Two-line messages read better on one line.
    for (char& c : message) {
      if (c == '\n') c = ' ';
    }
    return message;
  }
};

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
  CapturedErrors capture(run);

  RebuiltLine result;
  std::string raw = line + "\n";
  const char* cursor = nullptr;
  std::string workLine;
  int lineNumber = PreprocessLine(run, raw.c_str(), 1, workLine, cursor);
  if (lineNumber >= 10000) {
    ReportError(run, "ERROR - Line number above 9999\n");
  } else if (lineNumber >= 0) {
    result.ok = TokeniseLine(run, lineNumber, cursor, result.body);
    if (result.ok) result.body.push_back(END_OF_LINE);
  }
  result.error = capture.Text();
  return result;
}

SyntaxVerdict CheckProgramSyntax(const std::vector<std::string>& lines) {
  // One run for the whole program, as tambrix has: machine mode and
  // interface carry from line to line.
  RunState run = QuietRun();
  run.settings.syntaxCheck = true;
  SyntaxVerdict verdict;
  LineBody body;
  std::string workLine;
  for (const std::string& line : lines) {
    run.conversion = ConversionState{};
    CapturedErrors capture(run);
    std::string raw = line + "\n";
    const char* cursor = nullptr;
    int lineNumber = PreprocessLine(run, raw.c_str(), 1, workLine, cursor);
    if (lineNumber < 0 || lineNumber >= 10000) continue;
    body.clear();
    // The tokeniser too may refuse a line here, for a machine mode the
    // checker set on an earlier one.
    bool ok = TokeniseLine(run, lineNumber, cursor, body);
    if (ok) {
      body.push_back(END_OF_LINE);
      ok = CheckLineSyntax(run, lineNumber, body.data(), body.size());
    }
    if (!ok) {
      verdict = {false, lineNumber, capture.Text()};
      break;
    }
  }
  return verdict;
}
