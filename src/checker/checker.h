// The syntax checker's entry: judges one finished line body.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/run_state.h"

// body: the LineRecord body without its head, ending with code 13.
// true: the line is correct. false: one message has been printed.
// checkingCopy: the buffer the checking copy is built in, kept by the caller
// from line to line. With --diagnostics=gnu a failure leaves the run's spot
// on the body byte where the fault was found.
bool CheckLineSyntax(RunState& run, int lineNumber, const uint8_t* body, size_t length,
                     std::vector<uint8_t>& checkingCopy);
bool CheckLineSyntax(RunState& run, int lineNumber, const uint8_t* body, size_t length);
