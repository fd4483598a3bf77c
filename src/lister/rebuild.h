// Reads one listing line back the way tambrix does, in this process and
// without a trace: nothing printed, the run state as it was before.
#pragma once

#include <string>
#include <vector>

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

// Keeps the tokeniser quiet while it lives: warnings off, errors into a
// sink, and the run state put back as it was afterwards.
struct QuietTokeniser {
  QuietTokeniser();
  ~QuietTokeniser();
  QuietTokeniser(const QuietTokeniser&) = delete;
  QuietTokeniser& operator=(const QuietTokeniser&) = delete;
};
