// What the converter says about an open document, line by line, and what
// the server's navigation reads from it: the line numbers, the literal
// targets and, in label mode, the labels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "lsp/document.h"
#include "tokeniser/labels.h"

// The settings the command line gives the converter.
struct CheckSettings {
  bool caseIndependent = false;  // -c
  bool noWarnings = false;       // -w
  bool syntaxCheck = true;       // cleared by -n
  enum class Labels { AUTO, ON, OFF } labels = Labels::AUTO;  // --labels
  int labelStart = 10, labelStep = 10;
  // Re-check every line on every change instead of what a change can
  // alter (for measuring the difference).
  bool wholeDocument = false;
  bool operator==(const CheckSettings&) const = default;
};

enum class Severity { ERROR = 1, WARNING = 2, INFORMATION = 3, HINT = 4 };

struct Span {
  size_t line = 0;        // 0-based line of the document
  uint32_t column = 0;    // 0-based byte in the line
  uint32_t length = 0;    // bytes; 0 with wholeLine
  bool wholeLine = false;
};

struct Related {
  Span span;
  std::string message;
};

struct Diagnostic {
  Span span;
  Severity severity = Severity::ERROR;
  std::string code;
  std::string message;  // as --diagnostics=gnu prints it
  std::vector<Related> related;
};

struct LabelInfo {
  std::string name;
  int number = 0;
  Span definition;
  std::vector<Span> uses;
};

// Label mode: what the conversion of one rewritten program line gives,
// columns in the rewritten text.
struct LabelledVerdict {
  Carry out;
  bool ok = false;
  uint32_t recordBytes = 0;
  std::vector<LineMessage> messages;
  std::vector<LineReference> references;
};

// A document's checks beyond its lines'.
struct Analysis {
  bool labelMode = false;
  CheckSettings settings;
  bool settingsKnown = false;
  std::vector<Diagnostic> documentLevel;  // label mode's first pass, program size
  std::vector<LabelInfo> labels;
  // Label mode: the program line number each text line begins, -1 none.
  std::vector<int> programNumberOfLine;
  // What the program needs, after its last line.
  Carry final;
  // Label mode: the last whole reading of the listing (its program lines
  // with their rewrites), whether it had nothing to say, the state handed
  // to each program line, and the program line that each text line is
  // alone (-1: none).
  LabelledListing listing;
  bool labelledWhole = false;
  std::vector<Carry> carryIn;
  std::vector<int> ownerOfLine;
};

// Whether the document is read in label mode: as the settings say, or
// without a setting when its first line that is not blank does not begin
// with a digit.
bool UsesLabelMode(const Document& document, const CheckSettings& settings);

// Checks what changed since the last call (everything after a change of
// settings or mode), from line `firstChanged` on at least.
void Recheck(Document& document, Analysis& analysis, const CheckSettings& settings);

std::vector<Diagnostic> Diagnostics(const Document& document, const Analysis& analysis);

// The text of a span, and the span over a token at a 0-based byte: a name,
// a number, a string, an escape, or one character.
uint32_t TokenLength(const std::string& line, size_t column);
