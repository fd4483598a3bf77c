// The syntax checker's entry: judges one finished line body.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/run_state.h"

// body: the LineRecord body without its head, ending with code 13.
// true: the line is correct. false: one message has been printed.
bool CheckLineSyntax(RunState& run, int lineNumber, const uint8_t* body, size_t length);
