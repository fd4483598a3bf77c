// Brace escapes, run through the real binary: source text -> body bytes.
#include <gtest/gtest.h>

#include <string>

#include "support/run_binary.h"

namespace {

struct EscapeCase {
  const char* statement;  // after "10 "
  const char* body;       // hex, without the final 0D
};

constexpr EscapeCase kEscapeCases[] = {
    // Inside a string: every form, and the blanks behind stay.
    {"PRINT \"{CODE}{code}{CAT}{Cat}\"", "F5 22 AF AF CF CF 22"},
    {"PRINT \"{(C)}{(c)}\"", "F5 22 7F 7F 22"},
    {"PRINT \"{+1}{+2}{+7}{+8}\"", "F5 22 8E 8D 88 8F 22"},
    {"PRINT \"{-1}{-7}{-8}\"", "F5 22 81 87 80 22"},
    {"PRINT \"{A}{a}{S}\"", "F5 22 90 90 A2 22"},
    {"PRINT \"{AB}{7F}{0d}{0E}{00}{ff}\"", "F5 22 AB 7F 0D 0E 00 FF 22"},
    {"PRINT \"{22}x\"", "F5 22 22 78 22"},  // a quote byte does not end it
    {"PRINT \"{INK 2}{PAPER 3}{FLASH 1}{BRIGHT 1}{INVERSE 1}{OVER 1}\"",
     "F5 22 10 02 11 03 12 01 13 01 14 01 15 01 22"},
    {"PRINT \"{ink  7}{INK}{PAPER}{INK 300}\"", "F5 22 10 07 10 00 11 00 10 2C 22"},
    {"PRINT \"{AT 5,10}{AT 5, 10}{TAB 8,0}{at1,2}\"",
     "F5 22 16 05 0A 16 05 0A 17 08 00 16 01 02 22"},
    {"PRINT \"{INK 2}  x{A} \"", "F5 22 10 02 20 20 78 90 20 22"},
    {"PRINT \"{CODE} x\"", "F5 22 AF 20 78 22"},
    // Outside a string the blanks behind are dropped, except after
    // {CODE} and {CAT}.
    {"PRINT {INK 2} x", "F5 10 02 78"},
    {"PRINT {A} ;{7F} ;{+3} ;{(C)} ;1",
     "F5 90 3B 7F 3B 8C 3B 7F 3B 31 0E 00 00 01 00 00"},
    {"PRINT {CODE} x", "F5 AF 20 78"},
    {"PRINT {CAT} x", "F5 CF 20 78"},
    // REM text keeps its blanks.
    {"REM {A} b{INK 1} c", "EA 90 20 62 10 01 20 63"},
    // What is no escape is copied as it stands.
    {"PRINT \"{+9}{A\"", "F5 22 7B 2B 39 7D 7B 41 22"},
    {"PRINT {Z}", "F5 7B 5A 7D"},
};

TEST(BraceEscapeEndToEnd, BodyBytes) {
  for (const EscapeCase& c : kEscapeCases) {
    SCOPED_TRACE(c.statement);
    RunOutcome r = RunTambrix(std::string("10 ") + c.statement + "\n",
                              {"-q", "-n", "-w", "prog.bas"});
    EXPECT_EQ(0, r.exitStatus);
    EXPECT_EQ("", r.err);
    std::vector<std::string> bodies = TapBodies(r.Tap());
    ASSERT_EQ(1u, bodies.size());
    EXPECT_EQ(std::string(c.body) + " 0D", ToHex(bodies[0]));
  }
}

struct WarningCase {
  const char* statement;  // after "10 "
  const char* out;        // stdout with -q
};

constexpr WarningCase kWarningCases[] = {
    {"PRINT \"{+9}\"", "WARNING - Unexpandable sequence \"{+9}\" in line 10\n"},
    {"PRINT \"{-0}\"", "WARNING - Unexpandable sequence \"{-0}\" in line 10\n"},
    {"PRINT \"{+}\"", "WARNING - Unexpandable sequence \"{+}\" in line 10\n"},
    {"PRINT \"{INK 2 }\"",
     "WARNING - Unexpandable sequence \"{INK 2 }\" in line 10\n"},
    {"PRINT \"{AT 1 ,2}\"",
     "WARNING - Unexpandable sequence \"{AT 1 ,2}\" in line 10\n"},
    {"PRINT \"{TAB 5}\"", "WARNING - Unexpandable sequence \"{TAB 5}\" in line 10\n"},
    {"PRINT \"{INKY}\"", "WARNING - Unexpandable sequence \"{INKY}\" in line 10\n"},
    {"PRINT {+9}", "WARNING - Unexpandable sequence \"{+9}\" in line 10\n"},
    {"REM {x}{y}",
     "WARNING - Unexpandable sequence \"{x}\" in line 10\n"
     "WARNING - Unexpandable sequence \"{y}\" in line 10\n"},
    // The text runs to the first closing brace, wherever it is.
    {"PRINT \"{ab\";\"}\"",
     "WARNING - Unexpandable sequence \"{ab\";\"}\" in line 10\n"},
    {"PRINT \"{{A}\"", "WARNING - Unexpandable sequence \"{{A}\" in line 10\n"},
    {"PRINT \"{A\"", ""},  // no closing brace at all
};

TEST(BraceEscapeEndToEnd, UnexpandableWarnings) {
  for (const WarningCase& c : kWarningCases) {
    SCOPED_TRACE(c.statement);
    std::string listing = std::string("10 ") + c.statement + "\n";
    RunOutcome r = RunTambrix(listing, {"-q", "-n", "prog.bas"});
    EXPECT_EQ(0, r.exitStatus);
    EXPECT_EQ(c.out, r.out);
    EXPECT_EQ("", r.err);
    RunOutcome quiet = RunTambrix(listing, {"-q", "-n", "-w", "prog.bas"});
    EXPECT_EQ("", quiet.out);
    EXPECT_EQ(r.Tap(), quiet.Tap());
  }
}

}  // namespace
