// The two passes of label mode on their own: the text each program line is
// rewritten into, and the way back from a byte of that text to the text
// line and column it was written at.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/line_origin.h"
#include "base/run_state.h"
#include "tokeniser/labels.h"

namespace {

struct Spot {
  size_t position;  // in the rewritten text
  int textLine, column;
};

struct RewriteCase {
  std::vector<std::string> textLines;  // line ends included
  size_t line;                         // which program line
  std::string rewritten;
  std::vector<Spot> spots;
};

const RewriteCase kRewriteCases[] = {
    // The number goes in front; the definition and indentation go.
    {{"  @a: PRINT 1\n"}, 0, "10 PRINT 1", {{0, 1, 1}, {2, 1, 1}, {3, 1, 7}, {9, 1, 13}}},
    // A reference becomes digits: all of them map to its '@'.
    {{"@a: CLS\n", "GO TO @a+1\n"},
     1,
     "20 GO TO 10+1",
     {{3, 2, 1}, {9, 2, 7}, {10, 2, 7}, {11, 2, 9}, {12, 2, 10}}},
    // Joined lines: the continuation mark and line end are no text; later
    // bytes map into the next text lines.
    {{"PRINT \"ab\\\r\n", "cd\";\\\n", "@x\n", "@x: STOP\n"},
     0,
     "10 PRINT \"abcd\";20",
     {{3, 1, 1}, {11, 1, 9}, {12, 2, 1}, {15, 2, 4}, {16, 3, 1}, {17, 3, 1}}},
    // A given number stays as written.
    {{"@here: 300 GO TO @here\n"}, 0, "300 GO TO 300", {{0, 1, 8}, {4, 1, 12}, {10, 1, 18}}},
    // Nothing is replaced in strings and REM text.
    {{"PRINT \"@a\": REM @a\n", "@a: STOP\n"}, 0, "10 PRINT \"@a\": REM @a", {{20, 1, 18}}},
};

TEST(RewriteLabelledLine, TextAndOrigin) {
  for (const RewriteCase& c : kRewriteCases) {
    SCOPED_TRACE(c.rewritten);
    RunState run;
    LabelledListing listing;
    int textLine = 0;
    for (const std::string& text : c.textLines) {
      ASSERT_TRUE(ReadLabelledTextLine(run, listing, text.data(), text.size(), ++textLine));
    }
    ASSERT_TRUE(FinishLabelledListing(run, listing));
    ASSERT_LT(c.line, listing.lines.size());
    LabelledLine& line = listing.lines[c.line];
    std::string out;
    ASSERT_TRUE(RewriteLabelledLine(run, listing, line, out));
    EXPECT_EQ(c.rewritten, out);
    for (const Spot& spot : c.spots) {
      SCOPED_TRACE(spot.position);
      SourcePosition at = MapToSource(line.origin, spot.position);
      EXPECT_EQ(spot.textLine, at.textLine);
      EXPECT_EQ(spot.column, at.column);
    }
  }
}

TEST(LabelNameLength, Table) {
  struct {
    const char* text;
    size_t length;
  } cases[] = {
      {"loop", 4}, {"_x1+2", 3}, {"A_b_9:", 5}, {"1a", 0}, {"", 0}, {" a", 0}, {"a$", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.length, LabelNameLength(c.text));
  }
}

// The defined label an undefined name likely means: the same but for letter
// case, else one character changed, added or left out; the first defined
// where several are.
TEST(CloseLabelHint, OneCharacterOrLetterCaseApart) {
  const LabelTable labels = {{"start", {10, {1, 1}}},
                             {"Loop", {20, {2, 1}}},
                             {"go", {30, {3, 1}}},
                             {"gp", {40, {4, 1}}},
                             {"b2", {50, {5, 5}}},
                             {"b1", {50, {5, 1}}}};
  const struct {
    const char* name;
    std::string hint;
  } cases[] = {
      {"START", "label names keep their letter case: \"@start\" is defined in text line 1"},
      {"loop", "label names keep their letter case: \"@Loop\" is defined in text line 2"},
      {"stort", "\"@start\" is defined in text line 1"},    // one changed
      {"starts", "\"@start\" is defined in text line 1"},   // one added at the end
      {"xstart", "\"@start\" is defined in text line 1"},   // one added at the start
      {"tart", "\"@start\" is defined in text line 1"},     // one left out
      {"g", "\"@go\" is defined in text line 3"},           // the first defined of two
      {"b", "\"@b1\" is defined in text line 5"},           // the first in one text line
      {"strat", ""},                                     // two changed
      {"st", ""},
      {"loops", ""},  // case and one character: two differences
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CloseLabelHint(labels, c.name), c.hint) << c.name;
  }
  EXPECT_EQ(CloseLabelHint({}, "start"), "");
}

}  // namespace
