#include "lsp/lsp_session.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

}  // namespace

const Json* LspOutcome::Answer(int id) const {
  for (const Json& message : messages) {
    if (message.contains("id") && message["id"] == id && !message.contains("method")) return &message;
  }
  return nullptr;
}

std::vector<Json> LspOutcome::Notifications(const std::string& method) const {
  std::vector<Json> found;
  for (const Json& message : messages) {
    if (message.value("method", "") == method && !message.contains("id")) found.push_back(message);
  }
  return found;
}

Json LspOutcome::LastDiagnostics(const std::string& uri) const {
  Json last = nullptr;
  for (const Json& message : Notifications("textDocument/publishDiagnostics")) {
    if (message["params"]["uri"] == uri) last = message["params"]["diagnostics"];
  }
  return last;
}

LspOutcome RunLsp(const std::string& input, const std::vector<std::string>& args,
                  int timeoutSeconds) {
  char name[] = "/tmp/tambrix-lsp-input-XXXXXX";
  int fd = mkstemp(name);
  if (fd < 0) return {};
  close(fd);
  {
    std::ofstream in(name, std::ios::binary);
    in.write(input.data(), static_cast<std::streamsize>(input.size()));
  }
  LspOutcome outcome = RunLspOnFile(name, args, timeoutSeconds);
  std::remove(name);
  return outcome;
}

LspOutcome RunLspOnFile(const std::string& inputPath, const std::vector<std::string>& args,
                        int timeoutSeconds) {
  char folder[] = "/tmp/tambrix-lsp-test-XXXXXX";
  LspOutcome outcome;
  if (!mkdtemp(folder)) return outcome;
  std::string dir = folder;
  pid_t pid = fork();
  if (pid == 0) {
    int in = open(inputPath.c_str(), O_RDONLY);
    int out = open((dir + "/out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err = open((dir + "/err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    std::vector<const char*> argv{TAMBRIX_LSP_BINARY};
    for (const std::string& a : args) argv.push_back(a.c_str());
    argv.push_back(nullptr);
    execv(argv[0], const_cast<char* const*>(argv.data()));
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
  for (;;) {
    pid_t done = wait4(pid, &status, WNOHANG, &usage);
    if (done == pid) break;
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      wait4(pid, &status, 0, &usage);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  outcome.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  outcome.maxRssKb = usage.ru_maxrss;
  outcome.out = Slurp(dir + "/out");
  outcome.err = Slurp(dir + "/err");
  std::remove((dir + "/out").c_str());
  std::remove((dir + "/err").c_str());
  rmdir(dir.c_str());
  size_t at = 0;
  const std::string& out = outcome.out;
  while (at < out.size()) {
    const std::string head = "Content-Length: ";
    size_t end = out.find("\r\n\r\n", at);
    if (out.compare(at, head.size(), head) != 0 || end == std::string::npos) {
      outcome.framesOk = false;
      break;
    }
    size_t length = std::stoul(out.substr(at + head.size(), end - at - head.size()));
    if (end + 4 + length > out.size()) {
      outcome.framesOk = false;
      break;
    }
    Json message = Json::parse(out.substr(end + 4, length), nullptr, false);
    if (message.is_discarded()) outcome.framesOk = false;
    outcome.messages.push_back(message);
    at = end + 4 + length;
  }
  return outcome;
}

std::string Frame(const Json& message) {
  std::string body = message.dump();
  return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

std::string RequestFrame(int id, const std::string& method, const Json& params) {
  return Frame({{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", params}});
}

std::string NotificationFrame(const std::string& method, const Json& params) {
  return Frame({{"jsonrpc", "2.0"}, {"method", method}, {"params", params}});
}

std::string StartFrames(bool utf8, const Json& options) {
  Json params = {{"processId", nullptr}, {"rootUri", nullptr}, {"capabilities", Json::object()}};
  if (utf8) params["capabilities"]["general"]["positionEncodings"] = {"utf-8", "utf-16"};
  if (!options.is_null()) params["initializationOptions"] = options;
  return RequestFrame(0, "initialize", params) + NotificationFrame("initialized", Json::object());
}

std::string EndFrames() {
  return RequestFrame(9999, "shutdown", nullptr) + NotificationFrame("exit", nullptr);
}

std::string OpenFrame(const std::string& uri, const std::string& text, int version) {
  return NotificationFrame("textDocument/didOpen",
                           {{"textDocument",
                             {{"uri", uri}, {"languageId", "zxbasic"}, {"version", version},
                              {"text", text}}}});
}

Json Range(int line1, int char1, int line2, int char2) {
  return {{"start", {{"line", line1}, {"character", char1}}},
          {"end", {{"line", line2}, {"character", char2}}}};
}

std::string ChangeFrame(const std::string& uri, int version, const Json& range,
                        const std::string& text) {
  Json change = {{"text", text}};
  if (!range.is_null()) change["range"] = range;
  return NotificationFrame("textDocument/didChange",
                           {{"textDocument", {{"uri", uri}, {"version", version}}},
                            {"contentChanges", {change}}});
}
