// The requests beyond navigation and editing: keyword hover, completion,
// signature help, inlay hints, code lenses, semantic tokens, folding
// ranges, the GO SUB call hierarchy and the tambrix.buildTape command.
#pragma once

#include <string>

#include "lsp/features.h"

// "" when the position holds no keyword.
std::string KeywordHover(const OpenDocument& open, size_t line, size_t byte);

// ANSWER or UNKNOWN for methods it does not serve.
FeatureResult HandleMoreFeature(Server& server, const std::string& method, const Json& params);
