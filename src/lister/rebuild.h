// Reads listing lines back the way tambrix does, in this process and
// without a trace: nothing printed, each in a run of its own.
#pragma once

#include <string>
#include <vector>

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

struct SyntaxVerdict {
  bool ok = true;
  int lineNumber = 0;   // the first line that fails
  std::string message;  // the converter's, on one line
};

// lines: a program's listing lines, in order, each read by tambrix -n.
// Converts them as one run of tambrix with its syntax check would: each line
// checked, machine mode and interface carried from line to line (a 128K
// command after UDG T in a USR is refused there). Their order is judged
// elsewhere, as are line numbers above 9999.
SyntaxVerdict CheckProgramSyntax(const std::vector<std::string>& lines);

struct RebuiltRecord {
  int number = 0;
  RebuiltLine line;
};

// listing: a whole listing for tambrix --labels=start,step, lines ended by
// '\n'. Reads it as that run would, without the syntax check: every program
// line into records, in order, each tokenised on its own. False when the
// first pass refuses the listing (its numbers or labels); error says why.
bool RebuildLabelledListing(const std::string& listing, int start, int step,
                            std::vector<RebuiltRecord>& records, std::string& error);

// The run a rebuild converts in: the settings tambrix has without switches,
// minus the syntax check; warnings off, and errors held in the run instead
// of printed.
RunState QuietRun();
