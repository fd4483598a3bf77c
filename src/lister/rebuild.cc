#include "lister/rebuild.h"

#include <cstdio>
#include <cstdlib>

#include "checker/checker.h"
#include "driver/line_loop.h"
#include "driver/report.h"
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

// The converter's messages while it lives, on one line, instead of the
// sink; nothing when no memory stream can be had.
struct CapturedErrors {
  char* text = nullptr;
  size_t size = 0;
  FILE* stream = nullptr;
  FILE* before = nullptr;

  CapturedErrors() : stream(open_memstream(&text, &size)), before(errorStream) {
    if (stream) errorStream = stream;
  }
  ~CapturedErrors() {
    errorStream = before;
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
  CapturedErrors capture;

  RebuiltLine result;
  std::string raw = line + "\n";
  const char* cursor = nullptr;
  int lineNumber = PreprocessLine(raw.c_str(), 1, cursor);
  if (lineNumber >= 10000) {
    ReportError("ERROR - Line number above 9999\n");
  } else if (lineNumber >= 0) {
    result.ok = TokeniseLine(lineNumber, cursor, result.body);
    if (result.ok) result.body.push_back(END_OF_LINE);
  }
  result.error = capture.Text();
  return result;
}

SyntaxVerdict CheckProgramSyntax(const std::vector<std::string>& lines) {
  QuietTokeniser quiet;
  UseRebuildSettings();
  runSettings.syntaxCheck = true;
  SyntaxVerdict verdict;
  LineBody body;
  for (const std::string& line : lines) {
    conversionState = ConversionState{};
    CapturedErrors capture;
    std::string raw = line + "\n";
    const char* cursor = nullptr;
    int lineNumber = PreprocessLine(raw.c_str(), 1, cursor);
    if (lineNumber < 0 || lineNumber >= 10000) continue;
    body.clear();
    // The tokeniser too may refuse a line here, for a machine mode the
    // checker set on an earlier one.
    bool ok = TokeniseLine(lineNumber, cursor, body);
    if (ok) {
      body.push_back(END_OF_LINE);
      ok = CheckLineSyntax(lineNumber, body.data(), body.size());
    }
    if (!ok) {
      verdict = {false, lineNumber, capture.Text()};
      break;
    }
  }
  return verdict;
}
