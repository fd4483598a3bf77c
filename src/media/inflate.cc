#include "media/inflate.h"

#include <zlib.h>

InflateResult InflateEach(const std::string& in, size_t limit,
                          const std::function<void(const uint8_t*, size_t)>& each) {
  z_stream stream = {};
  if (inflateInit(&stream) != Z_OK) return InflateResult::DAMAGED;
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  // A file is far below 4 GiB here (the lister bounds its input).
  stream.avail_in = static_cast<uInt>(in.size());
  uint8_t piece[65536];
  size_t total = 0;
  InflateResult result = InflateResult::OK;
  for (;;) {
    stream.next_out = piece;
    stream.avail_out = sizeof piece;
    int status = inflate(&stream, Z_NO_FLUSH);
    size_t made = sizeof piece - stream.avail_out;
    if (made > limit - total) {
      result = InflateResult::TOO_LARGE;
      break;
    }
    total += made;
    if (made > 0) each(piece, made);
    if (status == Z_STREAM_END) break;
    // Input used up before the end, or no way on: the stream is cut or damaged.
    if (status != Z_OK || (made == 0 && stream.avail_in == 0)) {
      result = InflateResult::DAMAGED;
      break;
    }
  }
  inflateEnd(&stream);
  return result;
}

InflateResult InflateBounded(const std::string& in, size_t limit, std::string& out) {
  out.clear();
  return InflateEach(in, limit, [&out](const uint8_t* bytes, size_t n) {
    out.append(reinterpret_cast<const char*>(bytes), n);
  });
}
