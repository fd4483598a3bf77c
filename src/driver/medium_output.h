// The run's sequence for every medium but the TAP (--format): the program
// is converted into memory (41,500 bytes at most), then the medium is
// encoded from its blocks into the output in one pass.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "base/run_state.h"
#include "driver/command_line.h"
#include "media/blocks.h"

// What --format and the options of the media leave to be refused before
// anything is read: --boot where the medium has no boot file, blocks or
// --append for a medium that holds the program alone. False after an
// "ERROR - " message.
bool CheckMediumRequest(RunState& run, const CommandLine& cl);

// Converts the source and writes the medium to outputName ("-": standard
// output); blocks are those behind the program, read and judged already
// (they are moved into the medium's tape).
// Everything the medium can judge (names, room, an image to append to) is
// judged before the listing is read. Returns the exit status. The source
// stays open.
int ConvertToMedium(RunState& run, const CommandLine& cl, FILE* source,
                    const std::string& outputName, std::vector<TapeBlock>& blocks);
