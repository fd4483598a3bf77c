// What the requests share: reading their parameters, writing positions
// and ranges in the agreed encoding, and what stands at a position of a
// document (a line number, a label) with every place that names it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "lsp/features.h"
#include "lsp/server.h"

const Json* Member(const Json& object, const char* key);
// The string member, "" when missing or no string.
std::string StringAt(const Json& object, const char* key);

Json PositionJson(const Server& server, const Document& document, size_t line, size_t byte);
Json RangeJson(const Server& server, const Document& document, const Span& span);
Json LocationJson(const Server& server, const Document& document, const Span& span);
Json TextEditJson(const Server& server, const Document& document, const Span& span,
                  const std::string& text);

// The open document a request names, checked; null when it is not open.
OpenDocument* Find(Server& server, const Json& params);

// The line and byte a request's position names, clamped to the document.
bool Where(const Server& server, const Document& document, const Json& params, size_t& line,
           size_t& byte);

// Both of them: the open document and the position in it that a request
// names; null when the document is not open or the position is no position.
OpenDocument* FindAt(Server& server, const Json& params, size_t& line, size_t& byte);

bool Covers(const Span& span, size_t line, size_t byte);

// The lines a request's range covers, clamped to the document; all of
// them without a range.
void LinesOf(const Json& params, const Document& document, size_t& first, size_t& last);

// What stands at a position: a line number (a target, or a line's own), or
// a label.
struct Symbol {
  enum Kind { NONE, LINE_NUMBER, LABEL } kind = NONE;
  int number = -1;
  const LabelInfo* label = nullptr;
  Span at;
  uint8_t keyword = 0;  // for a target
};

// The program line number of a text line (-1: none).
int NumberOfLine(const OpenDocument& open, size_t index);
// The text line of program line `number`, or SIZE_MAX.
size_t LineWithNumber(const OpenDocument& open, int number);
// A line's own number, or in label mode the line as a whole.
Span OwnNumberSpan(const OpenDocument& open, size_t index);
Symbol SymbolAt(const OpenDocument& open, size_t line, size_t byte);
// Every place that names the symbol; the definition first when asked.
std::vector<Span> Occurrences(const OpenDocument& open, const Symbol& symbol, bool declaration);
// A line's text, shortened for a hover.
std::string LineText(const OpenDocument& open, size_t index);

// The converted body of one line, with its maps, checked afresh (the
// document keeps no bodies).
struct Tokenised {
  LineCheckBuffers buffers;
  LineVerdict verdict;
};

// A numbered line tokenised again, without the syntax check.
void TokeniseAgain(const OpenDocument& open, size_t index, Tokenised& out);

// "7D 4C CC CC CD".
std::string Hex(const uint8_t* bytes, size_t count);

// A request refused with RequestFailed and the reason.
FeatureResult Refuse(const std::string& why);
