// Listings without line numbers (--labels): continued text lines, comments,
// label definitions, numbers given to the lines, and the references that
// stand for those numbers. Two passes, since a label may be used before its
// definition: the first reads every text line, numbers the program lines
// and collects the definitions; the second rewrites one program line at a
// time into the text the usual conversion reads.
#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/line_origin.h"
#include "base/run_state.h"

// The program text held between the passes stays below this; standard
// input cannot be read twice, and a listing is far smaller.
constexpr size_t MAX_LABELLED_TEXT = 16 * MAX_PROGRAM_BYTES;

// A name behind '@': a letter or '_', then letters, digits and '_'. Its
// length at text, 0 when none begins there.
size_t LabelNameLength(const char* text);

struct LabelDefinition {
  int number;            // the line number it stands for
  SourcePosition where;  // its '@'
};

using LabelTable = std::unordered_map<std::string, LabelDefinition>;

// For a name that no label has: the defined one it likely means, one that
// differs only in letter case or by one character ("label names keep their
// letter case: \"@Start\" is defined in text line 3"); "" when none does.
std::string CloseLabelHint(const LabelTable& labels, const std::string& name);

struct LabelledLine {
  std::string text;      // its text lines joined, without their line ends
  size_t bodyStart = 0;  // past the indentation and the definitions
  int number = 0;
  bool numbered = false;  // the text begins with the line's own number
  LineOrigin origin;      // the rewrite adds its edits
};


// What the first pass collects, and the text line it is in the middle of.
struct LabelledListing {
  std::vector<LabelledLine> lines;
  LabelTable labels;
  LabelledLine open;  // the line being read, while it continues
  bool continuing = false;
  // The last text line whose final '\' had blanks behind it, so that it
  // continues nothing (0: none).
  int blankAfterMark = 0;
  // Definitions on lines of their own, for the next program line.
  std::vector<std::pair<std::string, SourcePosition>> waiting;
  int previousNumber = -1;
  int nextNumber = -1;  // -1 until the first program line
  size_t textBytes = 0;
  // Where the first pass found the fault it reported (a text line of 0:
  // the listing as a whole; a column of 0: the line as a whole).
  SourcePosition fault = {0, 0};
};

// Adds the part of a text line up to `end` to the line being read; a final
// '\' continues it onto the next text line (continuing is set). False after
// the error of a listing whose text passes MAX_LABELLED_TEXT with the
// textBytes already held (fault set).
bool AppendProgramText(RunState& run, LabelledLine& open, bool& continuing, size_t textBytes,
                       SourcePosition& fault, const char* line, size_t end, int textLine);

// First pass: one text line of `length` bytes, its line end included (LF,
// CR LF or CR, or none at the end of the source); textLine counts from 1.
// False after an error message.
bool ReadLabelledTextLine(RunState& run, LabelledListing& listing, const char* line,
                          size_t length, int textLine);

// After the last text line: ends a line still continuing, refuses
// definitions that no program line follows, and turns an auto-start label
// into run.settings.autostartLine. False after an error message.
bool FinishLabelledListing(RunState& run, LabelledListing& listing);

// Second pass: the program line as the usual conversion reads it, into out:
// its number first where the text gives none, every reference outside
// strings and REM text replaced by the digits of its line's number; the
// edits are added to line.origin. False after an error message (the
// messages name the text line through run.lineOrigin, which the caller
// sets; the run's spot is left on the fault in out).
bool RewriteLabelledLine(RunState& run, const LabelledListing& listing, LabelledLine& line,
                         std::string& out);
