// Writes the output as a TAP image of one Program file: a 19-byte header
// block and one data block of LineRecords, streamed line by line into a
// regular file (the header rewritten at the end), or built in memory and
// written in one go where the output cannot be rewound (tapWriter.inMemory).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// How the writer puts bytes into the output; tests swap it to make writes
// fail. Returns the number of bytes written.
using TapWriteFunction = size_t (*)(const void* data, size_t size, FILE* output);
extern TapWriteFunction tapWrite;
size_t WriteToFile(const void* data, size_t size, FILE* output);

// Writes the provisional 24-byte TapHeader (lengths and checksum zero).
void BeginTapFile(FILE* output);

// Counts and writes one record. False when it would take the program past
// MAX_PROGRAM_BYTES (message printed) or the write came up short.
bool AppendLineRecord(FILE* output, const uint8_t* record, size_t size,
                      int lineNumber);

// Result of finishing the file.
enum class FinishResult {
  COMPLETE,      // checksum written, header rewritten, output flushed
  EARLY_FAILURE, // an earlier write had failed ("Write error" reported)
  FAILED,        // this step failed to write ("Write error" reported)
};
FinishResult FinishTapFile(FILE* output);
