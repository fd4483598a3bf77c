// Turns the body of one tokenised program line back into listing text that
// tambrix reads into the same bytes, and proves it by reading it back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct LineListing {
  std::string text;     // "10 PRINT 1", without a line end
  bool exact = false;   // read back and compared byte for byte
  std::string reasons;  // what cannot come back, when not exact
  bool readBack = false;  // tambrix -n takes the text, whatever it gives
};

// body: the record's body as stored, normally ending in 13. When no text
// gives the same bytes, text is the nearest listing and reasons says what
// differs ("; " between several).
LineListing ListLine(int lineNumber, const uint8_t* body, size_t size);
