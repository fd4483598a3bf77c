// Checks a loader against the blocks that follow it on the tape: walks the
// program as a Spectrum would run it, pairs its LOAD statements with the
// tape's files in turn and warns where they do not fit or where a file
// lands where it will be lost or do harm.
#pragma once

#include <cstdint>
#include <vector>

#include "base/run_state.h"
#include "media/blocks.h"

// Where the program stands on its tape.
struct LoaderTape {
  int firstBlockNumber = 3;   // the tape's number for the first block behind it
  bool firstProgram = true;   // no program comes before it on the tape
};

// records: the program's LineRecords, as the tape's data block holds them;
// blocks: what follows the program, in order. Each warning goes through
// ReportWarning, naming the loader's line and statement and the block.
void CheckLoader(RunState& run, const std::vector<uint8_t>& records,
                 const std::vector<TapeBlock>& blocks, const LoaderTape& tape);
