#include "lsp/server.h"

#include <deque>
#include <new>

#include "lsp/features.h"
#include "lsp/queries.h"
#include "lsp/transport.h"

namespace {

// The protocol's error codes.
constexpr int PARSE_ERROR = -32700;
constexpr int INVALID_REQUEST = -32600;
constexpr int METHOD_NOT_FOUND = -32601;
constexpr int INVALID_PARAMS = -32602;
constexpr int INTERNAL_ERROR = -32603;
constexpr int SERVER_NOT_INITIALIZED = -32002;
constexpr int REQUEST_CANCELLED = -32800;

Json ErrorReply(const Json& id, int code, const std::string& message) {
  return {{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", message}}}};
}

Json Reply(const Json& id, Json result) {
  return {{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}};
}

void Notify(Server& server, const char* method, Json params) {
  Send(server, {{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}});
}

void LogMessage(Server& server, int type, const std::string& text) {
  Notify(server, "window/logMessage", {{"type", type}, {"message", text}});
}

Json Capabilities(const Server& server) {
  return {
      {"positionEncoding", server.utf8 ? "utf-8" : "utf-16"},
      {"textDocumentSync",
       {{"openClose", true}, {"change", 2}, {"save", {{"includeText", false}}}}},
      {"hoverProvider", true},
      {"definitionProvider", true},
      {"referencesProvider", true},
      {"documentHighlightProvider", true},
      {"documentSymbolProvider", true},
      {"workspaceSymbolProvider", true},
      {"renameProvider", {{"prepareProvider", true}}},
      {"documentFormattingProvider", true},
      {"documentRangeFormattingProvider", true},
      {"codeActionProvider", {{"codeActionKinds", {"quickfix", "source", "refactor.rewrite"}}}},
      {"completionProvider", {{"triggerCharacters", {"@", "{", " "}}}},
      {"signatureHelpProvider", {{"triggerCharacters", {" ", ",", ";"}}}},
      {"inlayHintProvider", true},
      {"codeLensProvider", {{"resolveProvider", false}}},
      {"semanticTokensProvider",
       {{"legend", SemanticTokenLegend()}, {"full", true}, {"range", true}}},
      {"foldingRangeProvider", true},
      {"callHierarchyProvider", true},
      {"executeCommandProvider", {{"commands", {"tambrix.buildTape"}}}},
  };
}

bool ReadPosition(const Json* value, Position& position) {
  if (!value || !value->is_object()) return false;
  const Json* line = Member(*value, "line");
  const Json* character = Member(*value, "character");
  if (!line || !character || !line->is_number_integer() || !character->is_number_integer()) {
    return false;
  }
  position = {line->get<int64_t>(), character->get<int64_t>()};
  return true;
}

void Refuse(OpenDocument& open, size_t bytes, size_t lines) {
  open.refused = "The document is too large for tambrix-lsp (" + std::to_string(bytes) +
                 " bytes, " + std::to_string(lines) + " lines; it holds " +
                 std::to_string(MAX_DOCUMENT_BYTES) + " bytes and " +
                 std::to_string(MAX_DOCUMENT_LINES) + " lines): open it again smaller";
  SetText(open.document, "");
}

size_t LineEnds(const std::string& text) {
  size_t count = 0;
  for (char c : text) count += c == '\n' || c == '\r';
  return count;
}

// Holds the text when it fits the bounds; otherwise drops it and says why.
void HoldText(OpenDocument& open, const std::string& text) {
  size_t lines = LineEnds(text) + 1;
  if (text.size() > MAX_DOCUMENT_BYTES || lines > MAX_DOCUMENT_LINES) {
    Refuse(open, text.size(), lines);
    return;
  }
  open.refused.clear();
  SetText(open.document, text);
}

void Open(Server& server, const Json& params) {
  const Json* item = Member(params, "textDocument");
  if (!item) return;
  std::string uri = StringAt(*item, "uri");
  const Json* text = Member(*item, "text");
  if (uri.empty() || !text || !text->is_string()) return;
  OpenDocument& open = server.documents[uri];
  open = OpenDocument{};
  open.document.uri = uri;
  const Json* version = Member(*item, "version");
  if (version && version->is_number_integer()) open.document.version = version->get<int64_t>();
  HoldText(open, text->get_ref<const std::string&>());
}

void Change(Server& server, const Json& params) {
  const Json* item = Member(params, "textDocument");
  const Json* changes = Member(params, "contentChanges");
  if (!item || !changes || !changes->is_array()) return;
  auto found = server.documents.find(StringAt(*item, "uri"));
  if (found == server.documents.end()) {
    LogMessage(server, 2, "didChange for a document that is not open: " + StringAt(*item, "uri"));
    return;
  }
  OpenDocument& open = found->second;
  const Json* version = Member(*item, "version");
  if (version && version->is_number_integer()) open.document.version = version->get<int64_t>();
  for (const Json& change : *changes) {
    const Json* text = Member(change, "text");
    if (!text || !text->is_string()) continue;
    const std::string& newText = text->get_ref<const std::string&>();
    const Json* range = Member(change, "range");
    Position start, end;
    if (range && ReadPosition(Member(*range, "start"), start) &&
        ReadPosition(Member(*range, "end"), end)) {
      // An edit of a text not held cannot be followed.
      if (!open.refused.empty()) continue;
      size_t bytes = open.document.bytes + newText.size();
      size_t lines = open.document.lines.size() + LineEnds(newText);
      if (bytes > MAX_DOCUMENT_BYTES || lines > MAX_DOCUMENT_LINES) {
        Refuse(open, bytes, lines);
        continue;
      }
      ApplyEdit(open.document, start, end, newText, server.utf8);
    } else {
      HoldText(open, newText);
    }
  }
  open.stale = open.unpublished = true;
}

void Close(Server& server, const Json& params) {
  const Json* item = Member(params, "textDocument");
  if (!item) return;
  std::string uri = StringAt(*item, "uri");
  if (server.documents.erase(uri) > 0) {
    Notify(server, "textDocument/publishDiagnostics",
           {{"uri", uri}, {"diagnostics", Json::array()}});
  }
}

void SettingsChanged(Server& server, CheckSettings settings) {
  if (settings == server.settings) return;
  server.settings = settings;
  for (auto& [uri, open] : server.documents) open.stale = open.unpublished = true;
}

void AskConfiguration(Server& server) {
  if (!server.pullConfiguration) return;
  Send(server, {{"jsonrpc", "2.0"},
                {"id", "configuration-" + std::to_string(server.nextRequestId++)},
                {"method", "workspace/configuration"},
                {"params", {{"items", {{{"section", "tambrix"}}}}}}});
}

// An answer from the client: only workspace/configuration is ever asked.
void ClientAnswer(Server& server, const Json& message) {
  const Json* result = Member(message, "result");
  if (!result || !result->is_array() || result->empty()) return;
  if ((*result)[0].is_object()) SettingsChanged(server, SettingsFrom((*result)[0], server.settings));
}

Json Initialize(Server& server, const Json& params) {
  const Json* capabilities = Member(params, "capabilities");
  server.utf8 = false;
  if (capabilities) {
    const Json* general = Member(*capabilities, "general");
    const Json* encodings = general ? Member(*general, "positionEncodings") : nullptr;
    if (encodings && encodings->is_array()) {
      for (const Json& encoding : *encodings) {
        if (encoding.is_string() && encoding.get<std::string>() == "utf-8") server.utf8 = true;
      }
    }
    const Json* workspace = Member(*capabilities, "workspace");
    const Json* configuration = workspace ? Member(*workspace, "configuration") : nullptr;
    server.pullConfiguration = configuration && configuration->is_boolean() &&
                               configuration->get<bool>();
  }
  const Json* options = Member(params, "initializationOptions");
  // The settings themselves, or the client's whole configuration with
  // them under "tambrix".
  const Json* section = options ? Member(*options, "tambrix") : nullptr;
  if (section && section->is_object()) options = section;
  if (options && options->is_object()) server.settings = SettingsFrom(*options, server.settings);
  const Json* trace = Member(params, "trace");
  if (trace && trace->is_string()) server.trace = trace->get<std::string>();
  server.initialized = true;
  return {{"capabilities", Capabilities(server)},
          {"serverInfo", {{"name", "tambrix-lsp"}, {"version", "2.2"}}}};
}

void NoteCancel(Server& server, const Json& id) {
  std::string key = id.dump();
  for (const std::string& known : server.cancelled) {
    if (known == key) return;
  }
  if (server.cancelled.size() >= 256) server.cancelled.erase(server.cancelled.begin());
  server.cancelled.push_back(key);
}

bool TakeCancelled(Server& server, const Json& id) {
  std::string key = id.dump();
  for (size_t i = 0; i < server.cancelled.size(); ++i) {
    if (server.cancelled[i] == key) {
      server.cancelled.erase(server.cancelled.begin() + static_cast<std::ptrdiff_t>(i));
      return true;
    }
  }
  return false;
}

void Notification(Server& server, const std::string& method, const Json& params) {
  if (method == "exit") {
    server.exited = true;
    return;
  }
  if (!server.initialized || server.shutdown) return;
  if (method == "initialized") {
    AskConfiguration(server);
  } else if (method == "textDocument/didOpen") {
    Open(server, params);
  } else if (method == "textDocument/didChange") {
    Change(server, params);
  } else if (method == "textDocument/didClose") {
    Close(server, params);
  } else if (method == "textDocument/didSave") {
    // The text is what the edits made; saving changes nothing to check.
  } else if (method == "workspace/didChangeConfiguration") {
    const Json* settings = Member(params, "settings");
    const Json* section = settings ? Member(*settings, "tambrix") : nullptr;
    if (section && section->is_object()) {
      SettingsChanged(server, SettingsFrom(*section, server.settings));
    } else if (settings && settings->is_object() && !settings->empty()) {
      SettingsChanged(server, SettingsFrom(*settings, server.settings));
    }
    AskConfiguration(server);
  } else if (method == "$/setTrace") {
    server.trace = StringAt(params, "value");
  }
  // $/cancelRequest is read while its request still waits (RunServer);
  // once that is answered there is nothing left to cancel.
  // Other notifications, "$/" ones included, may be dropped.
}

void Request(Server& server, const Json& id, const std::string& method, const Json& params) {
  if (TakeCancelled(server, id)) {
    Send(server, ErrorReply(id, REQUEST_CANCELLED, "cancelled"));
    return;
  }
  if (method == "initialize") {
    if (server.initialized) {
      Send(server, ErrorReply(id, INVALID_REQUEST, "initialize was sent twice"));
      return;
    }
    Send(server, Reply(id, Initialize(server, params)));
    return;
  }
  if (!server.initialized) {
    Send(server, ErrorReply(id, SERVER_NOT_INITIALIZED, "the server is not initialized"));
    return;
  }
  if (server.shutdown) {
    Send(server, ErrorReply(id, INVALID_REQUEST, "the server is shutting down"));
    return;
  }
  if (method == "shutdown") {
    server.shutdown = true;
    Send(server, Reply(id, nullptr));
    return;
  }
  FeatureResult result = HandleFeature(server, method, params);
  switch (result.status) {
    case FeatureResult::ANSWER:
      Send(server, Reply(id, std::move(result.value)));
      break;
    case FeatureResult::UNKNOWN:
      Send(server, ErrorReply(id, METHOD_NOT_FOUND, "unknown method " + method));
      break;
    case FeatureResult::BAD_PARAMS:
      Send(server, ErrorReply(id, INVALID_PARAMS, result.error));
      break;
    case FeatureResult::FAILED:
      Send(server, ErrorReply(id, result.code, result.error));
      break;
  }
}

}  // namespace

CheckSettings SettingsFrom(const Json& options, CheckSettings base) {
  auto flag = [&](const char* key, bool& into) {
    const Json* value = Member(options, key);
    if (value && value->is_boolean()) into = value->get<bool>();
  };
  flag("caseIndependent", base.caseIndependent);
  flag("noWarnings", base.noWarnings);
  flag("syntaxCheck", base.syntaxCheck);
  const Json* labels = Member(options, "labels");
  if (labels && labels->is_boolean()) {
    base.labels = labels->get<bool>() ? CheckSettings::Labels::ON : CheckSettings::Labels::OFF;
  } else if (labels && labels->is_string() && labels->get<std::string>() == "auto") {
    base.labels = CheckSettings::Labels::AUTO;
  }
  auto number = [&](const char* key, int& into, int low, int high) {
    const Json* value = Member(options, key);
    if (value && value->is_number_integer()) {
      int64_t n = value->get<int64_t>();
      if (n >= low && n <= high) into = static_cast<int>(n);
    }
  };
  number("labelStart", base.labelStart, 0, 9999);
  number("labelStep", base.labelStep, 1, 9999);
  return base;
}

void Send(Server& server, const Json& message) {
  std::string text = message.dump(-1, ' ', false, Json::error_handler_t::replace);
  if (server.capture) {
    server.capture->push_back(std::move(text));
    return;
  }
  WriteMessage(server.outFd, text);
}

void HandleMessage(Server& server, const std::string& body) {
  Json message = Json::parse(body, nullptr, false);
  if (message.is_discarded()) {
    Send(server, ErrorReply(nullptr, PARSE_ERROR, "the message is no JSON (or no UTF-8)"));
    return;
  }
  if (!message.is_object()) {
    Send(server, ErrorReply(nullptr, INVALID_REQUEST, "a message must be a JSON object"));
    return;
  }
  const Json* id = Member(message, "id");
  const Json* method = Member(message, "method");
  bool idOk = id && (id->is_string() || id->is_number_integer());
  if (!method) {
    if (idOk && (Member(message, "result") || Member(message, "error"))) {
      ClientAnswer(server, message);
      return;
    }
    Send(server, ErrorReply(idOk ? *id : Json(nullptr), INVALID_REQUEST, "a message without a method"));
    return;
  }
  if (!method->is_string() || (id && !idOk)) {
    Send(server, ErrorReply(idOk ? *id : Json(nullptr), INVALID_REQUEST, "a malformed request"));
    return;
  }
  static const Json kNoParams = Json::object();
  const Json* params = Member(message, "params");
  const Json& given = params ? *params : kNoParams;
  const std::string& name = method->get_ref<const std::string&>();
  try {
    if (id) {
      Request(server, *id, name, given);
    } else {
      Notification(server, name, given);
    }
  } catch (const std::bad_alloc&) {
    // Memory gone is the end of the process, as in every executable: the
    // fatal handler says so and exits with status 1.
    throw;
  } catch (const std::exception& e) {
    if (id) Send(server, ErrorReply(*id, INTERNAL_ERROR, e.what()));
  }
}

void Publish(Server& server) {
  for (auto& [uri, open] : server.documents) {
    if (!open.unpublished) continue;
    open.unpublished = false;
    // A document whose check fails leaves the others theirs.
    try {
      EnsureChecked(server, open);
      Json list = Json::array();
      for (const Diagnostic& d : Diagnostics(open.document, open.analysis)) {
        list.push_back(DiagnosticJson(server, open.document, d));
      }
      Notify(server, "textDocument/publishDiagnostics",
             {{"uri", uri}, {"version", open.document.version}, {"diagnostics", std::move(list)}});
    } catch (const std::bad_alloc&) {
      throw;
    } catch (const std::exception& e) {
      LogMessage(server, 1, "the diagnostics of " + uri + " failed: " + e.what());
    }
  }
}

int RunServer(int inFd, int outFd, const CheckSettings& settings) {
  Server server;
  server.outFd = outFd;
  server.settings = settings;
  MessageReader reader;
  reader.fd = inFd;
  // A message read, or a frame refused (answered in its turn).
  struct Waiting {
    std::string body;
    std::string problem;
    int code = 0;
  };
  std::deque<Waiting> queue;
  std::string body, problem;
  auto readOne = [&]() -> bool {
    ReadResult result = ReadMessage(reader, body, problem);
    switch (result) {
      case ReadResult::MESSAGE:
        queue.push_back({std::move(body), {}, 0});
        return true;
      case ReadResult::END:
        return false;
      case ReadResult::BAD_FRAME:
      case ReadResult::TOO_LARGE:
        queue.push_back({{}, "refused " + problem,
                         result == ReadResult::TOO_LARGE ? INVALID_REQUEST : PARSE_ERROR});
        return !reader.closed;
    }
    return false;
  };
  while (!server.exited) {
    if (queue.empty() && !readOne() && queue.empty()) break;
    // What has arrived already is read before the first of it is handled,
    // so that a cancel reaches its request and edits are checked once.
    while (queue.size() < 64 && InputWaiting(reader) && readOne()) {
    }
    if (queue.empty()) continue;
    Waiting next = std::move(queue.front());
    queue.pop_front();
    if (next.code != 0) {
      Send(server, ErrorReply(nullptr, next.code, next.problem));
      continue;
    }
    // A cancel for a request still waiting is noted before that request.
    for (const Waiting& waiting : queue) {
      if (waiting.body.find("$/cancelRequest") == std::string::npos) continue;
      Json cancel = Json::parse(waiting.body, nullptr, false);
      const Json* params = Member(cancel, "params");
      const Json* id = params ? Member(*params, "id") : nullptr;
      if (id) NoteCancel(server, *id);
    }
    HandleMessage(server, next.body);
    if (queue.empty() && !InputWaiting(reader)) Publish(server);
  }
  Publish(server);
  return server.shutdown ? 0 : 1;
}
