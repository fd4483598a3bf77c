#include "checker/line_verdict.h"

#include "base/report.h"
#include "checker/checker.h"
#include "tokeniser/hints.h"
#include "tokeniser/preprocess.h"
#include "tokeniser/token_table.h"

namespace {

// The messages held since the last call, each at its spot or, for those
// reported before anyone said where, at the spot the run stands on now.
void TakeMessages(RunState& run, const LineMaps& maps, LineVerdict& verdict) {
  for (PendingMessage& message : run.diagnostics.pending) {
    const Spot& spot = message.spot.space != Spot::NONE ? message.spot : run.diagnostics.spot;
    verdict.messages.push_back({std::move(message.text), ColumnOf(spot, maps), {}});
  }
  run.diagnostics.pending.clear();
}

}  // namespace

void CheckTextLine(RunState& run, const char* raw, size_t length, int textLine,
                   LineCheckBuffers& buffers, LineVerdict& verdict) {
  verdict.lineNumber = -1;
  verdict.ok = false;
  verdict.body.clear();
  verdict.messages.clear();
  LineMaps& maps = buffers.maps;
  maps.workToRaw.clear();
  maps.bodyToWork.clear();
  buffers.workLine.clear();
  run.diagnostics.pending.clear();
  SetSpot(run, Spot::NONE, 0);
  if (length > MAX_TEXT_LINE) {
    SetSpot(run, Spot::RAW, MAX_TEXT_LINE);
    ReportError(run, "ERROR - Line %d too long\n", textLine);
    TakeMessages(run, maps, verdict);
  } else {
    const char* cursor = nullptr;
    int lineNumber =
        PreprocessLine(run, raw, textLine, buffers.workLine, cursor, &maps.workToRaw);
    TakeMessages(run, maps, verdict);
    verdict.lineNumber = lineNumber;
    if (lineNumber >= 10000) {
      ReportError(run, "ERROR - Line number %d is larger than the maximum allowed\n",
                  lineNumber);
      TakeMessages(run, maps, verdict);
    } else if (lineNumber >= 0) {
      SetSpot(run, Spot::NONE, 0);
      bool ok = TokeniseLine(run, lineNumber, cursor, verdict.body, &maps.bodyToWork);
      verdict.body.push_back(END_OF_LINE);
      if (ok && run.settings.syntaxCheck) {
        SetSpot(run, Spot::NONE, 0);
        ok = CheckLineSyntax(run, lineNumber, verdict.body.data(), verdict.body.size(),
                             buffers.checkingCopy);
      }
      TakeMessages(run, maps, verdict);
      verdict.ok = ok;
    }
  }
  if (run.lineOrigin) return;
  for (LineMessage& message : verdict.messages) {
    if (message.plain.compare(0, 5, "ERROR") != 0) continue;
    std::string shown(raw, length);
    while (!shown.empty() && (shown.back() == '\n' || shown.back() == '\r')) shown.pop_back();
    shown.resize(std::string(shown.c_str()).size());
    message.hints = HintsFor(run, message.plain, shown, message.column);
    break;
  }
}
