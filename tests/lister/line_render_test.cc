#include "lister/line_render.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lister/rebuild.h"
#include "support/run_binary.h"

namespace {

// A listing line as someone writes it: tambrix's own tokeniser makes the
// body, and the lister must give text that reads back into it.
struct TypedCase {
  const char* typed;
  const char* listed;
};

const TypedCase kTypedCases[] = {
    {"10 PRINT \"a\";1", "10 PRINT \"a\";1"},
    {"10 PRINT   a", "10 PRINT a"},
    {"10 PRINT \"a\" ;1", "10 PRINT \"a\";1"},      // blank after a quote skipped
    {"10 IF a$=\"x\" THEN GO TO 20", "10 IF a$=\"x\" THEN GO TO 20"},
    {"10 LET xTO1=2", "10 LET xTO1=2"},             // one name, no TO
    {"10 LET x=a TO 5", "10 LET x=a TO 5"},         // a copied blank before TO
    {"10 PRINT a{20}{20}b", "10 PRINT a {20}b"},     // two blanks: one plain
    {"10 PRINT {20}a", "10 PRINT {20}a"},            // a blank after a keyword
    {"10 PRINT \"x\"{20};", "10 PRINT \"x\"{20};"},  // ... and after a quote
    {"10 PRINT \"  two  \"", "10 PRINT \"  two  \""},
    {"10 PRINT \"a\"\"b\"", "10 PRINT \"a\"\"b\""},
    {"10 PRINT \"PRINT {F5}{T}{U}{A}{S}\"", "10 PRINT \"PRINT {F5}{A3}{A4}{A}{S}\""},
    {"10 PRINT \"{INK 2}{PAPER 300}{AT 1,2}{TAB 3,4}{OVER 1}\"",
     "10 PRINT \"{INK 2}{PAPER 44}{AT 1,2}{TAB 3,4}{OVER 1}\""},
    {"10 PRINT \"{+1}{+8}{-1}{-8}{(C)}{CODE}{CAT}{0d}{7B}\"",
     "10 PRINT \"{+1}{+8}{-1}{-8}{(C)}{AF}{CF}{0D}{7B}\""},
    {"10 PRINT \"{10}\"", "10 PRINT \"{10}\""},  // the quote ends the string
    {"10 PRINT {AB}(1,2)", "10 PRINT ATTR (1,2)"},
    {"10 PRINT {F5}", "10 PRINT {F5}"},  // a command inside a statement
    {"10 PRINT {INK 2};1", "10 PRINT {INK 2};1"},
    {"10 {INK 2}PRINT 1", "10 {INK 2} PRINT 1"},
    {"10 OPEN #4,\"b\" OUT", "10 OPEN #4,\"b\" OUT"},
    {"10 PRINT BIN 101,1e5, .5,007", "10 PRINT BIN 101,1e5, .5,007"},
    {"10 PRINT {INK 196}10;{C4}11", "10 PRINT {INK 196}10;BIN 11"},  // 196 as an operand
    {"10 PRINT a<>b AND c<=d", "10 PRINT a<>b AND c<=d"},
    {"10 PRINT a< =b", "10 PRINT a< =b"},
    {"10 PRINT {3C}=", "10 PRINT {3C}="},
    {"10 PRINT INKEY$;CHR$ 65;PI", "10 PRINT INKEY$;CHR$ 65;PI"},
    {"10 PRINT \"{\";{7B}", "10 PRINT \"{7B}\";{7B}"},
    {"10 PRINT 1:PRINT 2::STOP", "10 PRINT 1: PRINT 2:: STOP"},
    {"10 :PRINT 1", "10 : PRINT 1"},
    {"10 PRINT \"a\":REM x", "10 PRINT \"a\": REM x"},
    {"10 REM  leading blanks and \"quote", "10 REM leading blanks and \"quote"},
    {"10 REM {20}  kept", "10 REM {20}  kept"},
    {"10 REM trailing{20}", "10 REM trailing{20}"},
    {"10 REM", "10 REM"},
    {"10 REM \"PRINT\" {F5} :x", "10 REM \"PRINT\" {F5} :x"},
    {"10 IF a THEN REM x  y", "10 IF a THEN REM x  y"},
    {"10 {INK 2}REM x  y", "10 {INK 2} REM x y"},  // no REM mode behind '}'
    {"10 {INK 2} REM x  y", "10 {INK 2} REM x  y"},
    {"10 DEF FN f(x,y)=x*y", "10 DEF FN f(x,y)=x*y"},
    {"10 DEF FN f(x )=x", "10 DEF FN f(x )=x"},
    {"10 DEF FN f( x , y )=x", "10 DEF FN f( x , y )=x"},
    {"10 DEF FN f()=1", "10 DEF FN f()=1"},
    {"10 DEF FN f$(a$)=a$+\"(,)\": PRINT FN f$(\"x\")", "10 DEF FN f$(a$)=a$+\"(,)\": PRINT FN f$(\"x\")"},
    {"10 GO TO 10: GO SUB 20", "10 GO TO 10: GO SUB 20"},
    {"10 PRINT\t1", "10 PRINT {06}1"},
};

TEST(ListLine, TypedLinesComeBackTheSame) {
  for (const TypedCase& c : kTypedCases) {
    SCOPED_TRACE(c.typed);
    RebuiltLine typed = RebuildLine(c.typed);
    ASSERT_TRUE(typed.ok) << typed.error;
    LineListing listing = ListLine(10, typed.body.data(), typed.body.size());
    EXPECT_EQ(c.listed, listing.text);
    EXPECT_TRUE(listing.exact) << listing.reasons;
  }
}

// For a listing without line numbers: the line numbers a line names, and
// the characters label mode would read otherwise.
struct LabelCase {
  const char* typed;
  const char* listed;
  std::vector<int> lines;          // each target's line, COMPUTED or AS_WRITTEN
  std::vector<std::string> texts;  // and the text it stands at, where it has one
};

constexpr int COMPUTED = LineTarget::COMPUTED, AS_WRITTEN = LineTarget::AS_WRITTEN;

const LabelCase kLabelCases[] = {
    {"10 GO TO 20: GO SUB 0", "10 GO TO 20: GO SUB 0", {20, 0}, {"20", "0"}},
    {"10 IF a THEN RUN 5", "10 IF a THEN RUN 5", {5}, {"5"}},
    {"10 SAVE \"x\" LINE 7: INPUT LINE a$", "10 SAVE \"x\" LINE 7: INPUT LINE a$", {7}, {"7"}},
    {"10 RESTORE 9999: LLIST 3 : LIST 4", "10 RESTORE 9999: LLIST 3 : LIST 4", {9999, 3, 4},
     {"9999", "3", "4"}},
    {"10 GO TO 20+k: GO SUB (30)", "10 GO TO 20+k: GO SUB (30)", {COMPUTED, COMPUTED}, {"", ""}},
    {"10 GO TO 007: RUN 10000", "10 GO TO 007: RUN 10000", {AS_WRITTEN, AS_WRITTEN}, {"", ""}},
    {"10 RESTORE : LIST: RUN", "10 RESTORE: LIST: RUN", {}, {}},
    {"10 PRINT \"GO TO 20\": REM GO TO 30", "10 PRINT \"GO TO 20\": REM GO TO 30", {}, {}},
    {"10 PRINT @;\"@\": REM @\\", "10 PRINT {40};\"@\": REM @{5C}", {}, {}},
    {"10 PRINT \"\\\";a\\", "10 PRINT \"\\\";a{5C}", {}, {}},
};

TEST(ListLine, ForLabels) {
  for (const LabelCase& c : kLabelCases) {
    SCOPED_TRACE(c.typed);
    RebuiltLine typed = RebuildLine(c.typed);
    ASSERT_TRUE(typed.ok) << typed.error;
    LineListing listing = ListLine(10, typed.body.data(), typed.body.size(), false, true);
    EXPECT_EQ(c.listed, listing.text);
    EXPECT_TRUE(listing.exact) << listing.reasons;
    std::vector<int> lines;
    std::vector<std::string> texts;
    for (const LineTarget& t : listing.targets) {
      lines.push_back(t.line);
      texts.push_back(listing.text.substr(t.at, t.length));
    }
    EXPECT_EQ(c.lines, lines);
    EXPECT_EQ(c.texts, texts);
  }
}

// Bodies no tambrix listing makes: what a Spectrum or another tool stores.
struct BodyCase {
  int lineNumber;
  const char* body;    // hex, without the final 0D unless `whole`
  const char* listed;  // what the lister writes
  const char* reason;  // nullptr: exact; else a part of the reasons
  bool whole = false;  // body holds its own ending
};

#define N1 "0E 00 00 01 00 00"
#define N2 "0E 00 00 02 00 00"
#define N10 "0E 00 00 0A 00 00"

const BodyCase kBodyCases[] = {
    // A Spectrum stores no blank before a keyword: the name's end is escaped.
    {10, "FA 61 CB EC 31 30" N10, "10 IF {61} THEN GO TO 10", nullptr},
    {10, "EB 69 3D 31" N1 "CC 61 62 CD 32" N2, "10 FOR i=1TO a{62} STEP 2", nullptr},
    {10, "FA 78 C6 79 C5 7A 31 CB E2", "10 IF {78} AND {79} OR z{31} THEN STOP", nullptr},
    {10, "F5 31" N1 "B9 32" N2, "10 PRINT 1{B9}2", nullptr},  // 1E would be a number
    {10, "F5 31" N1 "65 78", "10 PRINT 1{65}x", nullptr},
    // Blanks the converter would skip, shrink or lose at the line end.
    {10, "F5 20 61 20 20 62 20", "10 PRINT {20}a {20}b{20}", nullptr},
    {10, "F5 22 61 22 20 3B", "10 PRINT \"a\"{20};", nullptr},
    {10, "EA 20 20 22 61 20", "10 REM {20} \"a{20}", nullptr},
    {10, "EA 22 61 3A F5", "10 REM \"a:{F5}", nullptr},
    // A blank after ':' begins no statement: the separator goes in hex.
    {10, "F5 31" N1 "3A 20 F5 32" N2, "10 PRINT 1{3A}{20}{F5}2", nullptr},
    // Every control code, in a string and in statement text.
    {10, "F5 22 10 02 11 03 12 01 13 01 14 01 15 01 16 01 02 17 03 04 22",
     "10 PRINT \"{INK 2}{PAPER 3}{FLASH 1}{BRIGHT 1}{INVERSE 1}{OVER 1}{AT 1,2}{TAB 3,4}\"",
     nullptr},
    {10, "F5 22 00 01 05 06 07 08 0D 0E 0F 18 1F 22",
     "10 PRINT \"{00}{01}{05}{06}{07}{08}{0D}{0E}{0F}{18}{1F}\"", nullptr},
    {10, "F5 22 7F 80 87 88 8F 90 A2 A3 A4 A5 FF 22",
     "10 PRINT \"{(C)}{-8}{-7}{+7}{+8}{A}{S}{A3}{A4}{A5}{FF}\"", nullptr},
    {10, "11 05 F5 16 01 02 3B 22 78 22", "10 {PAPER 5} PRINT {AT 1,2};\"x\"", nullptr},
    {10, "F5 22 10 22", "10 PRINT \"{10}\"", nullptr},
    // Bytes the converter would take for something else.
    {10, "F5 31", "10 PRINT {31}", nullptr},  // a digit with no hidden form
    {10, "F5 0E 00 00 01 00 00", "10 PRINT {0E}{00}{00}{01}{00}{00}", nullptr},
    {10, "F1 54 4F 3D 31" N1, "10 LET T{4F}=1", nullptr},
    {10, "F5 61 3C 3D 62", "10 PRINT a{3C}=b", nullptr},
    {10, "F5 28 61 3A F5 61 29", "10 PRINT {28}a: PRINT a{29}", nullptr},
    {10, "F5 22 61", "10 PRINT {22}{61}", nullptr},
    {10, "F5 7B 41 7D", "10 PRINT {7B}A}", nullptr},
    {10, "F5 C4 31 30 31 0E 00 00 05 00 00", "10 PRINT BIN 101", nullptr},
    {10, "D3 34" "0E 00 00 04 00 00" "2C 22 62 22 DF", "10 OPEN #4,\"b\" OUT", nullptr},
    {10, "CE 66 28 78 0E 00 00 00 00 00 2C 79 0E 00 00 00 00 00 29 3D 78",
     "10 DEF FN f(x,y)=x", nullptr},
    // What no text gives back: the nearest listing and the reason.
    {10, "F5 31 0E 00 00 63 00 00", "10 PRINT 1", "the number 1 has the hidden value 99, not 1"},
    {10, "F5 31 0E 81 00 00 00 00", "10 PRINT 1",
     "the number 1 has the hidden form 81 00 00 00 00, not 00 00 01 00 00"},
    {10, "F5 C4 31 30 31 0E 00 00 65 00 00", "10 PRINT BIN 101", "hidden value 101, not 5"},
    {10, "CE 66 28 78 2C 79 29 3D 78", "10 DEF FN f(x,y)=x",
     "its DEF FN parameters have no placeholders"},
    {10, "CE 66 28 78 0E 00 00 01 00 00 29 3D 78", "10 DEF FN f(x)=x",
     "a DEF FN placeholder is not six bytes of zeros"},
    {10, "CE 66 28 78 20 0E 00 00 00 00 00 29 3D 78", "10 DEF FN f(x )=x",
     "its DEF FN placeholders are not where tambrix writes them"},
    {10, "CE 66 28 29 3D 31" N1, "10 DEF FN f()=1", "its DEF FN parameters have no placeholders"},
    {10000, "E2", "10000 STOP", "its number is above 9999"},
    {10, "20 F5", "10 {20}{F5}", "it begins with code 20, not with a keyword"},
    {10, "E2", "10 STOP", "it does not end with code 0D", true},
    {10, "0D", "10", "contains no statements", true},
    {10, "F5 31" N1 "32" N2, "10 PRINT 12", "byte 2 of its body comes back as 32, not 0E"},
};

TEST(ListLine, StoredBodies) {
  for (const BodyCase& c : kBodyCases) {
    SCOPED_TRACE(c.body);
    std::string body = FromHex(c.body);
    if (!c.whole) body += '\r';
    LineListing listing =
        ListLine(c.lineNumber, reinterpret_cast<const uint8_t*>(body.data()), body.size());
    EXPECT_EQ(c.listed, listing.text);
    if (c.reason == nullptr) {
      EXPECT_TRUE(listing.exact) << listing.reasons;
      EXPECT_EQ("", listing.reasons);
    } else {
      EXPECT_FALSE(listing.exact);
      EXPECT_NE(std::string::npos, listing.reasons.find(c.reason)) << listing.reasons;
    }
  }
}

TEST(ListLine, LongLines) {
  // A line of 1022 characters is read; a byte more is not.
  for (size_t length : {1022u, 1023u}) {
    std::string body(length - 5, 'x');
    body.front() = '\xEA';
    body.back() = '\r';
    LineListing listing =
        ListLine(10, reinterpret_cast<const uint8_t*>(body.data()), body.size());
    EXPECT_EQ(length, listing.text.size());
    EXPECT_EQ(length == 1022, listing.exact) << listing.reasons;
  }
}

// Letters that read as a keyword need an escape each, which the search
// finds one at a time, reading the line back each time. A line longer than
// tambrix reads, as a tape's line may be up to its block, gets a few such
// steps and then the rest in hex: never one step for each piece.
TEST(ListLine, OverlongLinesAreNotSearchedPieceByPiece) {
  const struct {
    int repeats;
    std::string listed;
  } kCases[] = {
      // 974 characters: searched all the way.
      {160, [] {
         std::string text = "10 PRINT ";
         for (int i = 0; i < 160; ++i) text += "T{4F}+";
         return text + "T{4F}";
       }()},
      // 60,000 bytes of body: 16 steps, then hex.
      {20000, [] {
         std::string text = "10 PRINT ";
         for (int i = 0; i < 16; ++i) text += "T{4F}+";
         for (int i = 16; i < 20000; ++i) text += "{54}{4F}{2B}";
         return text + "{54}{4F}";
       }()},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.repeats);
    std::string body = "\xF5";
    for (int i = 0; i < c.repeats; ++i) body += "TO+";
    body += "TO\r";
    LineListing listing =
        ListLine(10, reinterpret_cast<const uint8_t*>(body.data()), body.size());
    EXPECT_EQ(c.listed, listing.text);
    EXPECT_EQ(c.repeats < 1000, listing.exact) << listing.reasons;
  }
}

TEST(ListLine, PrintsNothing) {
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  // The first would warn of a brace and print an error if anyone listened.
  std::string body = FromHex("F5 7B 41 3C 3D 7D 3A 20 F5 A3 0D");
  ListLine(10, reinterpret_cast<const uint8_t*>(body.data()), body.size());
  EXPECT_EQ("", testing::internal::GetCapturedStdout());
  EXPECT_EQ("", testing::internal::GetCapturedStderr());
}

}  // namespace
