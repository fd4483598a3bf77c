// Turns the listing, one text line at a time, into LineRecords.
#pragma once

#include <cstdio>

#include "base/run_state.h"
#include "tape/tap_writer.h"

// Reads and converts the whole source, writing each line's record through
// the TAP writer; leaves run.conversion's conversionOk and sourceLineCount.
void ConvertListing(RunState& run, FILE* source, TapWriter& writer, FILE* output);
