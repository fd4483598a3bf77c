// Runs the real tambrix-lsp on raw bytes and reads back what it wrote, as
// framed JSON-RPC messages.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

using Json = nlohmann::json;

struct LspOutcome {
  int exitStatus = -1;  // 128 + signal when killed
  std::string out, err;
  std::vector<Json> messages;  // every framed message of out, in order
  bool framesOk = true;        // out was nothing but whole frames
  long maxRssKb = 0;
  // The messages that answer id, and the notifications of a method.
  const Json* Answer(int id) const;
  std::vector<Json> Notifications(const std::string& method) const;
  // The diagnostics last published for uri.
  Json LastDiagnostics(const std::string& uri) const;
};

// Standard input holds `input` and then ends; killed after timeoutSeconds.
LspOutcome RunLsp(const std::string& input, const std::vector<std::string>& args = {},
                  int timeoutSeconds = 30);

// The same with standard input from a file (for inputs too large to hold).
LspOutcome RunLspOnFile(const std::string& inputPath, const std::vector<std::string>& args = {},
                        int timeoutSeconds = 30);

std::string Frame(const Json& message);
std::string RequestFrame(int id, const std::string& method, const Json& params);
std::string NotificationFrame(const std::string& method, const Json& params);
// initialize (offering utf-8 or not) and initialized.
std::string StartFrames(bool utf8 = false, const Json& options = nullptr);
// shutdown (id 9999) and exit.
std::string EndFrames();
std::string OpenFrame(const std::string& uri, const std::string& text, int version = 1);
Json Range(int line1, int char1, int line2, int char2);
std::string ChangeFrame(const std::string& uri, int version, const Json& range,
                        const std::string& text);
