// A listing's own switches: a first line "#!tambrix SWITCHES" says how the
// listing is converted (-c, -n, -w, -a, -s, --labels, --autostart,
// --dialect), as if the switches stood on the command line before the
// ones given there, so that the command line wins.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "base/run_state.h"
#include "driver/command_line.h"

constexpr const char SWITCH_LINE_MARK[] = "#!tambrix";

// The words of a switch line's text behind the mark, split as a shell
// splits them (blanks; '...', "..." and $'...' quotes; backslashes), so
// that what tambrix-list writes reads back. False for an open quote.
bool SplitSwitchWords(const std::string& text, std::vector<std::string>& words);

// Reads the source's first line. A switch line is taken: its switches are
// read in front of the command line's into run.settings (and cl), and it
// counts as text line 1. Anything else is left in run.conversion.sourceHead
// for the line loop. False after an error message (a switch that a listing
// may not give, or a bad value), before anything is written.
bool TakeListingSwitches(RunState& run, CommandLine& cl, int argc, const char* const* argv,
                         FILE* source);
