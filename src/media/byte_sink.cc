#include "media/byte_sink.h"

#include "media/tap_writer.h"

namespace {

bool ToMemory(void* context, const uint8_t* data, size_t size) {
  auto* out = static_cast<std::vector<uint8_t>*>(context);
  out->insert(out->end(), data, data + size);
  return true;
}

bool ToFile(void* context, const uint8_t* data, size_t size) {
  return tapWrite(data, size, static_cast<FILE*>(context)) == size;
}

}  // namespace

ByteSink MemorySink(std::vector<uint8_t>& out) {
  ByteSink sink;
  sink.write = ToMemory;
  sink.context = &out;
  return sink;
}

ByteSink FileSink(FILE* out) {
  ByteSink sink;
  sink.write = ToFile;
  sink.context = out;
  return sink;
}
