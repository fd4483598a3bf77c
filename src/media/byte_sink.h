// Where an encoder puts the bytes of a medium as it makes them: a file (a
// recording is written as it is made, never held whole) or memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

struct ByteSink {
  // False when the bytes could not all be taken; the sink stays failed.
  bool (*write)(void* context, const uint8_t* data, size_t size) = nullptr;
  void* context = nullptr;
  bool failed = false;
  uint64_t written = 0;
};

inline bool Put(ByteSink& sink, const void* data, size_t size) {
  if (sink.failed) return false;
  if (size > 0 && !sink.write(sink.context, static_cast<const uint8_t*>(data), size)) {
    sink.failed = true;
    return false;
  }
  sink.written += size;
  return true;
}
inline bool Put(ByteSink& sink, const std::vector<uint8_t>& bytes) {
  return Put(sink, bytes.data(), bytes.size());
}

// Appends to the vector.
ByteSink MemorySink(std::vector<uint8_t>& out);
// Writes through tapWrite (media/tap_writer.h), the seam the fault tests
// make fail.
ByteSink FileSink(FILE* out);
