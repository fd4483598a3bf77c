// zlib streams (RFC 1950) as the SZX and CSW formats keep their data, with
// a bound on what they may expand to: a few bytes can claim gigabytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

enum class InflateResult { OK, DAMAGED, TOO_LARGE };

// The whole stream into out, at most limit bytes.
InflateResult InflateBounded(const std::string& in, size_t limit, std::string& out);

// The stream piece by piece to each, at most limit bytes in all; memory
// stays that of one piece.
InflateResult InflateEach(const std::string& in, size_t limit,
                          const std::function<void(const uint8_t*, size_t)>& each);
