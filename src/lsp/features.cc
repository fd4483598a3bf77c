#include "lsp/features.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "lister/line_render.h"
#include "lsp/code_actions.h"
#include "lsp/lexemes.h"
#include "lsp/more_features.h"
#include "lsp/queries.h"
#include "lsp/variables.h"
#include "tokeniser/labels.h"
#include "tokeniser/number.h"
#include "tokeniser/token_table.h"

namespace {

// The number literal at a byte of a numbered line: its five bytes and the
// value they hold.
std::string NumberHover(const OpenDocument& open, size_t line, size_t byte) {
  for (const Lexeme& lexeme : LexLine(open, line)) {
    if (lexeme.type != NUMBER || byte < lexeme.column || byte > lexeme.column + lexeme.length) continue;
    char value[64];
    std::snprintf(value, sizeof value, "%.17g", lexeme.value);
    return "`" + lexeme.literal + "` is stored as `" + Hex(lexeme.form, 5) +
           "`, which a Spectrum holds as " + value;
  }
  return {};
}

// A brace escape at a byte: the bytes it stands for.
std::string EscapeHover(const OpenDocument& open, size_t line, size_t byte) {
  const std::string& text = open.document.lines[line].text;
  size_t open_ = text.rfind('{', byte);
  if (open_ == std::string::npos) return {};
  size_t close = text.find('}', open_);
  if (close == std::string::npos || close < byte) return {};
  std::string escape = text.substr(open_, close - open_ + 1);
  // The escape as the only thing of a string, read by the tokeniser.
  std::string raw = "1 PRINT \"" + escape + "\"\n";
  RunState run;
  run.settings.quiet = run.settings.holdMessages = run.settings.noWarnings = true;
  run.settings.syntaxCheck = false;
  LineCheckBuffers buffers;
  LineVerdict verdict;
  CheckTextLine(run, raw.c_str(), raw.size(), 1, buffers, verdict);
  if (!verdict.ok || verdict.body.size() < 4) return {};
  // PRINT, the quote, the bytes, the quote, 13.
  size_t count = verdict.body.size() - 4;
  return "`" + escape + "` is the byte" + (count == 1 ? " " : "s ") +
         Hex(verdict.body.data() + 2, count);
}

long ProgramBytes(const OpenDocument& open) {
  long total = 0;
  for (const TextLine& line : open.document.lines) total += line.check.recordBytes;
  return total;
}

// The first use of a variable that gives it a value, else its first use.
const VariableUse* FirstAssignment(const std::vector<VariableUse>& uses, const VariableUse& use) {
  const VariableUse* first = nullptr;
  for (const VariableUse& other : uses) {
    if (other.key != use.key) continue;
    if (other.assigns) return &other;
    if (!first) first = &other;
  }
  return first;
}

std::vector<Span> VariableSpans(const std::vector<VariableUse>& uses, const VariableUse& use) {
  std::vector<Span> spans;
  for (const VariableUse& other : uses) {
    if (other.key == use.key) spans.push_back(other.span);
  }
  return spans;
}

FeatureResult Hover(Server& server, const Json& params) {
  FeatureResult result;
  result.value = nullptr;
  size_t line, byte;
  OpenDocument* open = FindAt(server, params, line, byte);
  if (!open) return result;
  std::string text;
  Symbol symbol = SymbolAt(*open, line, byte);
  Span span{line, 0, 0, true};
  if (symbol.kind == Symbol::LABEL) {
    text = "`@" + symbol.label->name + "` is line " + std::to_string(symbol.number);
    span = symbol.at;
  } else if (symbol.kind == Symbol::LINE_NUMBER && symbol.keyword != 0) {
    size_t target = LineWithNumber(*open, symbol.number);
    text = target == SIZE_MAX ? "No line " + std::to_string(symbol.number)
                              : "```\n" + LineText(*open, target) + "\n```";
    span = symbol.at;
  }
  if (text.empty() && symbol.kind == Symbol::NONE) {
    std::vector<VariableUse> uses = VariableUses(*open);
    if (const VariableUse* use = VariableAt(uses, line, byte)) {
      const VariableUse* first = FirstAssignment(uses, *use);
      const std::string& written = open->document.lines[use->span.line].text;
      std::string name = written.substr(use->span.column, use->span.length);
      text = "`" + name + "` is " + (first->assigns ? "first given a value" : "first used") +
             " in line " + std::to_string(NumberOfLine(*open, first->span.line)) + ":\n```\n" +
             LineText(*open, first->span.line) + "\n```";
      span = use->span;
    }
  }
  if (text.empty()) text = NumberHover(*open, line, byte);
  if (text.empty()) text = KeywordHover(*open, line, byte);
  if (text.empty()) text = EscapeHover(*open, line, byte);
  // The last line that is not blank: the size of the whole program.
  size_t lastLine = open->document.lines.size();
  while (lastLine > 0 && open->document.lines[lastLine - 1].text.find_first_not_of(" \t") ==
                             std::string::npos) {
    --lastLine;
  }
  if (lastLine > 0 && line == lastLine - 1) {
    std::string size = "Program: " + std::to_string(ProgramBytes(*open)) + " of " +
                       std::to_string(MAX_PROGRAM_BYTES) + " bytes";
    text = text.empty() ? size : text + "\n\n" + size;
  }
  if (text.empty()) return result;
  result.value = {{"contents", {{"kind", "markdown"}, {"value", text}}}};
  if (!span.wholeLine) result.value["range"] = RangeJson(server, open->document, span);
  return result;
}

FeatureResult Definition(Server& server, const Json& params) {
  FeatureResult result;
  result.value = nullptr;
  size_t line, byte;
  OpenDocument* open = FindAt(server, params, line, byte);
  if (!open) return result;
  Symbol symbol = SymbolAt(*open, line, byte);
  if (symbol.kind == Symbol::NONE) {
    std::vector<VariableUse> uses = VariableUses(*open);
    if (const VariableUse* use = VariableAt(uses, line, byte)) {
      result.value = LocationJson(server, open->document, FirstAssignment(uses, *use)->span);
    }
  } else if (symbol.kind == Symbol::LABEL) {
    result.value = LocationJson(server, open->document, symbol.label->definition);
  } else if (symbol.kind == Symbol::LINE_NUMBER) {
    size_t target = LineWithNumber(*open, symbol.number);
    if (target != SIZE_MAX) {
      result.value = LocationJson(server, open->document, OwnNumberSpan(*open, target));
    }
  }
  return result;
}

bool IncludeDeclaration(const Json& params) {
  const Json* context = Member(params, "context");
  const Json* include = context ? Member(*context, "includeDeclaration") : nullptr;
  return include && include->is_boolean() && include->get<bool>();
}

FeatureResult References(Server& server, const Json& params, bool highlights) {
  FeatureResult result;
  result.value = Json::array();
  size_t line, byte;
  OpenDocument* open = FindAt(server, params, line, byte);
  if (!open) return result;
  Symbol symbol = SymbolAt(*open, line, byte);
  std::vector<Span> spans;
  if (symbol.kind == Symbol::NONE) {
    std::vector<VariableUse> uses = VariableUses(*open);
    const VariableUse* use = VariableAt(uses, line, byte);
    if (!use) return result;
    spans = VariableSpans(uses, *use);
  } else {
    spans = Occurrences(*open, symbol, highlights || IncludeDeclaration(params));
  }
  for (const Span& span : spans) {
    if (highlights) {
      result.value.push_back({{"range", RangeJson(server, open->document, span)}});
    } else {
      result.value.push_back(LocationJson(server, open->document, span));
    }
  }
  return result;
}

// The REM text of a line, if it starts with REM.
std::string RemName(const std::string& text) {
  size_t at = text.find("REM");
  if (at == std::string::npos) return {};
  std::string name = text.substr(at + 3);
  size_t first = name.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : name.substr(first);
}

// The DEF FNs of a line: the letter behind each, at its column.
std::vector<std::pair<char, size_t>> DefFns(const std::string& text) {
  std::vector<std::pair<char, size_t>> found;
  for (size_t at = text.find("DEF FN"); at != std::string::npos;
       at = text.find("DEF FN", at + 6)) {
    size_t p = at + 6;
    while (p < text.size() && text[p] == ' ') ++p;
    if (p < text.size() && ((text[p] >= 'a' && text[p] <= 'z') || (text[p] >= 'A' && text[p] <= 'Z'))) {
      found.push_back({text[p], at});
    }
  }
  return found;
}

Json SymbolJson(const Server& server, const Document& document, const std::string& name,
                int kind, const Span& span, const std::string& detail) {
  Json symbol = {{"name", name}, {"kind", kind},
                 {"range", RangeJson(server, document, {span.line, 0, 0, true})},
                 {"selectionRange", RangeJson(server, document, span)}};
  if (!detail.empty()) symbol["detail"] = detail;
  return symbol;
}

std::vector<Json> Symbols(const Server& server, const OpenDocument& open) {
  std::vector<Json> symbols;
  const Document& document = open.document;
  std::vector<bool> called(document.lines.size(), false);
  for (const TextLine& line : document.lines) {
    for (const LineReference& reference : line.check.references) {
      if (reference.keyword != TOKEN_GO_SUB) continue;
      size_t target = LineWithNumber(open, reference.line);
      if (target != SIZE_MAX) called[target] = true;
    }
  }
  constexpr int FUNCTION = 12, KEY = 20, CONSTANT = 14;
  for (size_t i = 0; i < document.lines.size(); ++i) {
    const std::string& text = document.lines[i].text;
    if (called[i]) {
      std::string rem = RemName(text);
      std::string name = rem.empty() ? "GO SUB " + std::to_string(NumberOfLine(open, i)) : rem;
      symbols.push_back(SymbolJson(server, document, name, FUNCTION, OwnNumberSpan(open, i),
                                   "line " + std::to_string(NumberOfLine(open, i))));
    }
    for (const auto& [letter, column] : DefFns(text)) {
      symbols.push_back(SymbolJson(server, document, std::string("FN ") + letter, CONSTANT,
                                   {i, static_cast<uint32_t>(column), 7, false}, "DEF FN"));
    }
  }
  for (const LabelInfo& label : open.analysis.labels) {
    symbols.push_back(SymbolJson(server, document, "@" + label.name, KEY, label.definition,
                                 "line " + std::to_string(label.number)));
  }
  std::stable_sort(symbols.begin(), symbols.end(), [](const Json& a, const Json& b) {
    return a["range"]["start"]["line"].get<int64_t>() < b["range"]["start"]["line"].get<int64_t>();
  });
  return symbols;
}

FeatureResult DocumentSymbols(Server& server, const Json& params) {
  FeatureResult result;
  result.value = Json::array();
  OpenDocument* open = Find(server, params);
  if (!open) return result;
  for (Json& symbol : Symbols(server, *open)) result.value.push_back(std::move(symbol));
  return result;
}

FeatureResult WorkspaceSymbols(Server& server, const Json& params) {
  FeatureResult result;
  result.value = Json::array();
  std::string query = StringAt(params, "query");
  for (auto& [uri, open] : server.documents) {
    EnsureChecked(server, open);
    for (Json& symbol : Symbols(server, open)) {
      std::string name = symbol["name"].get<std::string>();
      if (!query.empty() && name.find(query) == std::string::npos) continue;
      result.value.push_back({{"name", name}, {"kind", symbol["kind"]},
                              {"location", {{"uri", uri}, {"range", symbol["selectionRange"]}}}});
    }
  }
  return result;
}

bool ValidLabelName(const std::string& name) {
  return !name.empty() && LabelNameLength(name.c_str()) == name.size();
}

FeatureResult PrepareRename(Server& server, const Json& params) {
  FeatureResult result;
  result.value = nullptr;
  size_t line, byte;
  OpenDocument* open = FindAt(server, params, line, byte);
  if (!open) return result;
  Symbol symbol = SymbolAt(*open, line, byte);
  if (symbol.kind == Symbol::NONE) {
    std::vector<VariableUse> uses = VariableUses(*open);
    const VariableUse* use = VariableAt(uses, line, byte);
    if (!use) return result;
    result.value = {{"range", RangeJson(server, open->document, use->span)},
                    {"placeholder", open->document.lines[line].text.substr(use->span.column, use->span.length)}};
    return result;
  }
  Span span = symbol.at;
  std::string placeholder = std::to_string(symbol.number);
  if (symbol.kind == Symbol::LABEL) {
    // The name without its '@'.
    span.column += 1;
    span.length -= 1;
    placeholder = symbol.label->name;
  } else if (open->analysis.labelMode) {
    return Refuse("in a listing with labels, give the line a label and use it instead");
  }
  result.value = {{"range", RangeJson(server, open->document, span)}, {"placeholder", placeholder}};
  return result;
}

FeatureResult Rename(Server& server, const Json& params) {
  FeatureResult result;
  result.value = nullptr;
  size_t line, byte;
  OpenDocument* open = FindAt(server, params, line, byte);
  if (!open) {
    result.status = FeatureResult::BAD_PARAMS;
    result.error = "a rename needs an open document and a position";
    return result;
  }
  std::string newName = StringAt(params, "newName");
  Symbol symbol = SymbolAt(*open, line, byte);
  Json edits = Json::array();
  const Document& document = open->document;
  if (symbol.kind == Symbol::NONE) {
    std::vector<VariableUse> uses = VariableUses(*open);
    const VariableUse* use = VariableAt(uses, line, byte);
    if (!use) return Refuse("there is no line number, label or variable here");
    std::string why;
    if (!ValidVariableName(uses, *use, newName, why)) return Refuse(why);
    bool dollar = use->key.back() == '$';
    if (dollar && newName.back() != '$') newName += '$';
    for (const Span& span : VariableSpans(uses, *use)) {
      edits.push_back(TextEditJson(server, document, span, newName));
    }
  } else if (symbol.kind == Symbol::LABEL) {
    if (!newName.empty() && newName[0] == '@') newName.erase(0, 1);
    if (!ValidLabelName(newName)) {
      return Refuse("\"" + newName + "\" is no label name: a letter or '_', then letters, digits and '_'");
    }
    for (const LabelInfo& other : open->analysis.labels) {
      if (other.name == newName && &other != symbol.label) {
        return Refuse("label @" + newName + " is taken (line " + std::to_string(other.number) + ")");
      }
    }
    for (const Span& span : Occurrences(*open, symbol, true)) {
      edits.push_back(TextEditJson(server, document, span, "@" + newName));
    }
  } else {
    if (open->analysis.labelMode) {
      return Refuse("in a listing with labels, give the line a label and use it instead");
    }
    size_t defined = LineWithNumber(*open, symbol.number);
    if (defined == SIZE_MAX) return Refuse("no line has the number " + std::to_string(symbol.number));
    if (newName.empty() || newName.size() > 4 ||
        newName.find_first_not_of("0123456789") != std::string::npos) {
      return Refuse("\"" + newName + "\" is no line number: 0 to 9999");
    }
    int number = std::stoi(newName);
    if (number != symbol.number && LineWithNumber(*open, number) != SIZE_MAX) {
      return Refuse("line " + std::to_string(number) + " is taken");
    }
    // The lines around must stay in order.
    for (size_t i = defined; i-- > 0;) {
      int before = document.lines[i].check.lineNumber;
      if (before < 0) continue;
      if (before >= number) {
        return Refuse("line " + std::to_string(number) + " would come after line " +
                      std::to_string(before) + ": line numbers must rise");
      }
      break;
    }
    for (size_t i = defined + 1; i < document.lines.size(); ++i) {
      int after = document.lines[i].check.lineNumber;
      if (after < 0) continue;
      if (after <= number) {
        return Refuse("line " + std::to_string(number) + " would come before line " +
                      std::to_string(after) + ": line numbers must rise");
      }
      break;
    }
    std::string digits = std::to_string(number);
    for (const Span& span : Occurrences(*open, symbol, true)) {
      edits.push_back(TextEditJson(server, document, span, digits));
    }
  }
  result.value = {{"changes", {{document.uri, edits}}}};
  return result;
}

// The line as tambrix-list writes it, where that gives the same bytes.
bool FormattedLine(const OpenDocument& open, size_t index, std::string& text) {
  if (open.analysis.labelMode) return false;
  const LineCheck& check = open.document.lines[index].check;
  if (check.lineNumber < 0) return false;
  Tokenised t;
  TokeniseAgain(open, index, t);
  if (!t.verdict.ok) return false;
  // A line written with UTF-8 characters (£, ©, block graphics) keeps
  // them, as tambrix-list --utf8 writes them; one without keeps escapes.
  const std::string& written = open.document.lines[index].text;
  bool utf8 = std::any_of(written.begin(), written.end(),
                          [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
  LineListing listing =
      ListLine(t.verdict.lineNumber, t.verdict.body.data(), t.verdict.body.size(), utf8);
  if (!listing.exact) return false;
  text = listing.text;
  return text != open.document.lines[index].text;
}

FeatureResult Format(Server& server, const Json& params, bool range) {
  FeatureResult result;
  result.value = Json::array();
  OpenDocument* open = Find(server, params);
  if (!open) return result;
  size_t first = 0, last = open->document.lines.size() - 1;
  if (range) {
    if (!Member(params, "range")) {
      result.status = FeatureResult::BAD_PARAMS;
      result.error = "a range is needed";
      return result;
    }
    LinesOf(params, open->document, first, last);
  }
  std::string text;
  for (size_t i = first; i <= last && i < open->document.lines.size(); ++i) {
    if (!FormattedLine(*open, i, text)) continue;
    Span whole{i, 0, static_cast<uint32_t>(open->document.lines[i].text.size()), false};
    result.value.push_back(TextEditJson(server, open->document, whole, text));
  }
  return result;
}

}  // namespace

void EnsureChecked(Server& server, OpenDocument& open) {
  if (!open.stale) return;
  Recheck(open.document, open.analysis, server.settings);
  open.stale = false;
  if (!open.refused.empty()) {
    Diagnostic d;
    d.span = {0, 0, 0, true};
    d.code = "too-large";
    d.message = open.refused;
    open.analysis.documentLevel.assign(1, d);
  }
}

Json DiagnosticJson(const Server& server, const Document& document, const Diagnostic& d) {
  Json out = {{"range", RangeJson(server, document, d.span)},
              {"severity", static_cast<int>(d.severity)},
              {"source", "tambrix"},
              {"code", d.code},
              {"message", d.message}};
  if (!d.related.empty()) {
    Json related = Json::array();
    for (const Related& r : d.related) {
      related.push_back({{"location", LocationJson(server, document, r.span)}, {"message", r.message}});
    }
    out["relatedInformation"] = std::move(related);
  }
  return out;
}

Json SemanticTokenLegend() {
  return {{"tokenTypes", {"keyword", "function", "variable", "number", "string", "comment",
                          "operator", "label"}},
          {"tokenModifiers", Json::array()}};
}

FeatureResult HandleFeature(Server& server, const std::string& method, const Json& params) {
  if (method == "textDocument/hover") return Hover(server, params);
  if (method == "textDocument/definition") return Definition(server, params);
  if (method == "textDocument/references") return References(server, params, false);
  if (method == "textDocument/documentHighlight") return References(server, params, true);
  if (method == "textDocument/documentSymbol") return DocumentSymbols(server, params);
  if (method == "workspace/symbol") return WorkspaceSymbols(server, params);
  if (method == "textDocument/prepareRename") return PrepareRename(server, params);
  if (method == "textDocument/rename") return Rename(server, params);
  if (method == "textDocument/formatting") return Format(server, params, false);
  if (method == "textDocument/rangeFormatting") return Format(server, params, true);
  if (method == "textDocument/codeAction") return CodeActions(server, params);
  return HandleMoreFeature(server, method, params);
}
