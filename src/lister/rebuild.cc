#include "lister/rebuild.h"

#include "base/report.h"
#include "checker/checker.h"
#include "tokeniser/labels.h"
#include "tokeniser/line.h"
#include "tokeniser/preprocess.h"
#include "tokeniser/token_table.h"

namespace {

// The messages the run held since the last call, on one line, and gone
// from the run.
std::string TakeHeldText(RunState& run) {
  std::string message;
  for (const PendingMessage& held : run.diagnostics.pending) message += held.text;
  run.diagnostics.pending.clear();
  while (!message.empty() && message.back() == '\n') message.pop_back();
  // Two-line messages read better on one line.
  for (char& c : message) {
    if (c == '\n') c = ' ';
  }
  return message;
}

}  // namespace

RunState QuietRun() {
  RunState run;
  run.settings.quiet = true;
  run.settings.noWarnings = true;
  run.settings.syntaxCheck = false;
  run.settings.holdMessages = true;
  return run;
}

RebuiltLine RebuildLine(const std::string& line) {
  // Each line is judged on its own: no previous line number, no machine
  // mode left over from another line.
  RunState run = QuietRun();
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
  result.error = TakeHeldText(run);
  return result;
}

bool RebuildLabelledListing(const std::string& listing, int start, int step,
                            std::vector<RebuiltRecord>& records, std::string& error) {
  RunState run = QuietRun();
  run.settings.labels = true;
  run.settings.labelStart = start;
  run.settings.labelStep = step;
  LabelledListing labelled;
  {
    bool ok = true;
    int textLine = 0;
    for (size_t at = 0; ok && at < listing.size();) {
      size_t end = listing.find('\n', at);
      end = end == std::string::npos ? listing.size() : end + 1;
      ok = ReadLabelledTextLine(run, labelled, listing.data() + at, end - at, ++textLine);
      at = end;
    }
    if (!ok || !FinishLabelledListing(run, labelled)) {
      error = TakeHeldText(run);
      return false;
    }
  }
  records.clear();
  std::string text, workLine;
  for (LabelledLine& line : labelled.lines) {
    TakeHeldText(run);
    RebuiltRecord record;
    record.number = line.number;
    const char* cursor = nullptr;
    if (RewriteLabelledLine(run, labelled, line, text) &&
        PreprocessLine(run, text.c_str(), 1, workLine, cursor) >= 0) {
      record.line.ok = TokeniseLine(run, line.number, cursor, record.line.body);
      if (record.line.ok) record.line.body.push_back(END_OF_LINE);
    }
    record.line.error = TakeHeldText(run);
    records.push_back(std::move(record));
  }
  return true;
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
    TakeHeldText(run);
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
      verdict = {false, lineNumber, TakeHeldText(run)};
      break;
    }
  }
  return verdict;
}
