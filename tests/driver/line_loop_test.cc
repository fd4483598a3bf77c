// The statement scan and the per-line checks, run through the real binary
// with the syntax check off: listing -> status, messages and line bodies.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run_binary.h"

namespace {

std::string Repeat(const std::string& text, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += text;
  return all;
}

const std::string PH = "0E 00 00 00 00 00";  // a DEF FN parameter placeholder
const std::string ONE = "31 0E 00 00 01 00 00";
const std::string TWO = "32 0E 00 00 02 00 00";

struct LoopCase {
  std::string listing;
  int exitStatus;
  std::string err;
  std::vector<std::string> bodies;  // hex, final 0D included
  std::string out = "";             // warnings (the run is quiet)
};

const LoopCase kLoopCases[] = {
    // Statements and strings.
    {"10 PRINT \"a\":PRINT \"b\"\n", 0, "", {"F5 22 61 22 3A F5 22 62 22 0D"}},
    {"10 :PRINT 1\n", 0, "", {"3A F5 " + ONE + " 0D"}},
    {"10 PRINT \"a\" ;1\n", 0, "", {"F5 22 61 22 3B " + ONE + " 0D"}},
    {"10 LET xTO1=2\n", 0, "", {"F1 78 54 4F 31 3D " + TWO + " 0D"}},
    {"10 RND\n", 0, "", {"A5 0D"}},
    {"10 \"x\"\n", 1,
     "ERROR in line 10, statement 1 - Expected keyword but got quote\n", {}},
    {"10 x=1\n", 1, "ERROR in line 10, statement 1 - Expected keyword but got \"x\"\n",
     {}},
    {"10 PRINT 1:\"x\"\n", 1,
     "ERROR in line 10, statement 2 - Expected keyword but got quote\n", {}},
    // A tab at a statement start is named by its escape.
    {"10\tPRINT\n", 1,
     "ERROR in line 10, statement 1 - Expected keyword but got \"{06}\"\n", {}},
    {"10 PRINT 1:\tPRINT 2\n", 1,
     "ERROR in line 10, statement 2 - Expected keyword but got \"{06}\"\n", {}},
    {"10 PRINT 1 REM x\n", 1,
     "ERROR in line 10, statement 1 - Unexpected keyword \"REM\"\n", {}},
    // REM takes the rest of the line as it stands.
    {"10 PRINT 1: REM x  \"(:\n", 0, "",
     {"F5 " + ONE + " 3A EA 78 20 20 22 28 3A 0D"}},
    {"10 REM (a:\"b\n", 0, "", {"EA 28 61 3A 22 62 0D"}},
    // Brackets.
    {"10 PRINT \"(\"\n", 0, "", {"F5 22 28 22 0D"}},
    {"10 PRINT (1\n", 1,
     "ERROR in line 10, statement 1 - Too few closing brackets\n", {}},
    {"10 PRINT (1:PRINT 2\n", 1,
     "ERROR in line 10, statement 1 - Too few closing brackets\n", {}},
    {"10 IF 1 THEN PRINT (1\n", 1,
     "ERROR in line 10, statement 2 - Too few closing brackets\n", {}},
    {"10 PRINT 1)\n", 1,
     "ERROR in line 10, statement 1 - Too many closing brackets\n", {}},
    // At most 127 statements; leading colons are no statements.
    {"10 STOP" + Repeat(":STOP", 126) + "\n", 0, "",
     {"E2" + Repeat(" 3A E2", 126) + " 0D"}},
    {"10 ::STOP" + Repeat(":STOP", 126) + "\n", 0, "",
     {"3A 3A E2" + Repeat(" 3A E2", 126) + " 0D"}},
    {"10 STOP" + Repeat(":STOP", 126) + ":\n", 1,
     "ERROR - Line 10 has too many statements\n", {}},
    {"10 " + Repeat("STOP:", 126) + "PRINT (1:\n", 1,
     "ERROR in line 10, statement 127 - Too few closing brackets\n"
     "ERROR - Line 10 has too many statements\n",
     {}},
    // DEF FN parameter placeholders go right behind each parameter's name.
    {"10 DEF FN f(a,b)=a*b\n", 0, "",
     {"CE 66 28 61 " + PH + " 2C 62 " + PH + " 29 3D 61 2A 62 0D"}},
    {"10 DEF FN f()=1\n", 0, "", {"CE 66 28 " + PH + " 29 3D " + ONE + " 0D"}},
    {"10 DEF FN f(x )=x*2\n", 0, "",
     {"CE 66 28 78 " + PH + " 20 29 3D 78 2A " + TWO + " 0D"}},
    {"10 DEF FN f(a ,b )=a\n", 0, "",
     {"CE 66 28 61 " + PH + " 20 2C 62 " + PH + " 20 29 3D 61 0D"}},
    {"10 DEF FN f(a(1),b)=1\n", 0, "",
     {"CE 66 28 61 28 " + ONE + " " + PH + " 29 2C 62 29 3D " + ONE + " 0D"}},
    {"10 DEF FN f(x)=x:PRINT f(1,2)\n", 0, "",
     {"CE 66 28 78 " + PH + " 29 3D 78 3A F5 66 28 " + ONE + " 2C " + TWO +
      " 29 0D"}},
    // A 0x20 that ends a number's form or an escape is no blank.
    {"10 DEF FN f(x,2147483680)=x\n", 0, "",
     {"CE 66 28 78 " + PH + " 2C 32 31 34 37 34 38 33 36 38 30 0E A0 00 00 00 20 " +
      PH + " 29 3D 78 0D"}},
    {"10 DEF FN g(x{INK 32})=x\n", 0, "",
     {"CE 67 28 78 10 20 " + PH + " 29 3D 78 0D"}},
    // Colour and position codes may stand before a statement's keyword.
    {"10 {INK 2}PRINT \"x\"\n", 0, "", {"10 02 F5 22 78 22 0D"}},
    {"10 {ink 2} {PAPER 3} PRINT 1\n", 0, "", {"10 02 11 03 F5 " + ONE + " 0D"}},
    {"10 PRINT 1:{AT 1,2}PRINT 2\n", 0, "",
     {"F5 " + ONE + " 3A 16 01 02 F5 " + TWO + " 0D"}},
    {"10 {A}PRINT\n", 1, "ERROR in line 10, statement 1 - Expected keyword but got \"{\"\n",
     {}},
    {"10 {INKY}PRINT\n", 1,
     "ERROR in line 10, statement 1 - Expected keyword but got \"{\"\n", {}},
    {"10 {INK 2 }PRINT\n", 1,
     "ERROR in line 10, statement 1 - Expected keyword but got \"{\"\n", {}},
    // OUT is the open mode of OPEN #, and a statement everywhere else.
    {"10 OPEN #4,\"b\" OUT\n", 0, "",
     {"D3 34 0E 00 00 04 00 00 2C 22 62 22 DF 0D"}},
    {"10 OPEN #4:PRINT OUT\n", 1,
     "ERROR in line 10, statement 2 - Unexpected keyword \"OUT\"\n", {}},
    {"10 PRINT OUT\n", 1,
     "ERROR in line 10, statement 1 - Unexpected keyword \"OUT\"\n", {}},
    // Records of any size: 501 numbers make a body of 4003 bytes.
    {"10 PRINT " + Repeat("1,", 500) + "1\n", 0, "",
     {"F5 " + Repeat(ONE + " 2C ", 500) + ONE + " 0D"}},
    // Line numbers and lengths.
    {"9999 STOP\n", 0, "", {"E2 0D"}},
    {"10 STOP\n10000 STOP\n", 1,
     "ERROR - Line number 10000 is larger than the maximum allowed\n", {"E2 0D"}},
    {"99999999999 STOP\n", 1,
     "ERROR - Line number 2147483647 is larger than the maximum allowed\n", {}},
    {"10 REM " + std::string(1015, 'x') + "\n", 0, "",
     {"EA " + ToHex(std::string(1015, 'x')) + " 0D"}},
    {"5 STOP\n10 REM " + std::string(1016, 'x') + "\n", 1,
     "ERROR - Line 2 too long\n", {"E2 0D"}},
    {"10 REM " + std::string(1016, 'x'), 0, "",
     {"EA " + ToHex(std::string(1016, 'x')) + " 0D"}},
    {"10 REM " + std::string(1017, 'x'), 1, "ERROR - Line 1 too long\n", {}},
    // Pre-processing's verdicts stop the loop or skip the line.
    {"10 STOP\n10 STOP\n", 0, "", {"E2 0D", "E2 0D"},
     "WARNING - Duplicate use of line number 10\n"},
    {"\n10 STOP\n  \n20 STOP\n", 0, "", {"E2 0D", "E2 0D"},
     "WARNING - Skipping empty ASCII line 1\nWARNING - Skipping empty ASCII line 3\n"},
    {"20 STOP\n10 STOP\n", 1,
     "ERROR - Line number 10 is smaller than previous line number 20\n", {"E2 0D"}},
    {"10 STOP\nPRINT\n", 1, "ERROR - Missing line number in ASCII line 2\n",
     {"E2 0D"}},
    {"10 STOP\n20 PRINT \"\xE9\"\n", 1,
     "ERROR - BASIC line 20 contains a bad character (code E9h)\n", {"E2 0D"}},
    {"10 PRINT \"abc", 1, "ERROR - BASIC line 10 misses terminating quote\n", {}},
    {"10 STOP\n20\n", 1, "ERROR - Line 20 contains no statements!\n", {"E2 0D"}},
    {"10 STOP\n20 PRINT 2E38\n", 1, "ERROR - Number too big in line 20\n",
     {"E2 0D"}},
};

TEST(EndToEndLineLoop, Table) {
  for (const LoopCase& c : kLoopCases) {
    SCOPED_TRACE(c.listing.substr(0, 60));
    RunOutcome r = RunTambrix(c.listing, {"-q", "-n", "prog.bas"});
    EXPECT_EQ(c.exitStatus, r.exitStatus);
    EXPECT_EQ(c.err, r.err);
    EXPECT_EQ(c.out, r.out);
    std::vector<std::string> bodies;
    for (const std::string& body : TapBodies(r.Tap())) bodies.push_back(ToHex(body));
    EXPECT_EQ(c.bodies, bodies);
  }
}

// With -w the warnings go, and nothing else changes.
TEST(EndToEndLineLoop, NoWarnings) {
  RunOutcome r = RunTambrix("\n10 STOP\n10 STOP\n10 PRINT \"{+9}\"\n",
                            {"-q", "-n", "-w", "prog.bas"});
  EXPECT_EQ(0, r.exitStatus);
  EXPECT_EQ("", r.out);
  EXPECT_EQ(3u, TapBodies(r.Tap()).size());
}

}  // namespace
