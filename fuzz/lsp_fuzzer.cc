// The language server on two kinds of input, picked by the first byte:
// even, the bytes as they would come over standard input (framing,
// headers, JSON, any message in any order); odd, a listing and a sequence
// of edits and requests made from the bytes, after which the document must
// hold the text a plain string model of the same edits holds, and its
// diagnostics must be the ones a fresh check of that text gives.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "lsp/server.h"
#include "lsp/transport.h"

namespace {

std::string Notification(const char* method, Json params) {
  return Json{{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}}.dump();
}

std::string Request(int id, const char* method, Json params) {
  return Json{{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", std::move(params)}}
      .dump();
}

void Start(Server& server, std::vector<std::string>& out, bool utf8) {
  server.capture = &out;
  Json capabilities = Json::object();
  if (utf8) capabilities["general"]["positionEncodings"] = {"utf-8"};
  HandleMessage(server, Request(0, "initialize", {{"capabilities", capabilities}}));
  HandleMessage(server, Notification("initialized", Json::object()));
}

// Reads framed messages from the bytes through a pipe, as from stdin.
void Stream(const uint8_t* data, size_t size) {
  int fds[2];
  if (pipe(fds) != 0) return;
  // The fuzzer's inputs stay below a pipe's buffer.
  if (size > 60000) size = 60000;
  if (write(fds[1], data, size) != static_cast<ssize_t>(size)) std::abort();
  close(fds[1]);
  Server server;
  std::vector<std::string> out;
  server.capture = &out;
  MessageReader reader;
  reader.fd = fds[0];
  std::string body, problem;
  for (int n = 0; n < 1000 && !server.exited; ++n) {
    ReadResult result = ReadMessage(reader, body, problem);
    if (result == ReadResult::END) break;
    if (result == ReadResult::MESSAGE) HandleMessage(server, body);
    Publish(server);
    out.clear();
    if (reader.closed && reader.pos == reader.end) break;
  }
  close(fds[0]);
}

// Line starts of a text split as the protocol splits it.
std::vector<size_t> LineStarts(const std::string& text) {
  std::vector<size_t> starts{0};
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))) {
      starts.push_back(i + 1);
    }
  }
  return starts;
}

// The model's offset of a position: a line past the end is the end of the
// text, a character past the line's end its end, one inside a character
// that character's start.
size_t Offset(const std::string& text, int64_t line, int64_t character, bool utf8) {
  std::vector<size_t> starts = LineStarts(text);
  if (line < 0) return 0;
  if (static_cast<size_t>(line) >= starts.size()) return text.size();
  size_t at = starts[static_cast<size_t>(line)];
  size_t end = static_cast<size_t>(line) + 1 < starts.size() ? starts[static_cast<size_t>(line) + 1]
                                                             : text.size();
  while (end > at && (text[end - 1] == '\n' || text[end - 1] == '\r')) --end;
  int64_t units = 0;
  while (at < end && units < character) {
    unsigned char c = static_cast<unsigned char>(text[at]);
    size_t n = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xC2 && c <= 0xDF ? 2 : 1;
    bool whole = at + n <= end;
    for (size_t k = 1; whole && k < n; ++k) whole = (static_cast<unsigned char>(text[at + k]) & 0xC0) == 0x80;
    if (!whole) n = 1;
    int64_t width = utf8 ? static_cast<int64_t>(n) : (n == 4 ? 2 : 1);
    if (units + width > character) break;
    units += width;
    at += n;
  }
  return at;
}

struct Bytes {
  const uint8_t* data;
  size_t size, at = 0;
  uint8_t Next() { return at < size ? data[at++] : 0; }
  bool More() const { return at < size; }
};

void Edits(const uint8_t* data, size_t size) {
  Bytes in{data, size};
  bool utf8 = in.Next() & 2;
  const char* kPieces[] = {"10 PRINT 1", "\n", "\r", "\r\n", "GO TO ", "20", "@a:", "@a",
                           "\xC2\xA3", "\xF0\x9F\x98\x80", "\t", " ", ":", "\"", "REM ",
                           "PRIN", "9999", "5 STOP", "{A}", "# c", "LET a=", "GO SUB 10"};
  const size_t pieces = sizeof kPieces / sizeof kPieces[0];
  std::string text;
  int count = in.Next() % 8;
  for (int i = 0; i < count; ++i) text += kPieces[in.Next() % pieces];
  Server server;
  std::vector<std::string> out;
  Start(server, out, utf8);
  const char* uri = "file:///f.bas";
  HandleMessage(server, Notification("textDocument/didOpen",
                                     {{"textDocument", {{"uri", uri}, {"version", 1}, {"text", text}}}}));
  int version = 2;
  while (in.More()) {
    uint8_t op = in.Next();
    int64_t l1 = in.Next() % 12, c1 = in.Next() % 24, l2 = l1 + in.Next() % 3, c2 = in.Next() % 24;
    if (op % 5 == 4) {
      // A request at the position, then the diagnostics as a client waits.
      const char* methods[] = {"textDocument/hover", "textDocument/definition",
                               "textDocument/references", "textDocument/formatting",
                               "textDocument/codeAction", "textDocument/documentSymbol",
                               "textDocument/rename", "textDocument/documentHighlight"};
      Json params = {{"textDocument", {{"uri", uri}}},
                     {"position", {{"line", l1}, {"character", c1}}},
                     {"range", {{"start", {{"line", l1}, {"character", c1}}},
                                {"end", {{"line", l2}, {"character", c2}}}}},
                     {"newName", kPieces[op % pieces]},
                     {"context", {{"includeDeclaration", true}, {"diagnostics", Json::array()}}}};
      HandleMessage(server, Request(version, methods[in.Next() % 8], params));
      Publish(server);
      out.clear();
      continue;
    }
    std::string inserted;
    int n = op % 4;
    for (int i = 0; i < n; ++i) inserted += kPieces[in.Next() % pieces];
    size_t from = Offset(text, l1, c1, utf8), to = Offset(text, l2, c2, utf8);
    if (to < from) std::swap(from, to);
    text.replace(from, to - from, inserted);
    Json range = {{"start", {{"line", l1}, {"character", c1}}},
                  {"end", {{"line", l2}, {"character", c2}}}};
    Json change = {{"range", range}, {"text", inserted}};
    HandleMessage(server, Notification("textDocument/didChange",
                                       {{"textDocument", {{"uri", uri}, {"version", version++}}},
                                        {"contentChanges", Json::array({change})}}));
    if (op & 0x80) {
      Publish(server);
      out.clear();
    }
  }
  OpenDocument& open = server.documents[uri];
  if (GetText(open.document) != text) std::abort();
  Publish(server);
  // A fresh check of the same text gives the same diagnostics.
  std::vector<std::string> again;
  Server fresh;
  Start(fresh, again, utf8);
  HandleMessage(fresh, Notification("textDocument/didOpen",
                                    {{"textDocument", {{"uri", uri}, {"version", version - 1}, {"text", text}}}}));
  out.clear();
  again.clear();
  open.unpublished = true;
  Publish(server);
  Publish(fresh);
  if (out != again) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  if (data[0] & 1) {
    Edits(data + 1, size - 1);
  } else {
    Stream(data + 1, size - 1);
  }
  return 0;
}
