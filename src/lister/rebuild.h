// Reads one listing line back the way tambrix does, in this process and
// without a trace: nothing printed, each line in a run of its own.
#pragma once

#include <string>

#include "base/run_state.h"
#include "tokeniser/number.h"

struct RebuiltLine {
  bool ok = false;    // the converter took the line
  LineBody body;      // as far as it got; ends in 13 when ok
  std::string error;  // the converter's message when !ok
};

// line: "10 PRINT 1", no line end. Pre-processing and the statement scan
// only: no syntax check, no order of line numbers, no length limit.
RebuiltLine RebuildLine(const std::string& line);

// The run a rebuild converts in: the settings tambrix has without switches,
// minus the syntax check; warnings off and errors into a sink, since
// nobody reads them there.
RunState QuietRun();
