// Listings written for zmakebas (--dialect=zmakebas): keywords in any case,
// backslash escapes, '#' comments, continued lines and, with --labels, its
// labels and numbering. Each program line is translated into the text the
// usual conversion reads, keeping a LineOrigin so that messages name the
// text as written. Two passes, as in label mode: the whole text is read
// (and, with labels, numbered) before the first line is translated.
//
// The translation writes zmakebas's own decisions out in full: a keyword
// it finds in capitals, a digit run it takes for a number standing alone,
// a character it takes as such in a brace escape where the usual reading
// would take it otherwise. It keeps the blanks, which the usual conversion
// then drops (RunSettings::zmakebas): zmakebas stores none outside strings
// and REM text, and a blank is how the translation keeps two things apart.
#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/line_origin.h"
#include "base/run_state.h"
#include "tokeniser/labels.h"

struct ZmakebasListing {
  std::vector<LabelledLine> lines;
  LabelTable labels;
  LabelledLine open;  // the line being read, while it continues
  bool continuing = false;
  // Definitions on lines of their own, for the next program line.
  std::vector<std::pair<std::string, SourcePosition>> waiting;
  int nextNumber = -1;  // label mode: -1 until the first program line
  size_t textBytes = 0;
  // Where the first pass found the fault it reported, as in label mode.
  SourcePosition fault = {0, 0};
};

// The line numbers zmakebas gives in label mode unless told otherwise.
constexpr int ZMAKEBAS_LABEL_START = 10;
constexpr int ZMAKEBAS_LABEL_STEP = 2;

// First pass: one text line of `length` bytes, its line end included;
// textLine counts from 1. False after an error message.
bool ReadZmakebasTextLine(RunState& run, ZmakebasListing& listing, const char* line,
                          size_t length, int textLine);

// After the last text line: ends a line still continuing and, in label
// mode, gives definitions that no line follows the next number and turns
// an auto-start label into run.settings.autostartLine. False after an
// error message.
bool FinishZmakebasListing(RunState& run, ZmakebasListing& listing);

// Second pass: the program line as the usual conversion reads it, into
// out, the edits added to line.origin. False after an error message (the
// run's spot left on the fault in out).
bool TranslateZmakebasLine(RunState& run, const ZmakebasListing& listing, LabelledLine& line,
                           std::string& out);

// Without the dialect: where the first backslash escape of zmakebas's
// outside a brace escape stands in a text line ("\a", "\{16}", "\'."),
// with its length; SIZE_MAX when there is none.
size_t FindZmakebasEscape(const char* line, size_t& length);
