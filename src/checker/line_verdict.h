// One text line judged as the converter's line loop judges it, for callers
// that read the verdict instead of printing it (the language server): the
// messages held with their columns, the body, and the maps back to the
// text. The run carries from line to line what the line loop carries: the
// previous line number and what the program needs.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "base/run_state.h"
#include "tokeniser/line_map.h"
#include "tokeniser/number.h"

struct LineMessage {
  std::string plain;  // as the plain form prints it ("ERROR - ...\n")
  size_t column = 0;  // 1-based in the text line, 0: the line as a whole
  // The hints of --diagnostics=gnu, for the first error of the line.
  std::vector<std::string> hints;
};

// The buffers of one check, kept from line to line; after a check the maps
// describe the line just checked.
struct LineCheckBuffers {
  std::string workLine;
  std::vector<uint8_t> checkingCopy;
  LineMaps maps{&workLine, {}, {}};
};

struct LineVerdict {
  // As PreprocessLine gives it: the line number, -2 for an empty line, -1
  // when the line was refused before it had one.
  int lineNumber = -1;
  bool ok = false;   // converted: body holds the record's body, 13 last
  LineBody body;
  std::vector<LineMessage> messages;
};

// The longest text line the converter reads, its line end included.
constexpr size_t MAX_TEXT_LINE = 1023;

// raw: one text line, zero-terminated, with its line end if it has one, of
// `length` bytes; textLine counts from 1. The run's settings are the
// converter's (holdMessages set, or gnuDiagnostics); its held messages are
// taken. Without run.lineOrigin the first error gets its hints; in label
// mode that is the caller's, who maps the columns to the text as written.
void CheckTextLine(RunState& run, const char* raw, size_t length, int textLine,
                   LineCheckBuffers& buffers, LineVerdict& verdict);
