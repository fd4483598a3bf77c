// JSON-RPC messages over a byte stream with the Language Server Protocol's
// framing: a header of "Name: value" lines ended by a blank line, of which
// Content-Length gives the size of the body that follows. Everything read
// is bounded: a header or body over its limit is skipped as it streams,
// never held.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

constexpr size_t MAX_HEADER_BYTES = 8 * 1024;
constexpr size_t MAX_BODY_BYTES = 16 * 1024 * 1024;

struct MessageReader {
  int fd = 0;
  std::vector<char> buffer = std::vector<char>(64 * 1024);
  size_t pos = 0, end = 0;
  bool closed = false;  // end of input, or a read error
};

enum class ReadResult {
  MESSAGE,    // body holds one message's bytes
  END,        // the input ended between messages
  BAD_FRAME,  // a header the protocol does not allow; problem says why
  TOO_LARGE,  // a body over MAX_BODY_BYTES, skipped; problem says why
};

ReadResult ReadMessage(MessageReader& reader, std::string& body, std::string& problem);

// Whether a message (or part of one) can be read without waiting.
bool InputWaiting(MessageReader& reader);

// Writes one framed message in full; false when the output is gone.
bool WriteMessage(int fd, const std::string& body);
