#include "lsp/transport.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

bool Fill(MessageReader& reader) {
  if (reader.closed) return false;
  reader.pos = 0;
  reader.end = 0;
  for (;;) {
    ssize_t got = read(reader.fd, reader.buffer.data(), reader.buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      reader.closed = true;
      return false;
    }
    reader.end = static_cast<size_t>(got);
    return true;
  }
}

// One header line without its line end (CR LF, or LF alone as some
// clients send). False at the end of input. A line that would pass
// `room` bytes is cut there and `over` set; the rest of it is skipped.
bool ReadHeaderLine(MessageReader& reader, std::string& line, size_t room, bool& over) {
  line.clear();
  bool any = false;
  for (;;) {
    if (reader.pos == reader.end && !Fill(reader)) return any;
    any = true;
    const char* start = reader.buffer.data() + reader.pos;
    size_t avail = reader.end - reader.pos;
    const char* nl = static_cast<const char*>(std::memchr(start, '\n', avail));
    size_t take = nl ? static_cast<size_t>(nl - start) : avail;
    if (line.size() + take > room) {
      over = true;
      size_t keep = room > line.size() ? room - line.size() : 0;
      line.append(start, keep < take ? keep : take);
    } else {
      line.append(start, take);
    }
    reader.pos += nl ? take + 1 : take;
    if (nl) break;
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

bool SameName(const std::string& a, const char* b) {
  size_t n = std::strlen(b);
  if (a.size() != n) return false;
  for (size_t i = 0; i < n; ++i) {
    char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] + 32) : a[i];
    char y = b[i] >= 'A' && b[i] <= 'Z' ? static_cast<char>(b[i] + 32) : b[i];
    if (x != y) return false;
  }
  return true;
}

void Skip(MessageReader& reader, size_t count) {
  while (count > 0) {
    if (reader.pos == reader.end && !Fill(reader)) return;
    size_t avail = reader.end - reader.pos;
    size_t take = avail < count ? avail : count;
    reader.pos += take;
    count -= take;
  }
}

}  // namespace

ReadResult ReadMessage(MessageReader& reader, std::string& body, std::string& problem) {
  body.clear();
  problem.clear();
  std::string line;
  size_t headerBytes = 0;
  bool haveLength = false, lengthBad = false, sawLine = false, overflow = false;
  unsigned long long length = 0;
  for (;;) {
    bool over = false;
    size_t room = MAX_HEADER_BYTES > headerBytes ? MAX_HEADER_BYTES - headerBytes : 0;
    if (!ReadHeaderLine(reader, line, room, over)) {
      if (!sawLine) return ReadResult::END;
      problem = "the input ended inside a message header";
      return ReadResult::BAD_FRAME;
    }
    if (line.empty()) {
      // Blank lines between messages are no header.
      if (!sawLine) continue;
      break;
    }
    sawLine = true;
    headerBytes += line.size() + 2;
    // Past the bound the lines are only skipped, up to the blank one.
    if (over || headerBytes > MAX_HEADER_BYTES) overflow = true;
    if (overflow) continue;
    size_t colon = line.find(':');
    if (colon == std::string::npos) {
      if (problem.empty()) problem = "a header line without a colon";
      continue;
    }
    std::string name = line.substr(0, colon);
    if (!SameName(name, "content-length")) continue;  // Content-Type and the like
    size_t at = colon + 1;
    while (at < line.size() && line[at] == ' ') ++at;
    if (at == line.size()) lengthBad = true;
    length = 0;
    for (; at < line.size(); ++at) {
      char c = line[at];
      if (c == ' ' || c == '\t') continue;
      if (c < '0' || c > '9' || length > (1ull << 40)) {
        lengthBad = true;
        break;
      }
      length = length * 10 + static_cast<unsigned>(c - '0');
    }
    haveLength = true;
  }
  if (overflow) {
    problem = "a message header over " + std::to_string(MAX_HEADER_BYTES) + " bytes";
  }
  if (!haveLength || lengthBad) {
    if (problem.empty()) {
      problem = haveLength ? "a Content-Length that is no number" : "a header without Content-Length";
    }
    return ReadResult::BAD_FRAME;
  }
  if (length > MAX_BODY_BYTES || !problem.empty()) {
    Skip(reader, static_cast<size_t>(length));
    if (!problem.empty()) return ReadResult::BAD_FRAME;
    problem = "a message of " + std::to_string(length) + " bytes, over the limit of " +
              std::to_string(MAX_BODY_BYTES);
    return ReadResult::TOO_LARGE;
  }
  body.reserve(static_cast<size_t>(length));
  while (body.size() < length) {
    if (reader.pos == reader.end && !Fill(reader)) {
      problem = "the input ended inside a message";
      return ReadResult::BAD_FRAME;
    }
    size_t avail = reader.end - reader.pos;
    size_t want = static_cast<size_t>(length) - body.size();
    size_t take = avail < want ? avail : want;
    body.append(reader.buffer.data() + reader.pos, take);
    reader.pos += take;
  }
  return ReadResult::MESSAGE;
}

bool InputWaiting(MessageReader& reader) {
  if (reader.pos < reader.end) return true;
  if (reader.closed) return false;
  pollfd p{reader.fd, POLLIN, 0};
  return poll(&p, 1, 0) > 0;
}

bool WriteMessage(int fd, const std::string& body) {
  std::string frame = "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
  frame += body;
  size_t done = 0;
  while (done < frame.size()) {
    ssize_t put = write(fd, frame.data() + done, frame.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    done += static_cast<size_t>(put);
  }
  return true;
}
