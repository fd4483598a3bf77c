// What a client asks about a listing: hover, navigation, renaming,
// formatting and code actions, each answered from the converter's reading.
#include <gtest/gtest.h>

#include <string>

#include "lsp/lsp_session.h"

namespace {

const char kUri[] = "file:///work/prog.bas";

Json At(int line, int character) {
  return {{"textDocument", {{"uri", kUri}}}, {"position", {{"line", line}, {"character", character}}}};
}

// Opens the listing, asks each request (ids from 1) and returns the run.
LspOutcome Ask(const std::string& listing, const std::vector<std::pair<std::string, Json>>& requests,
               const Json& options = nullptr) {
  std::string input = StartFrames(false, options) + OpenFrame(kUri, listing);
  int id = 1;
  for (const auto& [method, params] : requests) input += RequestFrame(id++, method, params);
  return RunLsp(input + EndFrames());
}

Json Result(const LspOutcome& run, int id) {
  const Json* answer = run.Answer(id);
  if (!answer) return "no answer";
  return answer->contains("result") ? (*answer)["result"] : (*answer)["error"];
}

const char kProgram[] =
    "10 REM the main loop\n"
    "20 GO SUB 100: PRINT 0.1\n"
    "30 GO TO 20\n"
    "100 REM a subroutine\n"
    "110 PRINT \"{A}\": RETURN\n";

TEST(LspFeatures, HoverShowsTargetsBytesEscapesAndTheProgramsSize) {
  LspOutcome run = Ask(kProgram, {{"textDocument/hover", At(1, 11)},
                                  {"textDocument/hover", At(1, 23)},
                                  {"textDocument/hover", At(4, 12)},
                                  {"textDocument/hover", At(4, 20)}});
  EXPECT_EQ(Result(run, 1)["contents"]["value"], "```\n100 REM a subroutine\n```");
  EXPECT_EQ(Result(run, 2)["contents"]["value"],
            "`0.1` is stored as `7D 4C CC CC CD`, which a Spectrum holds as 0.10000000000582077");
  EXPECT_EQ(Result(run, 3)["contents"]["value"],
            "`{A}` is the byte 90\n\nProgram: 88 of 41500 bytes");
  EXPECT_EQ(Result(run, 4)["contents"]["value"], "```\nRETURN\n```\n\nProgram: 88 of 41500 bytes");
  // In label mode too, and a label shows its line.
  LspOutcome labels = Ask("@a: LET x=0.1\n  GO TO @a\n",
                          {{"textDocument/hover", At(0, 11)}, {"textDocument/hover", At(1, 9)}});
  EXPECT_EQ(Result(labels, 1)["contents"]["value"],
            "`0.1` is stored as `7D 4C CC CC CD`, which a Spectrum holds as 0.10000000000582077");
  EXPECT_EQ(Result(labels, 2)["contents"]["value"], "`@a` is line 10\n\nProgram: 31 of 41500 bytes");
}

TEST(LspFeatures, DefinitionReferencesHighlightsAndSymbols) {
  LspOutcome run = Ask(kProgram, {{"textDocument/definition", At(2, 9)},
                                  {"textDocument/references",
                                   {{"textDocument", {{"uri", kUri}}},
                                    {"position", {{"line", 1}, {"character", 0}}},
                                    {"context", {{"includeDeclaration", true}}}}},
                                  {"textDocument/documentHighlight", At(3, 1)},
                                  {"textDocument/documentSymbol", {{"textDocument", {{"uri", kUri}}}}},
                                  {"workspace/symbol", {{"query", "sub"}}}});
  EXPECT_EQ(Result(run, 1)["range"], Range(1, 0, 1, 2));
  Json references = Result(run, 2);
  ASSERT_EQ(references.size(), 2u) << references.dump();
  EXPECT_EQ(references[0]["range"], Range(1, 0, 1, 2));
  EXPECT_EQ(references[1]["range"], Range(2, 9, 2, 11));
  ASSERT_EQ(Result(run, 3).size(), 2u);
  Json symbols = Result(run, 4);
  ASSERT_EQ(symbols.size(), 1u) << symbols.dump();
  EXPECT_EQ(symbols[0]["name"], "a subroutine");
  ASSERT_EQ(Result(run, 5).size(), 1u);
}

TEST(LspFeatures, RenameLineNumbersAndLabelsWithTheirRefusals) {
  auto rename = [](int line, int character, const std::string& name) {
    Json params = At(line, character);
    params["newName"] = name;
    return std::pair<std::string, Json>("textDocument/rename", params);
  };
  LspOutcome run = Ask(kProgram, {rename(3, 1, "50"), rename(3, 1, "110"), rename(3, 1, "10"),
                                  rename(3, 1, "1e3"), rename(0, 5, "15")});
  Json edits = Result(run, 1)["changes"][kUri];
  ASSERT_EQ(edits.size(), 2u) << Result(run, 1).dump();
  EXPECT_EQ(edits[0]["newText"], "50");
  EXPECT_EQ(edits[1]["range"], Range(1, 10, 1, 13));
  EXPECT_EQ(Result(run, 2)["message"], "line 110 is taken");
  EXPECT_EQ(Result(run, 3)["message"], "line 10 is taken");
  EXPECT_EQ(Result(run, 4)["message"], "\"1e3\" is no line number: 0 to 9999");
  EXPECT_EQ(Result(run, 5)["message"], "there is no line number, label or variable here");

  LspOutcome order = Ask(kProgram, {rename(3, 1, "25")});
  EXPECT_EQ(Result(order, 1)["message"],
            "line 25 would come after line 30: line numbers must rise");

  std::string labelled = "@loop: PRINT 1\n  GO TO @loop\n@other: STOP\n";
  LspOutcome labels = Ask(labelled, {rename(1, 9, "again"), rename(1, 9, "9lives"),
                                     rename(1, 9, "other")});
  Json labelEdits = Result(labels, 1)["changes"][kUri];
  ASSERT_EQ(labelEdits.size(), 2u) << Result(labels, 1).dump();
  EXPECT_EQ(labelEdits[0]["newText"], "@again");
  EXPECT_EQ(labelEdits[0]["range"], Range(0, 0, 0, 5));
  EXPECT_EQ(labelEdits[1]["range"], Range(1, 8, 1, 13));
  EXPECT_EQ(Result(labels, 2)["message"],
            "\"9lives\" is no label name: a letter or '_', then letters, digits and '_'");
  EXPECT_EQ(Result(labels, 3)["message"], "label @other is taken (line 30)");
}

TEST(LspFeatures, FormattingAsTheListerWritesWhereTheBytesStayTheSame) {
  std::string listing =
      "10 PRINT  1:GO TO 10\n"   // blanks shrink, the colon gets its blank
      "20 PRINT \"a  b\"\n"      // already as listed
      "30 LET a=1e3\n"           // the number's text is kept as typed
      "40 PRINT \"\xC2\xA3\"  ;1\n"  // UTF-8 stays UTF-8
      "50 PRINT \"`\"  ;1\n";        // and the escape form its own
  LspOutcome run = Ask(listing, {{"textDocument/formatting", {{"textDocument", {{"uri", kUri}}}}}});
  Json edits = Result(run, 1);
  ASSERT_EQ(edits.size(), 3u) << edits.dump();
  EXPECT_EQ(edits[0]["range"], Range(0, 0, 0, 20));
  EXPECT_EQ(edits[0]["newText"], "10 PRINT 1: GO TO 10");
  EXPECT_EQ(edits[1]["newText"], "40 PRINT \"\xC2\xA3\";1");
  EXPECT_EQ(edits[2]["newText"], "50 PRINT \"`\";1");
}

TEST(LspFeatures, CodeActionsFixHintsAndRewriteTheProgram) {
  Json whole = {{"textDocument", {{"uri", kUri}}}, {"range", Range(0, 0, 9, 0)},
                {"context", {{"diagnostics", Json::array()}}}};
  LspOutcome fixes = Ask("10 GOTO 10\n20 print 1\n", {{"textDocument/codeAction", whole}});
  Json actions = Result(fixes, 1);
  ASSERT_EQ(actions.size(), 2u) << actions.dump(1);
  EXPECT_EQ(actions[0]["title"], "Write GO TO");
  EXPECT_EQ(actions[0]["edit"]["changes"][kUri][0]["newText"], "GO TO");
  EXPECT_EQ(actions[1]["edit"]["changes"][kUri][0]["newText"], "PRINT");

  LspOutcome more = Ask("\t10 PRINT 1\n20 PRINT \"caf\xC3\xA9\"\n", {{"textDocument/codeAction", whole}},
                        {{"labels", false}});
  actions = Result(more, 1);
  ASSERT_EQ(actions.size(), 2u) << actions.dump(1);
  EXPECT_EQ(actions[0]["title"], "Remove the tab before the line number");
  EXPECT_EQ(actions[0]["edit"]["changes"][kUri][0]["range"], Range(0, 0, 0, 1));
  EXPECT_EQ(actions[0]["edit"]["changes"][kUri][0]["newText"], "");
  EXPECT_EQ(actions[1]["edit"]["changes"][kUri][0]["newText"], "{C3}{A9}");
  EXPECT_EQ(actions[1]["edit"]["changes"][kUri][0]["range"], Range(1, 13, 1, 14));

  LspOutcome program = Ask("5 PRINT 1\n7 GO TO 5\n9 GO SUB 7\n", {{"textDocument/codeAction", whole}},
                           {{"labelStart", 100}, {"labelStep", 5}});
  actions = Result(program, 1);
  ASSERT_EQ(actions.size(), 2u) << actions.dump(1);
  EXPECT_EQ(actions[0]["title"], "Renumber the program from 100 in steps of 5");
  EXPECT_EQ(actions[0]["edit"]["changes"][kUri][0]["newText"],
            "100 PRINT 1\n105 GO TO 100\n110 GO SUB 105\n");
  EXPECT_EQ(actions[1]["title"], "To label form");
  std::string labelForm = actions[1]["edit"]["changes"][kUri][0]["newText"];
  EXPECT_EQ(labelForm, "@l5: 5 PRINT 1\n@l7: 7 GO TO @l5\n9 GO SUB @l7\n");

  // And back: the label form read in label mode offers the numbered form.
  LspOutcome back = Ask(labelForm, {{"textDocument/codeAction", whole}});
  actions = Result(back, 1);
  ASSERT_EQ(actions.size(), 1u) << actions.dump(1);
  EXPECT_EQ(actions[0]["title"], "To numbered form");
  EXPECT_EQ(actions[0]["edit"]["changes"][kUri][0]["newText"], "5 PRINT 1\n7 GO TO 5\n9 GO SUB 7\n");

  // A program with an error is not rewritten.
  LspOutcome broken = Ask("10 PRINT 1\n20 PRIN 2\n", {{"textDocument/codeAction", whole}});
  EXPECT_EQ(Result(broken, 1), Json::array());
}

}  // namespace

namespace {

TEST(LspFeatures, VariablesAndFunctionsNavigateAndRenameWithTheirRefusals) {
  const char* listing =
      "10 LET total=1: FOR i=1 TO 2: NEXT i\n"
      "20 PRINT total: DIM a$(3): INPUT b,c$\n"
      "30 DEF FN f(x)=x*total: PRINT FN f(2)\n";
  auto rename = [](int line, int character, const std::string& name) {
    Json params = At(line, character);
    params["newName"] = name;
    return std::pair<std::string, Json>("textDocument/rename", params);
  };
  LspOutcome run = Ask(listing, {{"textDocument/hover", At(1, 11)},
                                 {"textDocument/definition", At(2, 33)},
                                 {"textDocument/references", At(0, 8)},
                                 rename(0, 8, "sum"), rename(0, 20, "jj"), rename(1, 21, "b"),
                                 rename(0, 8, "print"), rename(1, 33, "c$"), rename(2, 33, "gg"),
                                 rename(0, 8, "c")});
  EXPECT_EQ(Result(run, 1)["contents"]["value"],
            "`total` is first given a value in line 10:\n```\n10 LET total=1: FOR i=1 TO 2: NEXT i\n```");
  EXPECT_EQ(Result(run, 2)["range"], Range(2, 10, 2, 11));  // DEF FN f
  EXPECT_EQ(Result(run, 3).size(), 3u);
  Json sum = Result(run, 4)["changes"][kUri];
  ASSERT_EQ(sum.size(), 3u);
  EXPECT_EQ(sum[2]["range"], Range(2, 17, 2, 22));
  EXPECT_EQ(Result(run, 5)["message"], "the name of a FOR variable is one letter");
  // A string array keeps its $; the numeric b is another variable.
  EXPECT_EQ(Result(run, 6)["changes"][kUri][0]["newText"], "b$");
  EXPECT_EQ(Result(run, 7)["message"], "\"print\" is a keyword");
  EXPECT_EQ(Result(run, 8)["message"], "\"c$\" is no name: letters and digits only");
  EXPECT_EQ(Result(run, 9)["message"], "the name of a function is one letter");
  EXPECT_EQ(Result(run, 10)["changes"][kUri].size(), 3u);
}

}  // namespace
