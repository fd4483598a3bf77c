// The requests beyond navigation: keyword syntax, completion, signature
// help, inlay hints, code lenses, semantic tokens, folding, the GO SUB call
// hierarchy and building the tape.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "lsp/lsp_session.h"
#include "support/run_binary.h"

namespace {

const char kUri[] = "file:///work/prog.bas";

Json Doc() { return {{"textDocument", {{"uri", kUri}}}}; }

Json At(int line, int character) {
  Json params = Doc();
  params["position"] = {{"line", line}, {"character", character}};
  return params;
}

LspOutcome Ask(const std::string& listing, const std::vector<std::pair<std::string, Json>>& requests,
               const std::string& uri = kUri) {
  std::string input = StartFrames() + OpenFrame(uri, listing);
  int id = 1;
  for (auto [method, params] : requests) {
    if (params.contains("textDocument")) params["textDocument"]["uri"] = uri;
    input += RequestFrame(id++, method, params);
  }
  return RunLsp(input + EndFrames());
}

Json Result(const LspOutcome& run, int id) {
  const Json* answer = run.Answer(id);
  if (!answer) return "no answer";
  return answer->contains("result") ? (*answer)["result"] : (*answer)["error"];
}

std::vector<std::string> Labels(const Json& items) {
  std::vector<std::string> labels;
  for (const Json& item : items) labels.push_back(item["label"]);
  return labels;
}

bool Has(const std::vector<std::string>& labels, const std::string& label) {
  return std::find(labels.begin(), labels.end(), label) != labels.end();
}

const char kProgram[] =
    "10 REM start\n"
    "20 PRINT AT 1,2;\"x\": GO SUB 100\n"
    "30 LET total=0.1: DRAW 1,\n"
    "100 REM sub\n"
    "110 GO SUB 200: RETURN\n"
    "200 RETURN\n";

TEST(LspMoreFeatures, KeywordHoverShowsEveryFormAndWhatItNeeds) {
  LspOutcome run = Ask(kProgram + std::string("300 LOAD \"x\"\n"),
                       {{"textDocument/hover", At(1, 4)}, {"textDocument/hover", At(6, 5)}});
  EXPECT_EQ(Result(run, 1)["contents"]["value"], "```\nPRINT [#stream;] [item [; | , | ' item]...]\n```");
  std::string load = Result(run, 2)["contents"]["value"];
  EXPECT_NE(load.find("LOAD name CODE [start[,length]]\n"), std::string::npos) << load;
  EXPECT_NE(load.find("LOAD *\"m\";drive;name\n"), std::string::npos) << load;
  EXPECT_NE(load.find("LOAD *: Interface 1 or Opus Discovery"), std::string::npos) << load;
}

TEST(LspMoreFeatures, CompletionOffersWhatTheGrammarAllowsThere) {
  LspOutcome run = Ask(kProgram, {{"textDocument/completion", At(2, 18)},     // a statement's start
                                  {"textDocument/completion", At(1, 30)},     // GO SUB 1|
                                  {"textDocument/completion", At(2, 13)},     // LET total=|
                                  {"textDocument/completion", At(2, 16)},     // after an operand
                                  {"textDocument/completion", At(1, 18)}});   // inside a string
  std::vector<std::string> commands = Labels(Result(run, 1));
  EXPECT_TRUE(Has(commands, "PRINT") && Has(commands, "GO SUB") && Has(commands, "OPEN #"));
  EXPECT_FALSE(Has(commands, "SIN"));
  Json lines = Result(run, 2);
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[3]["label"], "100");
  EXPECT_EQ(lines[3]["detail"], "100 REM sub");
  std::vector<std::string> expression = Labels(Result(run, 3));
  EXPECT_TRUE(Has(expression, "SIN") && Has(expression, "INKEY$") && Has(expression, "total"));
  EXPECT_FALSE(Has(expression, "PRINT"));
  std::vector<std::string> operators = Labels(Result(run, 4));
  EXPECT_TRUE(Has(operators, "AND") && Has(operators, "TO"));
  EXPECT_EQ(Result(run, 5), Json::array());

  LspOutcome labels = Ask("@start: PRINT \"{\n  GO TO @s\n", {{"textDocument/completion", At(1, 10)},
                                                            {"textDocument/completion", At(0, 16)}});
  ASSERT_EQ(Result(labels, 1).size(), 1u);
  EXPECT_EQ(Result(labels, 1)[0]["label"], "@start");
  EXPECT_TRUE(Has(Labels(Result(labels, 2)), "{INK 0}"));
}

TEST(LspMoreFeatures, SignatureHelpNamesTheOperandBeingTyped) {
  LspOutcome run = Ask("10 PLOT INK 2;1,\n20 PRINT AT 3,\n30 CIRCLE 1,\n",
                       {{"textDocument/signatureHelp", At(0, 16)},
                        {"textDocument/signatureHelp", At(1, 14)},
                        {"textDocument/signatureHelp", At(2, 12)}});
  EXPECT_EQ(Result(run, 1)["signatures"][0]["label"], "PLOT [colour items;]x,y");
  EXPECT_EQ(Result(run, 1)["activeParameter"], 1);
  EXPECT_EQ(Result(run, 2)["signatures"][0]["label"], "AT row,column");
  EXPECT_EQ(Result(run, 2)["signatures"][0]["parameters"][1]["label"], Json::array({7, 13}));
  EXPECT_EQ(Result(run, 3)["signatures"][0]["label"], "CIRCLE [colour items;]x,y,radius");
  EXPECT_EQ(Result(run, 3)["activeParameter"], 1);
}

TEST(LspMoreFeatures, InlayHintsLensesFoldingAndTokens) {
  Json whole = Doc();
  whole["range"] = Range(0, 0, 9, 0);
  LspOutcome run = Ask(kProgram, {{"textDocument/inlayHint", whole},
                                  {"textDocument/codeLens", Doc()},
                                  {"textDocument/foldingRange", Doc()},
                                  {"textDocument/semanticTokens/full", Doc()},
                                  {"textDocument/semanticTokens/range", whole}});
  Json hints = Result(run, 1);
  ASSERT_EQ(hints.size(), 1u) << hints.dump();
  EXPECT_EQ(hints[0]["label"], "=0.10000000000582077");
  Json lenses = Result(run, 2);
  ASSERT_EQ(lenses.size(), 2u) << lenses.dump();
  EXPECT_EQ(lenses[0]["command"]["title"], "1 reference");
  EXPECT_EQ(lenses[0]["range"], Range(3, 0, 3, 3));
  Json folds = Result(run, 3);
  ASSERT_EQ(folds.size(), 2u);
  EXPECT_EQ(folds[0]["startLine"], 0);
  EXPECT_EQ(folds[0]["endLine"], 2);
  Json data = Result(run, 4)["data"];
  // The first line: 10 (a line number), REM start (a comment).
  ASSERT_GE(data.size(), 10u);
  EXPECT_EQ(Json(std::vector<Json>(data.begin(), data.begin() + 10)),
            Json::array({0, 0, 2, 7, 0, 0, 3, 9, 5, 0}));
  EXPECT_EQ(Result(run, 5)["data"], data);

  LspOutcome labels = Ask("# comment\n@go: PRINT 1\n  GO TO @go\n",
                          {{"textDocument/inlayHint", whole}, {"textDocument/semanticTokens/full", Doc()}});
  EXPECT_EQ(Result(labels, 1)[0]["label"], "=10");
  Json tokens = Result(labels, 2)["data"];
  ASSERT_GE(tokens.size(), 10u);
  EXPECT_EQ(Json(std::vector<Json>(tokens.begin(), tokens.begin() + 10)),
            Json::array({0, 0, 9, 5, 0, 1, 0, 3, 7, 0}));
}

TEST(LspMoreFeatures, CallHierarchyOfGoSub) {
  Json item = {{"uri", kUri}, {"data", {{"line", 100}}}};
  LspOutcome run = Ask(kProgram, {{"textDocument/prepareCallHierarchy", At(3, 1)},
                                  {"callHierarchy/incomingCalls", {{"item", item}}},
                                  {"callHierarchy/outgoingCalls", {{"item", item}}}});
  EXPECT_EQ(Result(run, 1)[0]["name"], "line 100: sub");
  Json incoming = Result(run, 2);
  ASSERT_EQ(incoming.size(), 1u);
  EXPECT_EQ(incoming[0]["from"]["name"], "line 20");
  EXPECT_EQ(incoming[0]["fromRanges"][0], Range(1, 28, 1, 31));
  Json outgoing = Result(run, 3);
  ASSERT_EQ(outgoing.size(), 1u);
  EXPECT_EQ(outgoing[0]["to"]["name"], "line 200");
}

TEST(LspMoreFeatures, BuildTapeWritesTheTapBesideTheListing) {
  char folder[] = "/tmp/tambrix-lsp-build-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  std::string uri = std::string("file://") + folder + "/my%20game.bas";
  // The text as the editor holds it: the file itself need not exist.
  LspOutcome run = Ask("10 PRINT \"hi\"\n", {{"workspace/executeCommand",
                                              {{"command", "tambrix.buildTape"}, {"arguments", {uri}}}}},
                       uri);
  std::string tape = std::string(folder) + "/my game.tap";
  Json result = Result(run, 1);
  EXPECT_EQ(result["exitStatus"], 0) << result.dump();
  EXPECT_EQ(result["tape"], tape);
  std::string bytes = ReadFile(tape);
  EXPECT_EQ(result["size"], bytes.size());
  EXPECT_EQ(ValidateTap(bytes), "");
  EXPECT_EQ(TapBodies(bytes), std::vector<std::string>{FromHex("F5 22 68 69 22 0D")});
  EXPECT_EQ(run.Notifications("window/showMessage").size(), 1u);
  std::filesystem::remove_all(folder);
}

}  // namespace
