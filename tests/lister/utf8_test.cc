// tambrix-list --utf8: the pound sign, the copyright sign and the block
// graphics as UTF-8 characters, where tambrix reads them back the same.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lister/lister_support.h"
#include "support/run_binary.h"

namespace {

// Whether this tambrix reads UTF-8 characters at all.
bool ConverterReadsUtf8() {
  RunOutcome r = RunTambrix("10 REM \xC2\xA3\n", {"-q", "prog.bas"});
  std::vector<std::string> bodies = TapBodies(r.Tap());
  return r.exitStatus == 0 && bodies.size() == 1 && bodies[0] == "\xEA`\r";
}

// Lists tap with args, then rebuilds the listing with the printed switches:
// the same tape must come back.
void ExpectRoundTrip(const std::string& tap, const ListOutcome& listed) {
  std::vector<std::string> again = PrintedSwitches(listed.err);
  again.insert(again.end(), {"-q", "prog.bas"});
  RunOutcome rebuilt = RunTambrix(listed.out, again);
  EXPECT_EQ(0, rebuilt.exitStatus) << rebuilt.err;
  EXPECT_EQ(tap, rebuilt.Tap());
}

struct Utf8Case {
  const char* what;
  std::string tap;
  std::string escapes;     // the listing without --utf8
  std::string characters;  // with it
};

std::vector<Utf8Case> Cases() {
  auto made = [](const std::string& listing, std::vector<std::string> switches) {
    switches.insert(switches.end(), {"-q", "prog.bas"});
    return RunTambrix(listing, switches).Tap();
  };
  std::string copyrights(300, '\x7F');
  return {
      {"every character in REM text",
       made("10 REM `{(C)}{81}{82}{83}{84}{85}{86}{87}{88}{89}{8A}{8B}{8C}{8D}{8E}{8F} x\n", {}),
       "10 REM `{(C)}{-1}{-2}{-3}{-4}{-5}{-6}{-7}{+7}{+6}{+5}{+4}{+3}{+2}{+1}{+8} x\n",
       "10 REM \xC2\xA3\xC2\xA9\xE2\x96\x9D\xE2\x96\x98\xE2\x96\x80\xE2\x96\x97\xE2\x96\x90"
       "\xE2\x96\x9A\xE2\x96\x9C\xE2\x96\x96\xE2\x96\x9E\xE2\x96\x8C\xE2\x96\x9B\xE2\x96\x84"
       "\xE2\x96\x9F\xE2\x96\x99\xE2\x96\x88 x\n"},
      {"strings keep their blanks; code 80 has no character",
       made("10 PRINT \"`5 \";\"{(C)} 2026\";\"{8F}{8C}  {80}\"\n", {}),
       "10 PRINT \"`5 \";\"{(C)} 2026\";\"{+8}{+3}  {-8}\"\n",
       "10 PRINT \"\xC2\xA3" "5 \";\"\xC2\xA9 2026\";\"\xE2\x96\x88\xE2\x96\x84  {-8}\"\n"},
      // Behind (C) and the blocks tambrix skips blanks, behind '`' it keeps one.
      {"statement text", made("10 PRINT {(C)}{20}a;{81} {82};` a\n", {"-n"}),
       "10 PRINT {(C)}{20}a;{-1}{-2};` a\n",
       "10 PRINT \xC2\xA9{20}a;\xE2\x96\x9D\xE2\x96\x98;\xC2\xA3 a\n"},
      // Too long with escapes, short enough with the characters.
      {"a line only the characters can carry",
       ProgramTap(Record(10, "\xEA" + copyrights + "\r")), "",
       "10 REM " + [&] {
         std::string text;
         for (size_t i = 0; i < copyrights.size(); ++i) text += "\xC2\xA9";
         return text;
       }() + "\n"},
  };
}

TEST(TambrixListUtf8, CharactersInTheListing) {
  if (!ConverterReadsUtf8()) {
    GTEST_SKIP() << "tambrix reads no UTF-8 characters yet (10 REM \\xC2\\xA3 is refused)";
  }
  for (const Utf8Case& c : Cases()) {
    SCOPED_TRACE(c.what);
    ASSERT_FALSE(c.tap.empty());
    if (!c.escapes.empty()) {
      EXPECT_EQ(c.escapes, RunLister(c.tap, {"-q", "prog.tap"}).out);
    }
    ListOutcome listed = RunLister(c.tap, {"--utf8", "prog.tap"});
    EXPECT_EQ(0, listed.exitStatus) << listed.err;
    EXPECT_EQ(c.characters, listed.out);
    EXPECT_EQ(std::string::npos, listed.err.find("keep")) << listed.err;
    ExpectRoundTrip(c.tap, listed);
  }
}

// Whatever tambrix reads, the listing --utf8 gives converts back exactly.
TEST(TambrixListUtf8, RoundTripIsExact) {
  bool characters = ConverterReadsUtf8();
  for (const Utf8Case& c : Cases()) {
    SCOPED_TRACE(c.what);
    ListOutcome listed = RunLister(c.tap, {"--utf8", "prog.tap"});
    if (c.escapes.empty() && !characters) {
      EXPECT_EQ(3, listed.exitStatus);  // too long, and no shorter form
      continue;
    }
    EXPECT_EQ(0, listed.exitStatus) << listed.err;
    EXPECT_EQ(characters ? c.characters : c.escapes, listed.out);
    ExpectRoundTrip(c.tap, listed);
  }
}

TEST(TambrixListUtf8, EscapesWhereTheCharactersWouldNotComeBack) {
  // 1015 pound signs fill the line as '`'; as UTF-8 they would not fit.
  std::string pounds(1015, '`');
  std::string tap = ProgramTap(Record(10, "\xEA" + pounds + "\r"));
  ListOutcome listed = RunLister(tap, {"--utf8", "prog.tap"});
  EXPECT_EQ(0, listed.exitStatus);
  EXPECT_EQ("10 REM " + pounds + "\n", listed.out);
  EXPECT_EQ(
      "Program \"          \": tambrix\n"
      "WARNING - 1 line keeps the escapes of --utf8 characters: tambrix does not read those "
      "back the same\n",
      listed.err);
  ExpectRoundTrip(tap, listed);
  // Without --utf8 nothing is said.
  EXPECT_EQ("Program \"          \": tambrix\n", RunLister(tap, {"prog.tap"}).err);
}

}  // namespace
