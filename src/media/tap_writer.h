// Writes the output as a TAP image of one Program file: a 19-byte header
// block and one data block of LineRecords, streamed line by line into a
// regular file (the header rewritten at the end), or built in memory and
// written in one go where the output cannot be rewound (inMemory). The
// blocks of a whole tape (media/blocks.h) follow the program.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "base/run_state.h"

// How the writer puts bytes into the output; the fault tests swap it to
// make writes fail. A process-wide seam rather than run state: it is set
// around whole runs, never by a run. Returns the number of bytes written.
using TapWriteFunction = size_t (*)(const void* data, size_t size, FILE* output);
extern TapWriteFunction tapWrite;
size_t WriteToFile(const void* data, size_t size, FILE* output);

// The writer's running state; header is the first 24 bytes of the file.
struct TapWriter {
  uint8_t header[24] = {};
  long programBytes = 0;
  uint8_t dataChecksum = 0xFF;
  bool writeFailed = false;
  // An output that cannot be rewound (standard output, a pipe, a device)
  // gets the whole image in one write at the end; it is built here.
  bool inMemory = false;
  std::vector<uint8_t> image;
  // Whole blocks that follow the program on the tape, as the file holds
  // them; written with the program's checksum.
  std::vector<uint8_t> blocksBehind;
};

// Writes the provisional 24-byte TapHeader (lengths and checksum zero),
// named and autostarted from the run's settings.
void BeginTapFile(const RunState& run, TapWriter& writer, FILE* output);

// Sets the auto-start line of the header still to be finished, for a line
// only known once the listing has been read.
void SetTapAutostart(TapWriter& writer, uint16_t line);

// Counts and writes one record. False when it would take the program past
// MAX_PROGRAM_BYTES (message printed) or the write came up short.
bool AppendLineRecord(RunState& run, TapWriter& writer, FILE* output,
                      const uint8_t* record, size_t size, int lineNumber);

// Result of finishing the file.
enum class FinishResult {
  COMPLETE,      // checksum and blocks written, header rewritten, flushed
  EARLY_FAILURE, // an earlier write had failed ("Write error" reported)
  FAILED,        // this step failed to write ("Write error" reported)
};
// outputName: the file a write error names in the gnu form.
FinishResult FinishTapFile(RunState& run, TapWriter& writer, FILE* output,
                           const char* outputName = nullptr);

// The program's two blocks (header, data; flag and contents, no checksum)
// from a writer that built the image in memory (inMemory) and has been
// given every line, for the encoders of the other media.
void ProgramTapeBlocks(const TapWriter& writer, std::vector<std::vector<uint8_t>>& blocks);
