// The statement scan of one pre-processed line into a LineRecord body.
#pragma once

#include "base/run_state.h"
#include "tokeniser/number.h"

#include <vector>

// For each body byte, the work-line character it was made from.
using BodyMap = std::vector<const char*>;

// Scans the statements of a pre-processed line from cursor on into body
// (without the final 13): keywords, numbers with their five-byte forms,
// escapes, strings, REM text and DEF FN placeholders. False after an error
// message. With a map, also where each byte came from, and the messages say
// where they belong.
bool TokeniseLine(RunState& run, int lineNumber, const char* cursor, LineBody& body,
                  BodyMap* map = nullptr);
