/*
 * Turns a rewritten offset into a joined one by walking the edits, then into line and column by
 * walking the continuations; both must be in rising order.
 */
#include "base/line_origin.h"

#include <cstdint>

SourcePosition MapToSource(const LineOrigin& origin, size_t position) {
  // The start of the stretch between edits, in both texts.
  size_t rewritten = 0, joined = 0;
  size_t at = SIZE_MAX;
  for (const TextEdit& edit : origin.edits) {
    size_t editStart = rewritten + (edit.position - joined);
    if (position < editStart) break;
    // With edit {5, 1, 4}, bytes 5 to 8 map to 5 and byte 9 to 6.
    if (position < editStart + edit.after) {
      at = edit.position;
      break;
    }
    rewritten = editStart + edit.after;
    joined = edit.position + edit.before;
  }
  if (at == SIZE_MAX) at = joined + (position - rewritten);
  int textLine = origin.textLine;
  size_t lineStart = 0;
  for (size_t start : origin.continuations) {
    if (at < start) break;
    ++textLine;
    lineStart = start;
  }
  return {textLine, static_cast<int>(at - lineStart) + 1};
}
