// The statement operands, end to end: each row is a listing, the whole of
// stderr it must give ("" when it converts), and where it matters the notes
// that end stdout.
#include <gtest/gtest.h>

#include <fstream>
#include <span>
#include <sstream>
#include <string>

#include "checker/check_cases.h"
#include "support/run_binary.h"

namespace {

#define E10 "ERROR in line 10, statement 1 - "

constexpr ListingCase kLetCases[] = {
    {"10 LET a$=\"x\"\n20 LET a(2)=1\n30 LET a$(2 TO 3)=\"ab\"", "", nullptr},
    {"10 LET a$=1", E10 "Bad assignment expression type\n", nullptr},
    {"10 LET a=a$", E10 "Bad assignment expression type\n", nullptr},
    // An empty value counts as numeric.
    {"10 LET a$=:", E10 "Bad assignment expression type\n", nullptr},
};

TEST(CheckAssignedExpression, Table) { ExpectListingCases(kLetCases); }

constexpr ListingCase kControlVariableCases[] = {
    {"10 FOR i=1 TO 2: NEXT i", "", nullptr},
    {"10 FOR ab=1 TO 2", E10 "Wrong variable type\n", nullptr},
    {"10 FOR a$=1 TO 2", E10 "Wrong variable type\n", nullptr},
    {"10 PRINT 1: NEXT a$",
     "ERROR in line 10, statement 2 - Wrong variable type\n", nullptr},
    {"10 NEXT a(1)", E10 "Slicing/Indexing not allowed\n", nullptr},
    {"10 NEXT 1", E10 "Expected variable, but got \"1\"\n", nullptr},
};

TEST(CheckControlVariable, Table) { ExpectListingCases(kControlVariableCases); }

constexpr ListingCase kPrintItemCases[] = {
    // Streams 0 to 15 exist on every Spectrum: no interface note.
    {"10 PRINT\n20 PRINT ;;\n30 PRINT AT 1,2;\"x\"\n40 PRINT #3;\"x\"\n"
     "50 PRINT INK 2;PAPER 3;\"x\"\n60 PRINT TAB 4;a'b\n70 LPRINT \"x\",1\n"
     "80 INPUT #1;a",
     "", ""},
    {"10 PRINT \"a\" \"b\"", "", nullptr},  // one literal with a quote inside
    {"10 INPUT \"Name? \";n$;AT 0,0;a, LINE b$",
     "", nullptr},
    {"10 INPUT LINE n$(a)\n20 INPUT LINE n$(2 TO 3)", "", nullptr},
    // A bracket in INPUT is a prompt: a whole print list.
    {"10 INPUT (\"Player \";p;\" name? \");n$\n20 INPUT AT 1,2;(TAB 3;y);z", "", nullptr},
    {"10 INPUT (\"a\" LINE b$);c", E10 "Expected end of statement, but got \"LINE\"\n", nullptr},
    // Inside the prompt a further bracket is an expression, the separators
    // are PRINT's, and the statement may not end before the ')'.
    {"10 INPUT ((1+2);\"x\"'\"y\",AT 1,2;\"z\");a", "", nullptr},
    {"10 INPUT (\"x\";a$+1);b", E10 "Type conflict in expression\n", nullptr},
    {"10 INPUT (\"a\"{3A})", E10 "Expected \")\", but got \":\"\n", nullptr},
    {"10 PRINT AT 1;2", E10 "Expected \",\", but got \";\"\n", nullptr},
    {"10 PRINT AT 1", E10 "Unexpected end of statement\n", nullptr},
    {"10 PRINT TAB \"x\"", E10 "Expected numeric expression\n", nullptr},
    {"10 INPUT LINE a",
     E10 "INPUT LINE requires an alphanumeric variable\n", nullptr},
    {"10 INPUT LINE 1", E10 "Expected variable, but got \"1\"\n", nullptr},
    // Codes that begin no item end the list instead of stalling it.
    {"10 PRINT LINE a$", E10 "Expected end of statement, but got \"LINE\"\n",
     nullptr},
    {"10 PRINT !", E10 "Expected end of statement, but got \"!\"\n", nullptr},
    {"10 PRINT TO", E10 "Expected end of statement, but got \"TO\"\n", nullptr},
    {"10 PRINT 1;a?", E10 "Expected end of statement, but got \"?\"\n",
     nullptr},
};

TEST(CheckPrintItems, Table) { ExpectListingCases(kPrintItemCases); }

constexpr ListingCase kPlotCases[] = {
    {"10 PLOT 10,20\n20 PLOT INK 2;10,20\n30 DRAW OVER 1;5,5,PI\n"
     "40 CIRCLE INK 1;PAPER 2;128,88,40",
     "", nullptr},
    {"10 PLOT INK 2,10,20", E10 "Expected \";\", but got \",\"\n", nullptr},
    {"10 PLOT INK 2", E10 "Unexpected end of statement\n", nullptr},
    {"10 PLOT :", E10 "Unexpected end of statement\n", nullptr},
};

TEST(CheckPlotOperands, Table) { ExpectListingCases(kPlotCases); }

constexpr ListingCase kPlayCases[] = {
    {"10 PLAY \"a\",\"b\",\"c\",\"d\",\"e\",\"f\",\"g\",\"h\",\"i\",\"j\"\n"
     "20 PLAY a$+\"c\",b$(2 TO )",
     "", nullptr},
    {"10 PLAY \"a\",1", E10 "\"PLAY\" requires string parameters\n", nullptr},
    {"10 PLAY \"a\";\"b\"", E10 "Expected \",\", but got \";\"\n", nullptr},
};

TEST(CheckStringParameters, Table) { ExpectListingCases(kPlayCases); }

constexpr ListingCase kReadCases[] = {
    {"10 READ a,b$,c(1)\n20 READ a$(1 TO 2),b$( TO 3)", "", nullptr},
    {"10 READ 1", E10 "Expected variable, but got \"1\"\n", nullptr},
    {"10 READ a;b", E10 "Expected \",\", but got \";\"\n", nullptr},
    {"10 READ a(1 TO 2)", E10 "Only character strings can be sliced\n",
     nullptr},
};

TEST(CheckReadList, Table) { ExpectListingCases(kReadCases); }

constexpr ListingCase kFunctionDefinitionCases[] = {
    {"10 DEF FN a(x,y)=x+y\n20 DEF FN s$(a$)=a$\n30 DEF FN p=1\n"
     "40 DEF FN n(x)=\"a\"\n50 DEF FN f(x )=x*2",
     "", nullptr},
    // The Spectrum's own form of a function without parameters.
    {"10 DEF FN a()=1: PRINT FN a()", "", nullptr},
    {"10 DEF FN ab(x)=x",
     E10 "Wrong variable type; must be single character\n", nullptr},
    {"10 DEF FN a(x,yz)=x",
     E10 "Wrong variable type; must be single character\n", nullptr},
    {"10 DEF FN 1(x)=x", E10 "Expected variable, but got \"1\"\n", nullptr},
    // Only ',' and ')' get a placeholder behind the parameter.
    {"10 DEF FN a(x;y)=x", E10 "Expected number marker, but got \";\"\n",
     nullptr},
    {"10 DEF FN a(x)", E10 "Unexpected end of statement\n", nullptr},
    {"10 DEF FN a(x)+1", E10 "Expected \"=\", but got \"+\"\n", nullptr},
};

TEST(CheckFunctionDefinition, Table) { ExpectListingCases(kFunctionDefinitionCases); }

std::string ReadExample(const char* name) {
  std::ifstream in(std::string(TAMBRIX_SOURCE_DIR) + "/examples/" + name,
                   std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The example programs use every statement and must convert silently.
TEST(Examples, ConvertWithoutMessages) {
  struct {
    const char* name;
    const char* notes;
  } const examples[] = {
      {"tour.bas", ""},
      {"interfaces.bas",
       "Note: this program can only be used in 128K mode\n"
       "Note: this program requires Interface 1\n"},
      // Idioms of real programs, each line valid Spectrum BASIC.
      {"../tests/cases/idioms.bas", ""},
      {"../tests/cases/interface1.bas", "Note: this program requires Interface 1\n"},
      {"../tests/cases/machine128.bas", "Note: this program can only be used in 128K mode\n"},
  };
  for (const auto& e : examples) {
    SCOPED_TRACE(e.name);
    std::string listing = ReadExample(e.name);
    ASSERT_FALSE(listing.empty());
    RunOutcome quiet = RunTambrix(listing, {"-q", "prog.bas"});
    EXPECT_EQ("", quiet.err);
    EXPECT_EQ("", quiet.out);
    EXPECT_EQ(0, quiet.exitStatus);
    size_t lines = 0;
    for (char ch : listing) lines += ch == '\n';
    EXPECT_EQ(lines, TapBodies(quiet.Tap()).size());
    RunOutcome loud = RunTambrix(listing, {"prog.bas"});
    size_t at = loud.out.find("Note: ");
    EXPECT_EQ(e.notes, at == std::string::npos ? "" : loud.out.substr(at));
  }
}

}  // namespace
