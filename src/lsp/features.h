// The requests a client asks about an open document: navigation, hover,
// editing and the rest, each reading the document's checks.
#pragma once

#include <string>

#include "lsp/server.h"

struct FeatureResult {
  enum Status { ANSWER, UNKNOWN, BAD_PARAMS, FAILED } status = ANSWER;
  Json value;
  int code = 0;  // FAILED
  std::string error;
};

FeatureResult HandleFeature(Server& server, const std::string& method, const Json& params);

// Checks the document again if it changed since its last check.
void EnsureChecked(Server& server, OpenDocument& open);

Json DiagnosticJson(const Server& server, const Document& document, const Diagnostic& d);

Json SemanticTokenLegend();
