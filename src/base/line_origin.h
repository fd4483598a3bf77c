// Where a program line of a listing without line numbers came from: label
// mode joins continued text lines and rewrites their text before the usual
// conversion, so the text the tokeniser reads is not the text as written.
// This keeps enough to take a position in the rewritten text back to a text
// line and a column.
#pragma once

#include <cstddef>
#include <vector>

// In the joined text, `before` bytes from `position` on became `after`
// bytes of the rewritten text.
struct TextEdit {
  size_t position;
  size_t before;
  size_t after;
};

struct LineOrigin {
  int textLine = 0;  // the text line the program line begins in, from 1
  // Where each further text line begins in the joined text; the
  // continuation mark and line end before it are not part of the joined
  // text.
  std::vector<size_t> continuations;
  std::vector<TextEdit> edits;  // in rising position, never overlapping
};

struct SourcePosition {
  int textLine;
  int column;  // from 1, in bytes as written
};

// The text line and column of a byte of the rewritten text. A byte that an
// edit wrote maps to the first byte that the edit replaced.
SourcePosition MapToSource(const LineOrigin& origin, size_t position);
