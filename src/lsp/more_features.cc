#include "lsp/more_features.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>

#include "lsp/keyword_syntax.h"
#include "lsp/lexemes.h"
#include "lsp/queries.h"
#include "base/char_class.h"
#include "tokeniser/number.h"
#include "tokeniser/token_table.h"

namespace {

std::string Upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  return text;
}

FeatureResult Answer(Json value) {
  FeatureResult result;
  result.value = std::move(value);
  return result;
}

// --- semantic tokens -------------------------------------------------------

FeatureResult SemanticTokens(Server& server, const Json& params, bool range) {
  OpenDocument* open = Find(server, params);
  if (!open) return Answer({{"data", Json::array()}});
  size_t first = 0, last = open->document.lines.size() - 1;
  if (range) LinesOf(params, open->document, first, last);
  Json data = Json::array();
  size_t previousLine = 0;
  int64_t previousStart = 0;
  for (size_t i = first; i <= last && i < open->document.lines.size(); ++i) {
    const std::string& text = open->document.lines[i].text;
    int64_t end = -1;
    for (const Lexeme& lexeme : LexLine(*open, i)) {
      int64_t start = CharacterOf(text, lexeme.column, server.utf8);
      int64_t stop = CharacterOf(text, lexeme.column + lexeme.length, server.utf8);
      if (start < end || stop <= start) continue;  // overlapping or empty
      data.push_back(i - previousLine);
      data.push_back(i == previousLine ? start - previousStart : start);
      data.push_back(stop - start);
      data.push_back(static_cast<int>(lexeme.type));
      data.push_back(0);
      previousLine = i;
      previousStart = start;
      end = stop;
    }
  }
  return Answer({{"data", std::move(data)}});
}

// --- inlay hints, code lenses, folding -------------------------------------

FeatureResult InlayHints(Server& server, const Json& params) {
  OpenDocument* open = Find(server, params);
  Json hints = Json::array();
  if (!open) return Answer(hints);
  const Document& document = open->document;
  size_t first, last;
  LinesOf(params, document, first, last);
  for (const LabelInfo& label : open->analysis.labels) {
    for (const Span& use : label.uses) {
      if (use.line < first || use.line > last) continue;
      hints.push_back({{"position", PositionJson(server, document, use.line, use.column + use.length)},
                       {"label", std::string("=").append(std::to_string(label.number))},
                       {"paddingLeft", false}});
    }
  }
  for (size_t i = first; i <= last; ++i) {
    for (const Lexeme& lexeme : LexLine(*open, i)) {
      if (lexeme.type != NUMBER) continue;
      double written = std::strtod(lexeme.literal.c_str(), nullptr);
      if (written == lexeme.value) continue;
      char shown[64];
      std::snprintf(shown, sizeof shown, "=%.17g", lexeme.value);
      hints.push_back({{"position", PositionJson(server, document, i, lexeme.column + lexeme.length)},
                       {"label", shown},
                       {"paddingLeft", false}});
    }
  }
  return Answer(hints);
}

FeatureResult CodeLenses(Server& server, const Json& params) {
  OpenDocument* open = Find(server, params);
  Json lenses = Json::array();
  if (!open) return Answer(lenses);
  std::map<int, int> counts;
  for (const TextLine& line : open->document.lines) {
    for (const LineReference& reference : line.check.references) ++counts[reference.line];
  }
  for (const LabelInfo& label : open->analysis.labels) counts[label.number] += static_cast<int>(label.uses.size());
  for (size_t i = 0; i < open->document.lines.size(); ++i) {
    int number = NumberOfLine(*open, i);
    auto found = counts.find(number);
    if (number < 0 || found == counts.end() || found->second == 0) continue;
    std::string title = std::to_string(found->second) + (found->second == 1 ? " reference" : " references");
    lenses.push_back({{"range", RangeJson(server, open->document, OwnNumberSpan(*open, i))},
                      {"command", {{"title", title}, {"command", ""}}}});
  }
  return Answer(lenses);
}

// Whether a line's first statement is REM.
bool StartsWithRem(const OpenDocument& open, size_t index) {
  std::vector<Lexeme> lexemes = LexLine(open, index);
  for (const Lexeme& lexeme : lexemes) {
    if (lexeme.type == LABEL) continue;
    return lexeme.type == COMMENT && lexeme.token == TOKEN_REM;
  }
  return false;
}

FeatureResult FoldingRanges(Server& server, const Json& params) {
  OpenDocument* open = Find(server, params);
  Json ranges = Json::array();
  if (!open) return Answer(ranges);
  const Document& document = open->document;
  std::vector<size_t> starts;
  for (size_t i = 0; i < document.lines.size(); ++i) {
    if (StartsWithRem(*open, i)) starts.push_back(i);
  }
  for (size_t k = 0; k < starts.size(); ++k) {
    size_t end = k + 1 < starts.size() ? starts[k + 1] - 1 : document.lines.size() - 1;
    while (end > starts[k] && document.lines[end].text.find_first_not_of(" \t") == std::string::npos) --end;
    if (end > starts[k]) {
      ranges.push_back({{"startLine", starts[k]}, {"endLine", end}, {"kind", "region"}});
    }
  }
  return Answer(ranges);
}

// --- call hierarchy --------------------------------------------------------

Json CallItem(const Server& server, const OpenDocument& open, size_t index) {
  int number = NumberOfLine(open, index);
  std::string name = "line " + std::to_string(number);
  const std::string& text = open.document.lines[index].text;
  size_t rem = text.find("REM ");
  if (rem != std::string::npos && StartsWithRem(open, index)) name += ": " + text.substr(rem + 4);
  return {{"name", name}, {"kind", 12}, {"uri", open.document.uri},
          {"range", RangeJson(server, open.document, {index, 0, 0, true})},
          {"selectionRange", RangeJson(server, open.document, OwnNumberSpan(open, index))},
          {"data", {{"line", number}}}};
}

OpenDocument* ItemDocument(Server& server, const Json& params, int& number) {
  const Json* item = Member(params, "item");
  if (!item) return nullptr;
  auto found = server.documents.find(StringAt(*item, "uri"));
  if (found == server.documents.end()) return nullptr;
  EnsureChecked(server, found->second);
  const Json* data = Member(*item, "data");
  const Json* line = data ? Member(*data, "line") : nullptr;
  if (!line || !line->is_number_integer()) return nullptr;
  number = static_cast<int>(line->get<int64_t>());
  return &found->second;
}

FeatureResult CallHierarchy(Server& server, const std::string& method, const Json& params) {
  if (method == "textDocument/prepareCallHierarchy") {
    size_t line, byte;
    OpenDocument* open = FindAt(server, params, line, byte);
    if (!open) return Answer(nullptr);
    Symbol symbol = SymbolAt(*open, line, byte);
    int number = symbol.kind != Symbol::NONE ? symbol.number : NumberOfLine(*open, line);
    size_t target = number >= 0 ? LineWithNumber(*open, number) : SIZE_MAX;
    if (target == SIZE_MAX) return Answer(nullptr);
    return Answer(Json::array({CallItem(server, *open, target)}));
  }
  int number = -1;
  OpenDocument* open = ItemDocument(server, params, number);
  Json calls = Json::array();
  if (!open) return Answer(calls);
  const Document& document = open->document;
  if (method == "callHierarchy/incomingCalls") {
    for (size_t i = 0; i < document.lines.size(); ++i) {
      Json ranges = Json::array();
      for (const LineReference& reference : document.lines[i].check.references) {
        if (reference.keyword == TOKEN_GO_SUB && reference.line == number) {
          ranges.push_back(RangeJson(server, document, {i, reference.column, reference.length, false}));
        }
      }
      if (!ranges.empty()) calls.push_back({{"from", CallItem(server, *open, i)}, {"fromRanges", ranges}});
    }
    return Answer(calls);
  }
  // Outgoing: the GO SUBs from the line on, up to its first RETURN.
  size_t start = LineWithNumber(*open, number);
  if (start == SIZE_MAX) return Answer(calls);
  for (size_t i = start; i < document.lines.size(); ++i) {
    for (const LineReference& reference : document.lines[i].check.references) {
      if (reference.keyword != TOKEN_GO_SUB) continue;
      size_t target = LineWithNumber(*open, reference.line);
      if (target == SIZE_MAX) continue;
      calls.push_back({{"to", CallItem(server, *open, target)},
                       {"fromRanges", {RangeJson(server, document, {i, reference.column, reference.length, false})}}});
    }
    bool returns = false;
    for (const Lexeme& lexeme : LexLine(*open, i)) returns = returns || lexeme.token == TOKEN_RETURN;
    if (returns) break;
  }
  return Answer(calls);
}

// --- completion and signature help ----------------------------------------

struct Context {
  std::string before;  // the line's text up to the position
  bool inString = false;
  size_t statementStart = 0;  // where the statement's text begins
};

Context ContextAt(const OpenDocument& open, size_t line, size_t byte) {
  Context context;
  const std::string& text = open.document.lines[line].text;
  context.before = text.substr(0, std::min(byte, text.size()));
  size_t at = 0;
  // Past the line number (numbered mode) or the labels and blanks.
  while (at < context.before.size() && (context.before[at] == ' ' || context.before[at] == '\t')) ++at;
  if (!open.analysis.labelMode) {
    while (at < context.before.size() && IsDigit(static_cast<uint8_t>(context.before[at]))) ++at;
  } else {
    while (at < context.before.size() && context.before[at] == '@') {
      size_t colon = context.before.find(':', at);
      if (colon == std::string::npos) break;
      at = colon + 1;
      while (at < context.before.size() && context.before[at] == ' ') ++at;
    }
  }
  context.statementStart = at;
  for (size_t i = at; i < context.before.size(); ++i) {
    char c = context.before[i];
    if (c == '"') context.inString = !context.inString;
    if (context.inString) continue;
    if (c == ':') context.statementStart = i + 1;
    if (Upper(context.before.substr(i, 4)) == "THEN") context.statementStart = i + 4;
    if (Upper(context.before.substr(i, 3)) == "REM" && context.before.find_first_not_of(' ', context.statementStart) == i) {
      context.inString = true;  // REM text: nothing to complete
      break;
    }
  }
  return context;
}

Json Item(const std::string& label, int kind, const std::string& detail = "") {
  Json item = {{"label", label}, {"kind", kind}};
  if (!detail.empty()) item["detail"] = detail;
  return item;
}

FeatureResult Completion(Server& server, const Json& params) {
  size_t line, byte;
  OpenDocument* open = FindAt(server, params, line, byte);
  Json items = Json::array();
  if (!open) return Answer(items);
  Context context = ContextAt(*open, line, byte);
  const std::string& before = context.before;
  constexpr int KEYWORD_ITEM = 14, FUNCTION_ITEM = 3, VARIABLE_ITEM = 6, REFERENCE_ITEM = 18,
                OPERATOR_ITEM = 24, SNIPPET_ITEM = 15;
  size_t brace = before.rfind('{');
  if (brace != std::string::npos && before.find('}', brace) == std::string::npos) {
    std::vector<std::string> escapes = {"INK 0", "PAPER 7", "FLASH 1", "BRIGHT 1", "INVERSE 1",
                                        "OVER 1", "AT 0,0", "TAB 0,0", "(C)", "CODE", "CAT"};
    for (char u = 'A'; u <= 'U'; ++u) escapes.push_back(std::string(1, u));
    for (int g = 1; g <= 8; ++g) {
      escapes.push_back("-" + std::to_string(g));
      escapes.push_back("+" + std::to_string(g));
    }
    for (const std::string& e : escapes) {
      Json item = Item("{" + e + "}", SNIPPET_ITEM);
      item["insertText"] = e + "}";
      items.push_back(item);
    }
    return Answer(items);
  }
  if (context.inString) return Answer(items);
  size_t at = before.rfind('@');
  if (open->analysis.labelMode && at != std::string::npos &&
      before.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_", at + 1) ==
          std::string::npos) {
    for (const LabelInfo& label : open->analysis.labels) {
      items.push_back(Item("@" + label.name, REFERENCE_ITEM, "line " + std::to_string(label.number)));
      items.back()["insertText"] = label.name;
    }
    return Answer(items);
  }
  // A line number after GO TO and the others.
  std::string upper = Upper(before);
  size_t end = upper.size();
  while (end > 0 && IsDigit(static_cast<uint8_t>(upper[end - 1]))) --end;
  while (end > 0 && upper[end - 1] == ' ') --end;
  for (const char* keyword : {"GO TO", "GO SUB", "RESTORE", "RUN", "LIST", "LLIST", "LINE"}) {
    size_t n = std::strlen(keyword);
    if (end >= n && upper.compare(end - n, n, keyword) == 0) {
      for (size_t i = 0; i < open->document.lines.size(); ++i) {
        int number = NumberOfLine(*open, i);
        if (number >= 0) items.push_back(Item(std::to_string(number), REFERENCE_ITEM, LineText(*open, i)));
      }
      return Answer(items);
    }
  }
  // The word being typed, and what stands before it.
  size_t word = before.size();
  while (word > context.statementStart &&
         (IsLetter(static_cast<uint8_t>(before[word - 1])) || before[word - 1] == '$')) {
    --word;
  }
  size_t previous = word;
  while (previous > context.statementStart && before[previous - 1] == ' ') --previous;
  // The first word of a keyword of two ("GO TO", "DEF FN") is still the
  // statement's start.
  std::string head = Upper(before.substr(context.statementStart, previous - context.statementStart));
  head.erase(0, std::min(head.size(), head.find_first_not_of(' ')));
  bool statementStart = previous <= context.statementStart || head == "GO" || head == "DEF";
  if (statementStart) {
    for (int code = FIRST_KEYWORD; code < 256; ++code) {
      uint8_t kind = TokenTable[code].kind;
      if (kind != KIND_STATEMENT && kind != KIND_DUAL) continue;
      const KeywordSyntax* syntax = SyntaxOf(static_cast<uint8_t>(code));
      items.push_back(Item(TokenTable[code].name, KEYWORD_ITEM, syntax ? syntax->forms[0] : ""));
    }
    return Answer(items);
  }
  char last = before[previous - 1];
  bool afterOperand = IsLetter(static_cast<uint8_t>(last)) || IsDigit(static_cast<uint8_t>(last)) ||
                      last == ')' || last == '"' || last == '$';
  if (afterOperand) {
    for (uint8_t code : {TOKEN_AND, TOKEN_OR, TOKEN_TO, TOKEN_THEN, TOKEN_STEP, TOKEN_LINE}) {
      items.push_back(Item(TokenTable[code].name, OPERATOR_ITEM));
    }
    return Answer(items);
  }
  for (int code = FIRST_KEYWORD; code < 256; ++code) {
    uint8_t kind = TokenTable[code].kind;
    if (kind != KIND_NUMERIC_FUNCTION && kind != KIND_STRING_FUNCTION && kind != KIND_PRINT_POSITION &&
        kind != KIND_DUAL) {
      continue;
    }
    const KeywordSyntax* syntax = SyntaxOf(static_cast<uint8_t>(code));
    items.push_back(Item(TokenTable[code].name, FUNCTION_ITEM, syntax ? syntax->forms[0] : ""));
  }
  std::set<std::string> names;
  for (size_t i = 0; i < open->document.lines.size(); ++i) {
    const std::string& text = open->document.lines[i].text;
    for (const Lexeme& lexeme : LexLine(*open, i)) {
      if (lexeme.type == VARIABLE) names.insert(text.substr(lexeme.column, lexeme.length));
    }
  }
  for (const std::string& name : names) items.push_back(Item(name, VARIABLE_ITEM));
  return Answer(items);
}

FeatureResult SignatureHelp(Server& server, const Json& params) {
  size_t line, byte;
  OpenDocument* open = FindAt(server, params, line, byte);
  if (!open) return Answer(nullptr);
  Context context = ContextAt(*open, line, byte);
  if (context.inString) return Answer(nullptr);
  std::string statement = context.before.substr(context.statementStart);
  size_t first = statement.find_first_not_of(' ');
  if (first == std::string::npos) return Answer(nullptr);
  statement = statement.substr(first);
  std::string upper = Upper(statement);
  // The statement's keyword, or AT / TAB inside a PRINT's items.
  const KeywordSyntax* syntax = nullptr;
  std::string keyword;
  for (int code = FIRST_KEYWORD; code < 256; ++code) {
    const char* name = TokenTable[code].name;
    if (TokenTable[code].kind != KIND_STATEMENT && TokenTable[code].kind != KIND_DUAL) continue;
    if (upper.compare(0, std::strlen(name), name) == 0 && std::strlen(name) > keyword.size()) {
      keyword = name;
      syntax = SyntaxOf(static_cast<uint8_t>(code));
    }
  }
  if (!syntax) return Answer(nullptr);
  size_t from = keyword.size();
  if (keyword == "PRINT" || keyword == "LPRINT" || keyword == "INPUT") {
    size_t at = upper.rfind("AT ");
    size_t item = upper.find_last_of(";'");
    if (at != std::string::npos && (item == std::string::npos || item < at)) {
      syntax = SyntaxOf(TOKEN_AT);
      keyword = "AT";
      from = at + 2;
    }
  }
  // Colour items before the operands end with a ';' the operands follow.
  if (keyword == "PLOT" || keyword == "DRAW" || keyword == "CIRCLE") {
    size_t colours = statement.rfind(';');
    if (colours != std::string::npos && colours > from) from = colours + 1;
  }
  int active = 0;
  bool quoted = false;
  int depth = 0;
  for (size_t i = from; i < statement.size(); ++i) {
    char c = statement[i];
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    if (c == '(') ++depth;
    if (c == ')') --depth;
    if (depth == 0 && (c == ',' || c == ';')) ++active;
  }
  Json signatures = Json::array();
  for (const char* form : syntax->forms) {
    Json parameters = Json::array();
    for (const auto& [a, b] : FormParameters(form, keyword)) {
      parameters.push_back({{"label", {a, b}}});
    }
    Json signature = {{"label", form}, {"parameters", parameters}};
    if (*syntax->needs) signature["documentation"] = syntax->needs;
    signatures.push_back(signature);
  }
  return Answer({{"signatures", signatures}, {"activeSignature", 0}, {"activeParameter", active}});
}

// --- tambrix.buildTape -----------------------------------------------------

// The local path of a file: URI, percent escapes decoded; "" for others.
std::string PathOf(const std::string& uri) {
  if (uri.compare(0, 7, "file://") != 0) return {};
  std::string path;
  for (size_t i = 7; i < uri.size(); ++i) {
    if (uri[i] == '%' && i + 2 < uri.size()) {
      path += static_cast<char>(std::strtol(uri.substr(i + 1, 2).c_str(), nullptr, 16));
      i += 2;
    } else {
      path += uri[i];
    }
  }
  return path;
}

// tambrix beside this executable, else the one on PATH.
std::string ConverterPath() {
  char self[4096];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n > 0) {
    std::string path(self, static_cast<size_t>(n));
    path = path.substr(0, path.rfind('/') + 1) + "tambrix";
    if (access(path.c_str(), X_OK) == 0) return path;
  }
  return "tambrix";
}

FeatureResult BuildTape(Server& server, const Json& params) {
  const Json* arguments = Member(params, "arguments");
  std::string uri;
  if (arguments && arguments->is_array() && !arguments->empty() && (*arguments)[0].is_string()) {
    uri = (*arguments)[0].get<std::string>();
  } else if (server.documents.size() == 1) {
    uri = server.documents.begin()->first;
  }
  auto found = server.documents.find(uri);
  if (found == server.documents.end()) return Refuse("tambrix.buildTape needs the URI of an open listing");
  std::string source = PathOf(uri);
  if (source.empty()) return Refuse("only a file: listing has a place beside it for the tape");
  size_t slash = source.rfind('/');
  size_t dot = source.rfind('.');
  std::string tape = (dot != std::string::npos && (slash == std::string::npos || dot > slash)
                          ? source.substr(0, dot) : source) + ".tap";
  const CheckSettings& settings = server.settings;
  std::vector<std::string> args = {ConverterPath(), "-q", "--diagnostics=gnu"};
  if (settings.caseIndependent) args.push_back("-c");
  if (settings.noWarnings) args.push_back("-w");
  if (!settings.syntaxCheck) args.push_back("-n");
  if (found->second.analysis.labelMode) {
    args.push_back("--labels=" + std::to_string(settings.labelStart) + "," + std::to_string(settings.labelStep));
  }
  args.push_back("-");
  args.push_back(tape);
  // The text as the editor holds it, saved or not, through a pipe.
  std::string text = GetText(found->second.document);
  char inName[] = "/tmp/tambrix-lsp-build-XXXXXX";
  int in = mkstemp(inName);
  char errName[] = "/tmp/tambrix-lsp-errors-XXXXXX";
  int err = mkstemp(errName);
  if (in < 0 || err < 0) return Refuse("no temporary file for the build");
  unlink(inName);
  unlink(errName);
  if (write(in, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
    close(in);
    close(err);
    return Refuse("the listing could not be handed to tambrix");
  }
  lseek(in, 0, SEEK_SET);
  pid_t pid = fork();
  if (pid == 0) {
    dup2(in, 0);
    dup2(err, 2);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = -1;
  if (pid > 0) waitpid(pid, &status, 0);
  close(in);
  std::string messages;
  lseek(err, 0, SEEK_SET);
  char chunk[4096];
  for (ssize_t got; (got = read(err, chunk, sizeof chunk)) > 0 && messages.size() < 65536;) {
    messages.append(chunk, static_cast<size_t>(got));
  }
  close(err);
  int exitStatus = pid > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  long size = -1;
  if (exitStatus == 0) {
    int tapeFd = open(tape.c_str(), O_RDONLY);
    if (tapeFd >= 0) {
      size = lseek(tapeFd, 0, SEEK_END);
      close(tapeFd);
    }
  }
  std::string said = exitStatus == 0 ? "Wrote " + tape + " (" + std::to_string(size) + " bytes)"
                                     : "tambrix could not build " + tape + ": " + messages;
  Send(server, {{"jsonrpc", "2.0"}, {"method", "window/showMessage"},
                {"params", {{"type", exitStatus == 0 ? 3 : 1}, {"message", said}}}});
  return Answer({{"tape", tape}, {"size", size}, {"exitStatus", exitStatus}, {"messages", messages}});
}

}  // namespace

std::string KeywordHover(const OpenDocument& open, size_t line, size_t byte) {
  for (const Lexeme& lexeme : LexLine(open, line)) {
    if (lexeme.token < FIRST_KEYWORD || lexeme.type == COMMENT) {
      if (lexeme.token != TOKEN_REM || byte >= lexeme.column + 3 || byte < lexeme.column) continue;
    }
    if (byte < lexeme.column || byte > lexeme.column + lexeme.length) continue;
    const KeywordSyntax* syntax = SyntaxOf(lexeme.token);
    if (!syntax) continue;
    std::string text = "```\n";
    for (const char* form : syntax->forms) text.append(form).append("\n");
    text += "```";
    if (*syntax->needs) text.append("\n\n").append(syntax->needs);
    return text;
  }
  return {};
}

FeatureResult HandleMoreFeature(Server& server, const std::string& method, const Json& params) {
  if (method == "textDocument/semanticTokens/full") return SemanticTokens(server, params, false);
  if (method == "textDocument/semanticTokens/range") return SemanticTokens(server, params, true);
  if (method == "textDocument/inlayHint") return InlayHints(server, params);
  if (method == "textDocument/codeLens") return CodeLenses(server, params);
  if (method == "textDocument/foldingRange") return FoldingRanges(server, params);
  if (method == "textDocument/prepareCallHierarchy" || method == "callHierarchy/incomingCalls" ||
      method == "callHierarchy/outgoingCalls") {
    return CallHierarchy(server, method, params);
  }
  if (method == "textDocument/completion") return Completion(server, params);
  if (method == "textDocument/signatureHelp") return SignatureHelp(server, params);
  if (method == "workspace/executeCommand") {
    if (StringAt(params, "command") == "tambrix.buildTape") return BuildTape(server, params);
    FeatureResult bad;
    bad.status = FeatureResult::BAD_PARAMS;
    bad.error = "unknown command " + StringAt(params, "command");
    return bad;
  }
  FeatureResult unknown;
  unknown.status = FeatureResult::UNKNOWN;
  return unknown;
}
