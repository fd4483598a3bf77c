// Turns the listing, one text line at a time, into LineRecords.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "base/run_state.h"
#include "media/tap_writer.h"

// Reads and converts the whole source, writing each line's record through
// the TAP writer; leaves run.conversion's conversionOk and sourceLineCount.
// With `program`, every record written is appended to it too.
void ConvertListing(RunState& run, FILE* source, TapWriter& writer, FILE* output,
                    std::vector<uint8_t>* program = nullptr);
