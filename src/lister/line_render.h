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
  // utf8 was asked for, but the line keeps its escapes: its UTF-8 form
  // would not give the same bytes.
  bool utf8Refused = false;
};

// body: the record's body as stored, normally ending in 13. When no text
// gives the same bytes, text is the nearest listing and reasons says what
// differs ("; " between several). With utf8, the pound sign (code 60),
// the copyright sign (7F) and the block graphics 81..8F are written as
// UTF-8 characters where that reads back the same.
LineListing ListLine(int lineNumber, const uint8_t* body, size_t size, bool utf8 = false);
