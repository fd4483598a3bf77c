// The server's diagnostics against the converter's own: the first error of
// a document is the one tambrix --diagnostics=gnu prints, and every line is
// checked, also after an edit.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>

#include "lsp/lsp_session.h"
#include "support/run_binary.h"

namespace {

const char kUri[] = "file:///work/prog.bas";

// The first "FILE:LINE:COLUMN: error: TEXT" of tambrix --diagnostics=gnu.
bool FirstGnuError(const std::string& listing, int& line, int& column, std::string& text,
                   bool labels = false) {
  std::vector<std::string> args = {"--diagnostics=gnu", "prog.bas"};
  if (labels) args.insert(args.begin(), "--labels");
  RunOutcome run = RunTambrix(listing, args);
  size_t at = run.err.find(": error: ");
  if (at == std::string::npos) return false;
  size_t start = run.err.rfind('\n', at);
  start = start == std::string::npos ? 0 : start + 1;
  std::string where = run.err.substr(start, at - start);
  if (std::sscanf(where.c_str(), "prog.bas:%d:%d", &line, &column) != 2) {
    column = 0;
    if (std::sscanf(where.c_str(), "prog.bas:%d", &line) != 1) line = 0;
  }
  size_t end = run.err.find('\n', at);
  text = run.err.substr(at + 9, end - at - 9);
  return true;
}

const Json* FirstError(const Json& diagnostics) {
  if (!diagnostics.is_array()) return nullptr;
  for (const Json& d : diagnostics) {
    if (d["severity"] == 1) return &d;
  }
  return nullptr;
}

TEST(LspDiagnostics, TheFirstErrorIsTheConvertersGnuOne) {
  const char* listings[] = {
      "10 PRINT \"a\": GOTO 20\n20 STOP\n",
      "10 PRINT 1\n20 PRIN 2\n30 PRINT (1\n",
      "10 REM ok\n5 PRINT\n",
      "10 PRINT \"unterminated\n",
      "10 PRINT \"\xC2\xA3\xC2\xA9\xE2\x96\x9A\": LET a=(1\n",
      "10 LET a$=\"x\": PRINT a$+1\n",
      "\tPRINT 1\n",
      "10 PRINT \"caf\xC3\xA9\"\n",
      "10 print 1\n",
      "10 PRINT 1\n10 PRINT 2\n20 GO TO\n",
      "10000 PRINT\n",
      "10 SPECTRUM: PRINT \"{T}\"\n",
      "10 PRINT 1E99\n",
  };
  for (const char* listing : listings) {
    int line = 0, column = 0;
    std::string text;
    ASSERT_TRUE(FirstGnuError(listing, line, column, text)) << listing;
    // Offered utf-8, positions are bytes, as the converter's columns are.
    // Never label mode here: tambrix reads them all with line numbers.
    LspOutcome run =
        RunLsp(StartFrames(true, {{"labels", false}}) + OpenFrame(kUri, listing) + EndFrames());
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    Json diagnostics = run.LastDiagnostics(kUri);
    const Json* first = FirstError(diagnostics);
    ASSERT_NE(first, nullptr) << listing << diagnostics.dump();
    EXPECT_EQ((*first)["message"], text) << listing;
    EXPECT_EQ((*first)["range"]["start"]["line"], line - 1) << listing;
    if (column > 0) {
      EXPECT_EQ((*first)["range"]["start"]["character"], column - 1) << listing;
    }
    EXPECT_EQ((*first)["source"], "tambrix");
  }
}

TEST(LspDiagnostics, TheFirstErrorIsTheConvertersGnuOneInLabelMode) {
  const char* listings[] = {
      "@a: PRINT 1\n  GO TO @b\n",
      "# c\n@a:\n  PRINT 1: \\\n  PRIN 2\n",
      "@a: PRINT 1\n@a: STOP\n",
      "  PRINT \"x\": GOTO @a\n@a: STOP\n",
      "@a: LET a$=1\n",
  };
  for (const char* listing : listings) {
    int line = 0, column = 0;
    std::string text;
    ASSERT_TRUE(FirstGnuError(listing, line, column, text, true)) << listing;
    LspOutcome run = RunLsp(StartFrames(true) + OpenFrame(kUri, listing) + EndFrames());
    Json diagnostics = run.LastDiagnostics(kUri);
    const Json* first = FirstError(diagnostics);
    ASSERT_NE(first, nullptr) << listing << diagnostics.dump();
    EXPECT_EQ((*first)["message"], text) << listing;
    EXPECT_EQ((*first)["range"]["start"]["line"], line - 1) << listing;
    if (column > 0) {
      EXPECT_EQ((*first)["range"]["start"]["character"], column - 1) << listing;
    }
  }
}

TEST(LspDiagnostics, EveryLineIsCheckedWithHintsNotesAndExtras) {
  std::string listing =
      "10 GOTO 20\n"           // error with a hint
      "20 PRIN 1\n"            // another error
      "30 GO SUB 900\n"        // no line 900: a hint
      "30 PRINT 1\n"           // repeated number: warning with related information
      "40 PLAY \"a\"\n";       // 128K only: a note
  LspOutcome run = RunLsp(StartFrames() + OpenFrame(kUri, listing) + EndFrames());
  Json diagnostics = run.LastDiagnostics(kUri);
  ASSERT_TRUE(diagnostics.is_array());
  std::map<std::string, Json> byCode;
  for (const Json& d : diagnostics) byCode[d["code"].get<std::string>() + "@" +
                                          std::to_string(d["range"]["start"]["line"].get<int>())] = d;
  ASSERT_TRUE(byCode.count("syntax@0")) << diagnostics.dump(1);
  EXPECT_EQ(byCode["syntax@0"]["relatedInformation"][0]["message"],
            "write GO TO for the Spectrum keyword");
  EXPECT_TRUE(byCode.count("syntax@1"));
  ASSERT_TRUE(byCode.count("missing-target@2"));
  EXPECT_EQ(byCode["missing-target@2"]["severity"], 4);
  EXPECT_EQ(byCode["missing-target@2"]["message"], "No line 900: GO SUB goes past the end of the program");
  ASSERT_TRUE(byCode.count("duplicate-line-number@3"));
  EXPECT_EQ(byCode["duplicate-line-number@3"]["severity"], 2);
  EXPECT_EQ(byCode["duplicate-line-number@3"]["relatedInformation"][0]["location"]["range"]["start"]["line"], 2);
  ASSERT_TRUE(byCode.count("machine@4")) << diagnostics.dump(1);
  EXPECT_EQ(byCode["machine@4"]["message"], "this program can only be used in 128K mode");
  EXPECT_EQ(byCode["machine@4"]["severity"], 3);
}

TEST(LspDiagnostics, PositionsInBothEncodings) {
  // £ (2 bytes, 1 unit), © (2, 1), a block graphic (3, 1), a tab.
  std::string listing = "10 REM cafe\n20 PRINT \"\xC2\xA3\xC2\xA9\xE2\x96\x9A\t\": PRIN 1\n";
  struct Case {
    bool utf8;
    int character;
  };
  // "20 PRINT \"" is 10, then 2+2+3+1 bytes or 4 units, then "\": " 3.
  for (const Case& c : {Case{true, 10 + 8 + 3}, Case{false, 10 + 4 + 3}}) {
    LspOutcome run = RunLsp(StartFrames(c.utf8) + OpenFrame(kUri, listing) + EndFrames());
    Json diagnostics = run.LastDiagnostics(kUri);
    const Json* first = FirstError(diagnostics);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ((*first)["range"]["start"]["line"], 1);
    EXPECT_EQ((*first)["range"]["start"]["character"], c.character) << c.utf8;
    EXPECT_EQ((*first)["range"]["end"]["character"], c.character + 4) << c.utf8;  // PRIN
  }
  // é has no Spectrum character: its error covers it.
  for (bool utf8 : {false, true}) {
    LspOutcome run = RunLsp(StartFrames(utf8) + OpenFrame(kUri, "10 REM caf\xC3\xA9!\n") + EndFrames());
    Json diagnostics = run.LastDiagnostics(kUri);
    const Json* bad = FirstError(diagnostics);
    ASSERT_NE(bad, nullptr);
    EXPECT_EQ((*bad)["range"], Range(0, 10, 0, utf8 ? 12 : 11)) << utf8;
  }
  // A character outside the BMP (4 bytes, 2 units; no Spectrum has it):
  // its error covers it, and an edit of its two units removes it whole.
  for (bool utf8 : {false, true}) {
    int width = utf8 ? 4 : 2;
    std::string open = StartFrames(utf8) + OpenFrame(kUri, "10 REM \xF0\x9F\x98\x80x\n");
    LspOutcome before = RunLsp(open + EndFrames());
    Json diagnostics = before.LastDiagnostics(kUri);
    const Json* bad = FirstError(diagnostics);
    ASSERT_NE(bad, nullptr);
    EXPECT_EQ((*bad)["range"], Range(0, 7, 0, 7 + width)) << utf8;
    LspOutcome after = RunLsp(open + ChangeFrame(kUri, 2, Range(0, 7, 0, 7 + width), "") + EndFrames());
    EXPECT_EQ(after.LastDiagnostics(kUri), Json::array()) << utf8;
  }
}

TEST(LspDiagnostics, IncrementalEditsChangeThem) {
  std::string input = StartFrames() + OpenFrame(kUri, "10 PRINT 1\r\n20 PRINT 2\r\n30 GO TO 20\r\n");
  struct Step {
    Json range;
    std::string text;
    size_t errors;
    const char* name;
  };
  const Step steps[] = {
      {Range(1, 3, 1, 8), "PRIN", 1, "a keyword spoilt"},
      {Range(1, 3, 1, 7), "PRINT", 0, "and mended"},
      {Range(3, 0, 3, 0), "40 STOP\r\n25 STOP\r\n", 1, "lines out of order added at the end"},
      {Range(4, 0, 5, 0), "", 0, "the one out of order removed"},
      {Range(0, 10, 1, 0), "", 1, "a line end removed: two lines in one"},
      {Range(0, 10, 0, 10), "\r\n", 0, "put back"},
      {Range(0, 10, 0, 11), "", 0, "half of a CR LF: a lone CR still ends the line"},
      {nullptr, "10 PRINT\n20 FOR\n", 1, "the whole text"},
  };
  std::string frames = input;
  int version = 2;
  for (const Step& step : steps) {
    frames += ChangeFrame(kUri, version++, step.range, step.text);
    // A request between edits makes the server check before the next one.
    frames += RequestFrame(100 + version, "textDocument/documentSymbol", {{"textDocument", {{"uri", kUri}}}});
  }
  LspOutcome run = RunLsp(frames + EndFrames());
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  // Check each step by replaying it alone up to that point.
  frames = input;
  version = 2;
  for (const Step& step : steps) {
    frames += ChangeFrame(kUri, version++, step.range, step.text);
    LspOutcome partial = RunLsp(frames + EndFrames());
    Json diagnostics = partial.LastDiagnostics(kUri);
    size_t errors = 0;
    for (const Json& d : diagnostics) errors += d["severity"] == 1;
    EXPECT_EQ(errors, step.errors) << step.name << "\n" << diagnostics.dump(1);
  }
}

TEST(LspDiagnostics, LabelModeWithoutLineNumbers) {
  std::string listing =
      "# a comment\n"
      "@start:\n"
      "  PRINT \"hi\"\n"
      "  GO TO @start\n"
      "@unused: PRIN 1\n";
  LspOutcome run = RunLsp(StartFrames() + OpenFrame(kUri, listing) +
                          RequestFrame(1, "textDocument/definition",
                                       {{"textDocument", {{"uri", kUri}}},
                                        {"position", {{"line", 3}, {"character", 10}}}}) +
                          EndFrames());
  Json diagnostics = run.LastDiagnostics(kUri);
  ASSERT_EQ(diagnostics.size(), 2u) << diagnostics.dump(1);
  EXPECT_EQ(diagnostics[0]["severity"], 1);
  EXPECT_EQ(diagnostics[0]["range"]["start"]["line"], 4);
  EXPECT_EQ(diagnostics[0]["message"], "line 30, statement 1: Expected keyword but got \"P\"")
      << diagnostics.dump(1);
  EXPECT_EQ(diagnostics[1]["code"], "unused-label");
  ASSERT_NE(run.Answer(1), nullptr);
  EXPECT_EQ((*run.Answer(1))["result"]["range"]["start"]["line"], 1) << run.Answer(1)->dump();
}

}  // namespace

namespace {

// After any edit the diagnostics are those of a fresh check of the text:
// in label mode too, where lines of the same text and state share what
// the last check found.
TEST(LspDiagnostics, AfterEditsTheSameAsAFreshCheck) {
  struct Case {
    const char* listing;
    Json range;
    const char* text;
    const char* final;
  };
  const Case cases[] = {
      {"# c\n10 PRINT 1\n10 PRINT 1\n10 PRINT 1\n", Range(0, 3, 0, 3), "d",
       "# cd\n10 PRINT 1\n10 PRINT 1\n10 PRINT 1\n"},
      {"10 PRINT 1\n20 PLAY \"a\"\n30 PRINT 2\n", Range(1, 3, 1, 7), "LET a=", 
       "10 PRINT 1\n20 LET a= \"a\"\n30 PRINT 2\n"},
      {"10 PRINT 1\n20 GO TO 30\n", Range(1, 11, 1, 11), "\n30 STOP", "10 PRINT 1\n20 GO TO 30\n30 STOP\n"},
      // Label mode, an edit inside one line: the line and those handed
      // another state are converted again.
      {"PRINT 1\nPRINT 2\nGO TO 10\n", Range(1, 4, 1, 5), "", "PRINT 1\nPRIN 2\nGO TO 10\n"},
      {"PRINT 1\nPLAY \"a\"\nPRINT 2\nSPECTRUM\n", Range(1, 0, 1, 4), "PRINT",
       "PRINT 1\nPRINT \"a\"\nPRINT 2\nSPECTRUM\n"},
      {"PRINT 1\nPRINT \"a\"\nPRINT 2\n", Range(1, 0, 1, 5), "PLAY",
       "PRINT 1\nPLAY \"a\"\nPRINT 2\n"},
      {"@a: PRINT 1\nPRINT 2\nPRINT 2\nGO TO @a\n", Range(1, 6, 1, 7), "3",
       "@a: PRINT 1\nPRINT 3\nPRINT 2\nGO TO @a\n"},
      // And edits that change the numbering or the labels: read whole.
      {"PRINT 1\nPRINT 2\nGO TO 20\n", Range(1, 0, 1, 0), "@b: ",
       "PRINT 1\n@b: PRINT 2\nGO TO 20\n"},
      {"PRINT 1\nPRINT 2\nGO TO 20\n", Range(1, 0, 1, 7), "",
       "PRINT 1\n\nGO TO 20\n"},
  };
  for (const Case& c : cases) {
    std::string symbols = RequestFrame(1, "textDocument/documentSymbol", {{"textDocument", {{"uri", kUri}}}});
    LspOutcome edited = RunLsp(StartFrames() + OpenFrame(kUri, c.listing) + symbols +
                               ChangeFrame(kUri, 2, c.range, c.text) + EndFrames());
    LspOutcome fresh = RunLsp(StartFrames() + OpenFrame(kUri, c.final) + EndFrames());
    EXPECT_EQ(edited.LastDiagnostics(kUri), fresh.LastDiagnostics(kUri)) << c.listing;
  }
}

}  // namespace
