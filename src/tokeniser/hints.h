// Second lines for errors whose everyday cause can be seen in the text: a
// keyword spelt another way, a keyword in small letters, a line that starts
// with a tab or '#', a character the Spectrum does not have.
#pragma once

#include <string>
#include <vector>

#include "base/run_state.h"

// message: the error as the plain form prints it; line: the text line;
// column: 1-based, where the fault was found (0: unknown).
std::vector<std::string> HintsFor(const RunState& run, const std::string& message,
                                  const std::string& line, size_t column);
