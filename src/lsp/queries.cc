#include "lsp/queries.h"

#include <algorithm>
#include <cstdio>

#include "tokeniser/token_table.h"

const Json* Member(const Json& object, const char* key) {
  if (!object.is_object()) return nullptr;
  auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

std::string StringAt(const Json& object, const char* key) {
  const Json* value = Member(object, key);
  return value && value->is_string() ? value->get<std::string>() : std::string();
}

Json PositionJson(const Server& server, const Document& document, size_t line, size_t byte) {
  if (line >= document.lines.size()) {
    line = document.lines.size() - 1;
    byte = SIZE_MAX;
  }
  const std::string& text = document.lines[line].text;
  return {{"line", line}, {"character", CharacterOf(text, std::min(byte, text.size()), server.utf8)}};
}

Json RangeJson(const Server& server, const Document& document, const Span& span) {
  if (span.wholeLine) {
    return {{"start", PositionJson(server, document, span.line, 0)},
            {"end", PositionJson(server, document, span.line, SIZE_MAX)}};
  }
  return {{"start", PositionJson(server, document, span.line, span.column)},
          {"end", PositionJson(server, document, span.line,
                               static_cast<size_t>(span.column) + span.length)}};
}

Json LocationJson(const Server& server, const Document& document, const Span& span) {
  return {{"uri", document.uri}, {"range", RangeJson(server, document, span)}};
}

OpenDocument* Find(Server& server, const Json& params) {
  const Json* item = Member(params, "textDocument");
  if (!item) return nullptr;
  auto found = server.documents.find(StringAt(*item, "uri"));
  if (found == server.documents.end()) return nullptr;
  EnsureChecked(server, found->second);
  return &found->second;
}

OpenDocument* FindAt(Server& server, const Json& params, size_t& line, size_t& byte) {
  OpenDocument* open = Find(server, params);
  return open && Where(server, open->document, params, line, byte) ? open : nullptr;
}

// The line and byte a request's position names, clamped to the document.
bool Where(const Server& server, const Document& document, const Json& params, size_t& line,
           size_t& byte) {
  const Json* position = Member(params, "position");
  if (!position) return false;
  const Json* l = Member(*position, "line");
  const Json* c = Member(*position, "character");
  if (!l || !c || !l->is_number_integer() || !c->is_number_integer()) return false;
  int64_t lineNumber = l->get<int64_t>();
  if (lineNumber < 0) lineNumber = 0;
  if (static_cast<uint64_t>(lineNumber) >= document.lines.size()) {
    line = document.lines.size() - 1;
    byte = document.lines[line].text.size();
    return true;
  }
  line = static_cast<size_t>(lineNumber);
  byte = ByteOffset(document.lines[line].text, c->get<int64_t>(), server.utf8);
  return true;
}

bool Covers(const Span& span, size_t line, size_t byte) {
  return span.line == line && byte >= span.column && byte <= span.column + span.length;
}

int NumberOfLine(const OpenDocument& open, size_t index) {
  if (open.analysis.labelMode) return open.analysis.programNumberOfLine[index];
  return open.document.lines[index].check.lineNumber;
}

// The text line of program line `number`, or SIZE_MAX.
size_t LineWithNumber(const OpenDocument& open, int number) {
  for (size_t i = 0; i < open.document.lines.size(); ++i) {
    if (NumberOfLine(open, i) == number) return i;
  }
  return SIZE_MAX;
}

Span OwnNumberSpan(const OpenDocument& open, size_t index) {
  const LineCheck& check = open.document.lines[index].check;
  if (!open.analysis.labelMode && check.numberLength > 0) {
    return {index, check.numberColumn, check.numberLength, false};
  }
  // A line of label mode (or without a number) as a whole.
  return {index, 0, static_cast<uint32_t>(open.document.lines[index].text.size()), false};
}

Symbol SymbolAt(const OpenDocument& open, size_t line, size_t byte) {
  Symbol symbol;
  const LineCheck& check = open.document.lines[line].check;
  for (const LabelInfo& label : open.analysis.labels) {
    if (Covers(label.definition, line, byte)) {
      return {Symbol::LABEL, label.number, &label, label.definition, 0};
    }
    for (const Span& use : label.uses) {
      if (Covers(use, line, byte)) return {Symbol::LABEL, label.number, &label, use, 0};
    }
  }
  for (const LineReference& reference : check.references) {
    Span span{line, reference.column, reference.length, false};
    if (Covers(span, line, byte)) {
      return {Symbol::LINE_NUMBER, reference.line, nullptr, span, reference.keyword};
    }
  }
  if (!open.analysis.labelMode && check.lineNumber >= 0 && check.numberLength > 0) {
    Span span{line, check.numberColumn, check.numberLength, false};
    if (Covers(span, line, byte)) return {Symbol::LINE_NUMBER, check.lineNumber, nullptr, span, 0};
  }
  return symbol;
}

// Every place that names the symbol; the definition first when asked.
std::vector<Span> Occurrences(const OpenDocument& open, const Symbol& symbol, bool declaration) {
  std::vector<Span> spans;
  if (symbol.kind == Symbol::LABEL) {
    if (declaration) spans.push_back(symbol.label->definition);
    spans.insert(spans.end(), symbol.label->uses.begin(), symbol.label->uses.end());
    return spans;
  }
  if (declaration) {
    size_t defined = LineWithNumber(open, symbol.number);
    if (defined != SIZE_MAX) spans.push_back(OwnNumberSpan(open, defined));
  }
  for (size_t i = 0; i < open.document.lines.size(); ++i) {
    for (const LineReference& reference : open.document.lines[i].check.references) {
      if (reference.line == symbol.number) {
        spans.push_back({i, reference.column, reference.length, false});
      }
    }
  }
  return spans;
}

// The program line a text line belongs to, as a short text for hovers.
std::string LineText(const OpenDocument& open, size_t index) {
  std::string text = open.document.lines[index].text;
  if (text.size() > 80) text = text.substr(0, 77) + "...";
  return text;
}

void TokeniseAgain(const OpenDocument& open, size_t index, Tokenised& out) {
  RunState run;
  run.settings.quiet = run.settings.holdMessages = run.settings.noWarnings = true;
  run.settings.syntaxCheck = false;
  run.settings.caseIndependent = open.analysis.settings.caseIndependent;
  std::string raw = open.document.lines[index].text + "\n";
  CheckTextLine(run, raw.c_str(), raw.size(), static_cast<int>(index + 1), out.buffers,
                out.verdict);
}

std::string Hex(const uint8_t* bytes, size_t count) {
  std::string text;
  char two[4];
  for (size_t i = 0; i < count; ++i) {
    std::snprintf(two, sizeof two, i ? " %02X" : "%02X", bytes[i]);
    text += two;
  }
  return text;
}

Json TextEditJson(const Server& server, const Document& document, const Span& span,
                  const std::string& text) {
  return {{"range", RangeJson(server, document, span)}, {"newText", text}};
}

FeatureResult Refuse(const std::string& why) {
  FeatureResult result;
  result.status = FeatureResult::FAILED;
  result.code = -32803;  // RequestFailed
  result.error = why;
  return result;
}


void LinesOf(const Json& params, const Document& document, size_t& first, size_t& last) {
  first = 0;
  last = document.lines.size() - 1;
  const Json* r = Member(params, "range");
  const Json* s = r ? Member(*r, "start") : nullptr;
  const Json* e = r ? Member(*r, "end") : nullptr;
  const Json* sl = s ? Member(*s, "line") : nullptr;
  const Json* el = e ? Member(*e, "line") : nullptr;
  if (sl && sl->is_number_integer()) {
    first = std::min(last, static_cast<size_t>(std::max<int64_t>(0, sl->get<int64_t>())));
  }
  if (el && el->is_number_integer()) {
    last = std::min(last, static_cast<size_t>(std::max<int64_t>(0, el->get<int64_t>())));
  }
}

