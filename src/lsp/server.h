// tambrix-lsp: the Language Server Protocol over a pair of byte streams.
// The conversion core judges every line; the server keeps the open
// documents, their checks and the client's settings.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "lsp/analysis.h"
#include "lsp/document.h"

using Json = nlohmann::json;

// An open document is held up to these; past them its text is dropped and
// it says so, until a whole new text that fits comes.
constexpr size_t MAX_DOCUMENT_BYTES = 4 * 1024 * 1024;
constexpr size_t MAX_DOCUMENT_LINES = 100000;

struct OpenDocument {
  Document document;
  Analysis analysis;
  std::string refused;  // why the text is not held, when it is not
  bool stale = true;        // changed since its last check
  bool unpublished = true;  // changed since its diagnostics went out
};

struct Server {
  int outFd = 1;
  bool initialized = false;  // initialize answered
  bool shutdown = false;     // shutdown answered
  bool exited = false;       // exit received
  bool utf8 = false;         // the position encoding agreed
  bool pullConfiguration = false;  // the client answers workspace/configuration
  std::string trace = "off";
  CheckSettings settings;
  std::map<std::string, OpenDocument> documents;
  int64_t nextRequestId = 1;
  std::vector<std::string> cancelled;  // ids (as JSON text) of queued requests
  // Every message written, when a caller reads them instead of an fd.
  std::vector<std::string>* capture = nullptr;
};

// Handles one message's body (read in full). Its answers and
// notifications go out at once, but diagnostics only in Publish.
void HandleMessage(Server& server, const std::string& body);

// Checks the documents that changed and sends their diagnostics.
void Publish(Server& server);

// Writes one message.
void Send(Server& server, const Json& message);

// The whole server over inFd and outFd until exit or the end of input;
// returns the exit status: 0 after shutdown, 1 otherwise.
int RunServer(int inFd, int outFd, const CheckSettings& settings);

// The settings a JSON object gives (initializationOptions, or the tambrix
// section of the configuration), over base.
CheckSettings SettingsFrom(const Json& options, CheckSettings base);
