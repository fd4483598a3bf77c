// A line body seen as statements: numbered as the checker numbers them,
// numbers by their hidden value, strings by their bytes.
#include "loader/statements.h"
#include "tokeniser/number.h"

#include <gtest/gtest.h>

#include "lister/rebuild.h"
#include "tokeniser/token_table.h"

namespace {

LoaderLine Scan(const std::string& text) {
  RebuiltLine line = RebuildLine(text);
  EXPECT_TRUE(line.ok) << text << ": " << line.error;
  return ScanLine(10, line.body.data(), line.body.size());
}

// "keyword:number" per statement, with '?' for one behind IF's THEN.
std::string Outline(const LoaderLine& line) {
  std::string text;
  for (const LoaderStatement& s : line.statements) {
    if (!text.empty()) text += ' ';
    text += std::string(CodeName(s.keyword)) + ":" + std::to_string(s.number);
    if (s.conditional) text += '?';
  }
  return text;
}

TEST(ScanLine, StatementNumbers) {
  const std::pair<const char*, const char*> cases[] = {
      {"10 CLS: PRINT 1", "CLS:1 PRINT:2"},
      {"10 CLS:: PRINT 1", "CLS:1 PRINT:3"},
      {"10 :PRINT 1", "PRINT:2"},
      {"10 ::PRINT 1", "PRINT:2"},
      {"10 IF a THEN PRINT 1: STOP", "IF:1 PRINT:2? STOP:3?"},
      {"10 IF a THEN :PRINT 1", "IF:1 PRINT:3?"},
      {"10 IF a THEN ::PRINT 1", "IF:1 PRINT:4?"},
      {"10 IF a THEN IF b THEN CLS", "IF:1 IF:2? CLS:3?"},
      // Neither strings nor the five bytes of a number end a statement.
      {"10 PRINT \"a:b\": LET a=58: CLS", "PRINT:1 LET:2 CLS:3"},
      {"10 PRINT {AT 1,58}\"x\": CLS", "PRINT:1 CLS:2"},
      {"10 CLS: REM a: PRINT", "CLS:1"},
      {"10 {INK 2}PRINT 1: CLS", "PRINT:1 CLS:2"},
  };
  for (const auto& [text, outline] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(outline, Outline(Scan(text)));
  }
}

TEST(ScanLine, Items) {
  LoaderLine line = Scan("10 LOAD \"my \"\"x\"\"\" CODE 2.5E4,VAL \"100\": POKE a1,BIN 101");
  ASSERT_EQ(2u, line.statements.size());
  const std::vector<Item>& load = line.statements[0].items;
  ASSERT_EQ(6u, load.size());
  EXPECT_EQ(ItemKind::STRING, load[0].kind);
  EXPECT_EQ("my \"x\"", load[0].text);
  EXPECT_EQ(TOKEN_CODE, load[1].code);
  EXPECT_EQ(ItemKind::NUMBER, load[2].kind);  // the text 2.5E4 is gone
  EXPECT_EQ(25000, load[2].value);
  EXPECT_EQ(',', load[3].code);
  EXPECT_EQ(TOKEN_VAL, load[4].code);
  EXPECT_EQ("100", load[5].text);
  const std::vector<Item>& poke = line.statements[1].items;
  ASSERT_EQ(5u, poke.size());
  EXPECT_EQ('a', poke[0].code);
  EXPECT_EQ('1', poke[1].code);  // part of the name, no literal
  EXPECT_EQ(TOKEN_BIN, poke[3].code);
  EXPECT_EQ(5, poke[4].value);
}

TEST(ScanLine, NeverReadsPastTheBody) {
  // A marker without its five bytes, a string without its end.
  const uint8_t cut[] = {TOKEN_PRINT, '1', NUMBER_MARKER, 0, 0};
  EXPECT_EQ(1u, ScanLine(10, cut, sizeof cut).statements.size());
  const uint8_t open[] = {TOKEN_PRINT, '"', 'a', 0x16, '"'};
  LoaderLine line = ScanLine(10, open, sizeof open);
  ASSERT_EQ(1u, line.statements.size());
  EXPECT_EQ(1u, line.statements[0].items.size());
}

TEST(FiveByteValue, Forms) {
  const uint8_t small[] = {0, 0, 0xA8, 0x61, 0};
  EXPECT_EQ(25000, FiveByteValue(small));
  const uint8_t negative[] = {0, 0xFF, 0xFF, 0xFF, 0};
  EXPECT_EQ(-1, FiveByteValue(negative));
  const uint8_t half[] = {0x80, 0x00, 0, 0, 0};  // 0.5
  EXPECT_EQ(0.5, FiveByteValue(half));
  const uint8_t big[] = {0x91, 0x00, 0, 0, 0};  // 65536
  EXPECT_EQ(65536, FiveByteValue(big));
  const uint8_t minusTwo[] = {0x82, 0x80, 0, 0, 0};
  EXPECT_EQ(-2, FiveByteValue(minusTwo));
}

}  // namespace
