// An open text document as lines, each keeping what the last check of it
// found, so that an edit re-checks only the lines it can change. Positions
// are the protocol's: a line and a character counted in UTF-16 code units
// or in UTF-8 bytes, as negotiated.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "checker/line_verdict.h"

enum class Ending : uint8_t { NONE, LF, CRLF, CR };

// What one line's check hands the next: what the line loop carries.
// Small, as every line keeps two.
struct Carry {
  int8_t machineMode = -1;
  int8_t deviceRequirement = -1;
  int previousLineNumber = -1;
  Carry() = default;
  Carry(int machine, int device, int previous)
      : machineMode(static_cast<int8_t>(machine)),
        deviceRequirement(static_cast<int8_t>(device)),
        previousLineNumber(previous) {}
  bool operator==(const Carry&) const = default;
};

// A line number the line names after GO TO, GO SUB, RESTORE, RUN, LIST,
// LLIST or LINE, as a literal in its text.
struct LineReference {
  uint8_t keyword = 0;
  int line = 0;
  uint32_t column = 0, length = 0;  // 0-based bytes in the text line
};

// What the check of one line found, kept until the line or what it is
// handed changes.
struct LineCheck {
  std::vector<LineMessage> messages;
  std::vector<LineReference> references;
  Carry in, out;
  int textLine = 0;  // the text line it was checked as (messages name it)
  int lineNumber = -1;
  uint32_t recordBytes = 0;  // of the converted line, with its head
  uint32_t numberColumn = 0, numberLength = 0;  // its own line number
  bool valid = false;
  bool ok = false;
};

struct TextLine {
  std::string text;  // without its line end
  Ending ending = Ending::NONE;
  LineCheck check;
};

struct Position {
  int64_t line = 0, character = 0;
};

struct Document {
  std::string uri;
  int64_t version = 0;
  std::vector<TextLine> lines;  // at least one
  size_t bytes = 0;             // of the text, line ends included
  // Since the last check: the lines edited in place, and whether lines
  // came or went (or the text was replaced) instead.
  std::vector<size_t> edited;
  bool reshaped = true;
};

// Splits text into the document's lines: LF, CR LF and a lone CR end a line.
void SetText(Document& document, const std::string& text);
std::string GetText(const Document& document);
const char* EndingText(Ending ending);

// The byte offset in the line of a protocol character position; a
// position past the end of the line is its end, one inside a character
// that character's start.
size_t ByteOffset(const std::string& line, int64_t character, bool utf8);
// The protocol character position of a byte offset in the line.
int64_t CharacterOf(const std::string& line, size_t offset, bool utf8);

// Replaces the range with text; positions past the end stand for the end.
// Lines outside the edit keep their checks. Returns the index of the first
// line changed.
size_t ApplyEdit(Document& document, Position start, Position end, const std::string& text,
                 bool utf8);
