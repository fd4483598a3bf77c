// Keyword recognition at a cursor in WorkLine.
#pragma once

#include <cstdint>

#include "base/run_state.h"

// Longest name wins; on equal length the lowest code, so INKEY$ beats IN.
// 1: took a keyword (or ':'), cursor past it and its spaces. 0: nothing
// here, cursor unmoved. -1: a statement keyword inside a statement (cursor
// past it, token set). -2: SPECTRUM/PLAY in a 48K-only program (message
// printed, stop the conversion).
int MatchKeyword(RunState& run, int lineNumber, bool statementStart, const char*& cursor,
                 uint8_t& token);
