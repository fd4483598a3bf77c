// The server as a client meets it: raw framed messages in, framed answers
// out, the lifecycle, the protocol's errors and input that no client
// should send.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>

#include "lsp/lsp_session.h"

namespace {

const char kUri[] = "file:///work/prog.bas";

const std::string kInvalidUtf8Open =
    R"({"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":)"
    R"({"uri":"file:///x.bas","languageId":"zxbasic","version":1,"text":"10 PRINT ")"
    "\xC3\x28\xFF\xFE"
    R"("}}})";

std::string RawFrame(const std::string& body) {
  return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

int ErrorCode(const Json* answer) {
  if (!answer || !answer->contains("error")) return 0;
  return (*answer)["error"]["code"].get<int>();
}

TEST(LspLifecycle, InitializeAdvertisesTheEncodingAndShutdownExitsZero) {
  LspOutcome run = RunLsp(StartFrames() + EndFrames());
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_TRUE(run.framesOk);
  const Json* init = run.Answer(0);
  ASSERT_NE(init, nullptr);
  EXPECT_EQ((*init)["result"]["capabilities"]["positionEncoding"], "utf-16");
  EXPECT_EQ((*init)["result"]["capabilities"]["textDocumentSync"]["change"], 2);
  ASSERT_NE(run.Answer(9999), nullptr);
  EXPECT_TRUE((*run.Answer(9999))["result"].is_null());

  LspOutcome utf8 = RunLsp(StartFrames(true) + EndFrames());
  EXPECT_EQ((*utf8.Answer(0))["result"]["capabilities"]["positionEncoding"], "utf-8");
}

TEST(LspLifecycle, ExitStatusSaysWhetherShutdownCameFirst) {
  struct Case {
    const char* name;
    std::string input;
    int status;
  };
  const Case cases[] = {
      {"exit without shutdown", StartFrames() + NotificationFrame("exit", nullptr), 1},
      {"input closed without shutdown", StartFrames(), 1},
      {"input closed after shutdown", StartFrames() + RequestFrame(5, "shutdown", nullptr), 0},
      {"input closed inside a message", StartFrames() + "Content-Length: 50\r\n\r\n{\"jso", 1},
      {"nothing at all", "", 1},
      {"exit before initialize", NotificationFrame("exit", nullptr), 1},
  };
  for (const Case& c : cases) {
    LspOutcome run = RunLsp(c.input);
    EXPECT_EQ(run.exitStatus, c.status) << c.name << "\n" << run.err;
    EXPECT_TRUE(run.framesOk) << c.name;
  }
}

TEST(LspLifecycle, TheProtocolsErrors) {
  std::string input = RequestFrame(1, "textDocument/hover", Json::object()) + StartFrames() +
                      RequestFrame(2, "no/suchMethod", Json::object()) +
                      NotificationFrame("no/suchNotification", Json::object()) +
                      NotificationFrame("$/setTrace", {{"value", "verbose"}}) +
                      RequestFrame(3, "initialize", Json::object()) +
                      RequestFrame(4, "shutdown", nullptr) +
                      RequestFrame(5, "textDocument/hover", Json::object()) +
                      NotificationFrame("exit", nullptr);
  LspOutcome run = RunLsp(input);
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(ErrorCode(run.Answer(1)), -32002);  // ServerNotInitialized
  EXPECT_EQ(ErrorCode(run.Answer(2)), -32601);  // MethodNotFound
  EXPECT_EQ(ErrorCode(run.Answer(3)), -32600);  // initialize twice
  EXPECT_EQ(ErrorCode(run.Answer(5)), -32600);  // after shutdown
  // Answers only to requests: nothing for the notifications.
  EXPECT_EQ(run.messages.size(), 6u) << run.out;
}

TEST(LspLifecycle, ACancelledRequestThatStillWaitsIsAnsweredAsCancelled) {
  std::string input = StartFrames() + OpenFrame(kUri, "10 PRINT 1\n") +
                      RequestFrame(7, "textDocument/documentSymbol",
                                   {{"textDocument", {{"uri", kUri}}}}) +
                      NotificationFrame("$/cancelRequest", {{"id", 7}}) + EndFrames();
  LspOutcome run = RunLsp(input);
  ASSERT_NE(run.Answer(7), nullptr);
  // Read in one go, the cancel is seen before the request is answered.
  EXPECT_EQ(ErrorCode(run.Answer(7)), -32800);
  EXPECT_EQ(run.exitStatus, 0);
}

// Input no client should send: the server answers what it can, goes on
// with the next message, and ends cleanly when the input ends.
TEST(LspBadInput, AnswersWithTheProtocolsErrorsAndGoesOn) {
  std::string body = R"({"jsonrpc":"2.0","id":1,"method":"shutdown"})";
  struct Case {
    const char* name;
    std::string bytes;
    int code;  // of the error answer with a null id, 0: none
  };
  const Case cases[] = {
      {"malformed JSON", "Content-Length: 9\r\n\r\n{\"jsonrpc", -32700},
      {"JSON that is no object", "Content-Length: 7\r\n\r\n[1,2,3]", -32600},
      {"a request without a method", Frame({{"jsonrpc", "2.0"}, {"params", 3}}), -32600},
      {"no Content-Length", "Content-Type: x\r\n\r\n", -32700},
      {"a Content-Length that is no number", "Content-Length: ten\r\n\r\n", -32700},
      {"a header line without a colon", "Content-Length: 2\r\nnonsense\r\n\r\n{}", -32700},
      {"a header of a megabyte",
       "Content-Length: 2\r\nX-Long: " + std::string(1 << 20, 'x') + "\r\n\r\n{}", -32700},
      {"a header line of a megabyte without a line end before it ends",
       "X: " + std::string(1 << 20, 'y') + "\r\n\r\n", -32700},
      {"invalid UTF-8 in a document", RawFrame(kInvalidUtf8Open), -32700},
  };
  for (const Case& c : cases) {
    std::string input = StartFrames() + c.bytes + RequestFrame(42, "shutdown", nullptr) +
                        NotificationFrame("exit", nullptr);
    LspOutcome run = RunLsp(input);
    EXPECT_EQ(run.exitStatus, 0) << c.name << "\n" << run.err;
    EXPECT_TRUE(run.framesOk) << c.name;
    bool found = false;
    for (const Json& message : run.messages) {
      if (message.contains("error") && message["id"].is_null()) {
        EXPECT_EQ(message["error"]["code"], c.code) << c.name;
        found = true;
      }
    }
    EXPECT_TRUE(found) << c.name;
    // The shutdown after it is still answered.
    ASSERT_NE(run.Answer(42), nullptr) << c.name;
  }
}

TEST(LspBadInput, AHundredMegabyteMessageIsSkippedNotHeld) {
  char name[] = "/tmp/tambrix-lsp-huge-XXXXXX";
  int fd = mkstemp(name);
  ASSERT_GE(fd, 0);
  {
    FILE* file = fdopen(fd, "wb");
    std::string start = StartFrames() + "Content-Length: 104857600\r\n\r\n";
    std::fwrite(start.data(), 1, start.size(), file);
    std::string chunk(1 << 20, ' ');
    for (int i = 0; i < 100; ++i) std::fwrite(chunk.data(), 1, chunk.size(), file);
    std::string end = EndFrames();
    std::fwrite(end.data(), 1, end.size(), file);
    std::fclose(file);
  }
  LspOutcome run = RunLspOnFile(name, {}, 60);
  std::remove(name);
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  ASSERT_NE(run.Answer(9999), nullptr);
  ASSERT_GE(run.messages.size(), 2u);
  EXPECT_EQ(run.messages[1].value("error", Json::object()).value("code", 0), -32600) << run.out;
  // Below the message's size, with room for the sanitizers' own: it
  // streamed past.
  EXPECT_LT(run.maxRssKb, 64 * 1024);
}

TEST(LspBadInput, ADocumentPastTheBoundsIsDroppedAndSaysSo) {
  std::string lines(100001, '\n');
  std::string input = StartFrames() + OpenFrame(kUri, lines) +
                      RequestFrame(1, "textDocument/documentSymbol", {{"textDocument", {{"uri", kUri}}}}) +
                      ChangeFrame(kUri, 2, Range(0, 0, 0, 0), "10 PRINT 1\n") +
                      RequestFrame(2, "textDocument/documentSymbol", {{"textDocument", {{"uri", kUri}}}});
  LspOutcome refused = RunLsp(input + EndFrames());
  Json diagnostics = refused.LastDiagnostics(kUri);
  ASSERT_EQ(diagnostics.size(), 1u) << diagnostics.dump();
  EXPECT_EQ(diagnostics[0]["code"], "too-large");
  EXPECT_EQ(diagnostics[0]["message"],
            "The document is too large for tambrix-lsp (100001 bytes, 100002 lines; it holds "
            "4194304 bytes and 100000 lines): open it again smaller");
  // A whole text that fits is held again.
  LspOutcome held = RunLsp(input + ChangeFrame(kUri, 3, nullptr, "10 PRIN 1\n") + EndFrames());
  diagnostics = held.LastDiagnostics(kUri);
  ASSERT_EQ(diagnostics.size(), 1u) << diagnostics.dump();
  EXPECT_EQ(diagnostics[0]["code"], "syntax");
  EXPECT_LT(held.maxRssKb, 64 * 1024);
}

TEST(LspBadInput, EditsToUnopenedDocumentsAndPositionsPastTheEnd) {
  std::string input =
      StartFrames() + ChangeFrame("file:///never-opened.bas", 2, Range(0, 0, 0, 0), "10 PRINT\n") +
      RequestFrame(1, "textDocument/hover",
                   {{"textDocument", {{"uri", "file:///never-opened.bas"}}},
                    {"position", {{"line", 0}, {"character", 0}}}}) +
      OpenFrame(kUri, "10 PRINT 1\n20 GO TO 10\n") +
      ChangeFrame(kUri, 2, Range(57, 300, 99, 1000), "30 STOP\n") +
      ChangeFrame(kUri, 3, Range(1, 400, 0, 2), "") +
      RequestFrame(2, "textDocument/definition",
                   {{"textDocument", {{"uri", kUri}}}, {"position", {{"line", 1000}, {"character", -5}}}}) +
      EndFrames();
  LspOutcome run = RunLsp(input);
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  ASSERT_NE(run.Answer(1), nullptr);
  EXPECT_TRUE((*run.Answer(1))["result"].is_null());
  ASSERT_NE(run.Answer(2), nullptr);
  // 10 PRINT 1, then line 0 from character 2 to the end of line 1 gone.
  Json diagnostics = run.LastDiagnostics(kUri);
  ASSERT_TRUE(diagnostics.is_array());
  EXPECT_EQ(diagnostics.size(), 1u) << diagnostics.dump();  // "10" has no statements
}

}  // namespace

namespace {

// The converter's switches as the client's settings, from each of the
// three places a client may give them.
TEST(LspSettings, FromInitializationOptionsConfigurationChangesAndRequests) {
  struct Case {
    const char* name;
    std::string listing;
    Json initializationOptions;
    Json changed;  // workspace/didChangeConfiguration's settings, after didOpen
    size_t diagnostics;
  };
  const Case cases[] = {
      {"keywords in small letters refused", "10 print 1\n", nullptr, nullptr, 1},
      {"-c from initializationOptions", "10 print 1\n", {{"caseIndependent", true}}, nullptr, 0},
      {"-c from initializationOptions' tambrix section", "10 print 1\n",
       {{"tambrix", {{"caseIndependent", true}}}}, nullptr, 0},
      {"-c from a change", "10 print 1\n", nullptr, {{"tambrix", {{"caseIndependent", true}}}}, 0},
      {"a type the checker refuses", "10 LET a$=1\n", nullptr, nullptr, 1},
      {"-n: no syntax check", "10 LET a$=1\n", {{"syntaxCheck", false}}, nullptr, 0},
      {"-w: no warnings", "10 PRINT\n10 PRINT\n", {{"noWarnings", true}}, nullptr, 0},
      {"a repeated line number warned of", "10 PRINT\n10 PRINT\n", nullptr, nullptr, 1},
      {"no label mode for a line without a number", "PRINT 1\n", {{"labels", false}}, nullptr, 1},
      {"label mode by itself", "PRINT 1\n", nullptr, nullptr, 0},
      {"label mode asked for, numbered from 100", "PRINT 1\nGO TO 100\n",
       {{"labels", true}, {"labelStart", 100}}, nullptr, 0},
      {"and numbered from 10: no line 100 (a hint)", "PRINT 1\nGO TO 100\n",
       {{"labels", true}}, nullptr, 1},
  };
  for (const Case& c : cases) {
    std::string input = StartFrames(false, c.initializationOptions) + OpenFrame(kUri, c.listing);
    if (!c.changed.is_null()) {
      input += NotificationFrame("workspace/didChangeConfiguration", {{"settings", c.changed}});
    }
    LspOutcome run = RunLsp(input + EndFrames());
    Json diagnostics = run.LastDiagnostics(kUri);
    EXPECT_EQ(diagnostics.size(), c.diagnostics) << c.name << "\n" << diagnostics.dump(1);
  }

  // A client that answers workspace/configuration: the server asks after
  // initialized, and the answer's settings hold.
  Json params = {{"capabilities", {{"workspace", {{"configuration", true}}}}}};
  std::string input = RequestFrame(0, "initialize", params) +
                      NotificationFrame("initialized", Json::object());
  LspOutcome asked = RunLsp(input + EndFrames());
  bool askedFor = false;
  for (const Json& message : asked.messages) {
    if (message.value("method", "") == "workspace/configuration") {
      askedFor = true;
      EXPECT_EQ(message["params"]["items"][0]["section"], "tambrix");
      EXPECT_EQ(message["id"], "configuration-1");
    }
  }
  EXPECT_TRUE(askedFor);
  input += Frame({{"jsonrpc", "2.0"}, {"id", "configuration-1"}, {"result", {{{"caseIndependent", true}}}}}) +
           OpenFrame(kUri, "10 print 1\n");
  LspOutcome answered = RunLsp(input + EndFrames());
  EXPECT_EQ(answered.LastDiagnostics(kUri), Json::array());
}

}  // namespace

namespace {

TEST(LspCommandLine, HelpVersionAndTheSwitches) {
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* out;  // a line stdout holds, "" for none
    const char* err;
  };
  const Case cases[] = {
      {{"--version"}, 0, "tambrix-lsp 2.2\n", ""},
      {{"--help"}, 0, "--labels[=START,STEP]  every document in label mode", ""},
      {{"--bogus"}, 1, "", "Unknown option \"--bogus\"\n"},
      {{"--labels=5"}, 1, "", "Invalid option \"--labels=5\"\n"},
      {{"-x"}, 1, "", "Unknown switch 'x'\n"},
      {{"prog.bas"}, 1, "", "Unknown argument \"prog.bas\"\n"},
  };
  for (const Case& c : cases) {
    LspOutcome run = RunLsp("", c.args);
    EXPECT_EQ(run.exitStatus, c.status) << c.args[0];
    EXPECT_NE(run.out.find(c.out), std::string::npos) << c.args[0] << "\n" << run.out;
    EXPECT_NE(run.err.find(c.err), std::string::npos) << c.args[0] << "\n" << run.err;
  }
  // The switches are the settings a client could send.
  std::string input = StartFrames() + OpenFrame(kUri, "print 1\ngo to 105\n") + EndFrames();
  LspOutcome run = RunLsp(input, {"-c", "--labels=100,5", "--stdio"});
  EXPECT_EQ(run.LastDiagnostics(kUri), Json::array());
  LspOutcome numbered = RunLsp(input, {"--numbered"});
  EXPECT_EQ(numbered.LastDiagnostics(kUri).size(), 2u);
}

}  // namespace
