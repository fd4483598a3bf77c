// A program line as the Spectrum's own LIST shows it (--readable): a blank
// before the keywords from OR on where none stands, one behind each keyword
// that ends in a letter or '$', the hidden forms left out. Easier to read
// than the exact listing, but no longer the same bytes once converted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// body: the record's body, normally ending in 13 (left out).
std::string ReadableLine(int lineNumber, const uint8_t* body, size_t size);
