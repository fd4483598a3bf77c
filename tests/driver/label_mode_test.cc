// Listings without line numbers (--labels), through the real binary: the
// line records written, the messages and the exit status.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/run_binary.h"

namespace {

// Every program line of a TAP as "NUMBER: body in hex", final 0D included.
std::vector<std::string> Lines(const std::string& tap) {
  std::vector<std::string> lines;
  // A header block takes 21 bytes, and the data block's length word and flag three more, so 25
  // bytes with the checksum is the smallest tape that holds both. Anything shorter, an empty
  // string included, gives no lines, and size() - 1 below can't wrap round.
  if (tap.size() < 25) return lines;
  // The cast through uint8_t keeps bytes from 80h up positive where char is signed; sign-extended,
  // they would spoil the numbers and lengths put together below.
  auto byte = [&](size_t i) { return static_cast<unsigned>(static_cast<uint8_t>(tap[i])); };
  size_t end = tap.size() - 1;  // the data block's checksum
  // Program data starts at offset 24. The condition asks for a whole four-byte line header before
  // the checksum, so the checksum is never taken for the start of a line.
  for (size_t i = 24; i + 4 <= end;) {
    // The line number is stored high byte first, but the length after it low byte first. 00 0A 02
    // 00 FB 0D reads as number 10 and size 2, giving "10: FB 0D".
    unsigned number = byte(i) << 8 | byte(i + 1);
    size_t size = byte(i + 2) | byte(i + 3) << 8;
    lines.push_back(std::to_string(number) + ": " + ToHex(tap.substr(i + 4, size)));
    // The size counts the body with its final 0D but not the four header bytes; the six-byte
    // record of a lone CLS moves i from 24 to 30.
    i += 4 + size;
  }
  return lines;
}

// Numbers as typed: their digits, then the hidden five-byte form.
const std::string N1 = "31 0E 00 00 01 00 00";
const std::string N2 = "32 0E 00 00 02 00 00";
// The value sits in the third and fourth of the five bytes, low byte first: 0A 00 is 10, and the
// 500 written out in the table is F4 01. A label reference must give the same bytes as the typed
// number, so this constant stands for both @menu and a literal 10.
const std::string N10 = "31 30 0E 00 00 0A 00 00";
const std::string N20 = "32 30 0E 00 00 14 00 00";
const std::string N30 = "33 30 0E 00 00 1E 00 00";

// Rows fill the fields by position. A passing row can stop after lines, but one that expects only
// a warning has to spell out the empty err and the 0 before it reaches out.
struct LabelCase {
  const char* what;
  std::string listing;
  std::vector<std::string> args;  // before prog.bas; -q always
  // Checked for failing rows too. A fault met while converting leaves the lines before it on the
  // tape, whereas one found by the first pass, such as a label defined twice, leaves none, even if
  // good lines come before it.
  std::vector<std::string> lines;
  std::string err = "";
  int exitStatus = 0;
  std::string out = "";  // warnings
};

// This and the number constants have to stay above the table: objects in one source file are
// initialised in order of definition, and the rows copy these strings while the table is being
// built.
const std::vector<std::string> L = {"--labels"};

// A definition standing alone takes no number and names the next program line, so after CLS at 10
// "@again: PRINT 1" is 20 and GO TO @again carries 20. With --labels=100,5 the lines are 100, 105
// and 110, and @x becomes 105 (69h). A given number restarts the count: 500 is followed by 510.
// Messages carry both counts, since comments, empty lines and continuations use up text lines but
// no line numbers.
const LabelCase kLabelCases[] = {
    {"numbered from 10 by 10", "CLS\nSTOP\n", L, {"10: FB 0D", "20: E2 0D"}},
    {"definition alone and on the line", "@top:\nCLS\n@again: PRINT 1\nGO TO @again\n",
     L, {"10: FB 0D", "20: F5 " + N1 + " 0D", "30: EC " + N20 + " 0D"}},
    {"used before its definition", "GO SUB @sub\nSTOP\n@sub: RETURN\n", L,
     {"10: ED " + N30 + " 0D", "20: E2 0D", "30: FE 0D"}},
    {"arithmetic on a label", "@menu: CLS\nGO TO @menu+10*k\n", L,
     {"10: FB 0D", "20: EC " + N10 + " 2B " + N10 + " 2A 6B 0D"}},
    {"every kind of target",
     "@a: RESTORE @a: RUN @a\nLIST @a: LLIST @a\nSAVE \"x\" LINE @a\n", L,
     {"10: E5 " + N10 + " 3A F7 " + N10 + " 0D", "20: F0 " + N10 + " 3A E1 " + N10 + " 0D",
      "30: F8 22 78 22 CA " + N10 + " 0D"}},
    {"digits right behind a keyword, as typed", "@a: GO TO@a\n", L,
     {"10: EC " + N10 + " 0D"}},
    {"a given number is kept and the numbering goes on from it",
     "CLS\n@far: 500 STOP\nGO TO @far\n", L,
     {"10: FB 0D", "500: E2 0D", "510: EC 35 30 30 0E 00 00 F4 01 00 0D"}},
    {"start and step", "CLS\n@x: STOP\nGO TO @x\n", {"--labels=100,5"},
     {"100: FB 0D", "105: E2 0D", "110: EC 31 30 35 0E 00 00 69 00 00 0D"}},
    {"start alone", "CLS\nSTOP\n", {"--labels=0"}, {"0: FB 0D", "10: E2 0D"}},
    {"two labels for one line", "@a:\n@b: STOP\nGO TO @a: GO TO @b\n", L,
     {"10: E2 0D", "20: EC " + N10 + " 3A EC " + N10 + " 0D"}},
    {"names: letters, digits and underscores; case matters",
     "@_x1: CLS\n@X1: STOP\nGO TO @_x1: GO TO @X1\n", L,
     {"10: FB 0D", "20: E2 0D", "30: EC " + N10 + " 3A EC " + N20 + " 0D"}},
    // '@' in strings and REM text is a character.
    {"strings and REM text", "PRINT \"@x\"\nREM @y: GO TO @z\nIF 1 THEN REM @w\n", L,
     {"10: F5 22 40 78 22 0D", "20: EA 40 79 3A 20 47 4F 20 54 4F 20 40 7A 0D",
      "30: FA " + N1 + " 20 CB EA 40 77 0D"}},
    {"a string holding a doubled quote", "@a: PRINT \"\"\"@\";@a\n", L,
     {"10: F5 22 22 22 40 22 3B " + N10 + " 0D"}},
    {"REM in any case with -c", "rem @x\n", {"--labels", "-c"}, {"10: EA 40 78 0D"}},
    {"REM behind a colour code", "{INK 2}REM @x\n", L, {"10: 10 02 EA 40 78 0D"}},
    // A trailing backslash joins the next text line, in strings too.
    {"continued outside a string", "DATA 1,\\\n2\n", L,
     {"10: E4 " + N1 + " 2C " + N2 + " 0D"}},
    {"continued inside a string", "PRINT \"ab\\\ncd\"\n", L,
     {"10: F5 22 61 62 63 64 22 0D"}},
    {"continued twice, CR LF and CR line ends", "PRINT 1;\\\r\n\\\r2\r\n", L,
     {"10: F5 " + N1 + " 3B " + N2 + " 0D"}},
    {"a label name split over two text lines", "@loop: CLS\nGO TO @lo\\\nop\n", L,
     {"10: FB 0D", "20: EC " + N10 + " 0D"}},
    {"continued at the end of the source", "STOP\\", L, {"10: E2 0D"}},
    {"a joined line may be longer than a text line",
     "REM " + std::string(1000, 'x') + "\\\n" + std::string(1000, 'y') + "\n", L,
     {"10: EA " + ToHex(std::string(1000, 'x') + std::string(1000, 'y')) + " 0D"}},
    {"a definition continued onto its line", "@a: \\\nSTOP\nGO TO @a\n", L,
     {"10: E2 0D", "20: EC " + N10 + " 0D"}},
    // Comments, empty lines and indentation take no number and warn of nothing.
    {"comments and empty lines", "# start\n\n   \n  # indented \\\n@a:\n\n# x\nSTOP\nGO TO @a\n",
     L, {"10: E2 0D", "20: EC " + N10 + " 0D"}},
    {"indented by blanks and tabs", "  CLS\n\t\tSTOP\n", L, {"10: FB 0D", "20: E2 0D"}},
    {"a repeated number warns as usual", "CLS\n10 STOP\n", L, {"10: FB 0D", "10: E2 0D"},
     "", 0, "WARNING - Duplicate use of line number 10 (text line 2)\n"},
    // Auto-start from a label, whichever comes first on the command line.
    {"-a@label after --labels", "CLS\n@go: STOP\n", {"--labels", "-a@go"},
     {"10: FB 0D", "20: E2 0D"}},
    {"-a@label before --labels", "CLS\n@go: STOP\n", {"-a@go", "--labels"},
     {"10: FB 0D", "20: E2 0D"}},
    {"--autostart=@label", "CLS\n@go: STOP\n", {"--autostart=@go", "--labels"},
     {"10: FB 0D", "20: E2 0D"}},

    // Errors name the label and the text line.
    {"undefined label", "CLS\n\nPRINT 1: GO TO @nowhere\n", L, {"10: FB 0D"},
     "ERROR in line 20 (text line 3), statement 2 - Label \"@nowhere\" is not defined\n", 1},
    {"a label defined twice", "@a: CLS\n# x\n@a:\nSTOP\n", L, {},
     "ERROR - Label \"@a\" in text line 3 is already defined in text line 1\n", 1},
    {"'@' without a name", "CLS\nIF 1 THEN PRINT @ 1\n", L, {"10: FB 0D"},
     "ERROR in line 20 (text line 2), statement 2 - \"@\" is not followed by a label "
     "name\n",
     1},
    {"'@' before a digit", "GO TO @1\n", L, {},
     "ERROR in line 10 (text line 1), statement 1 - \"@\" is not followed by a label "
     "name\n",
     1},
    {"a definition with no program line after it", "STOP\n@end:\n# x\n", L, {},
     "ERROR - Label \"@end\" in text line 2 has no program line after it\n", 1},
    {"an auto-start label that does not exist", "STOP\n", {"--labels", "-a@start"}, {},
     "ERROR - Auto-start label \"@start\" is not defined\n", 1},
    {"a generated number above 9999", "9980 CLS\nSTOP\n\nSTOP\n", L, {},
     "ERROR - Line number 10000 (text line 4) is larger than the maximum allowed\n", 1},
    {"a given number above 9999", "CLS\n12000 STOP\n", L, {},
     "ERROR - Line number 12000 (text line 2) is larger than the maximum allowed\n", 1},
    {"numbers that do not rise", "100 CLS\n@a: 50 STOP\n", L, {},
     "ERROR - Line number 50 (text line 2) is smaller than previous line number 100\n", 1},
    {"a generated number below a given one", "CLS\n5 STOP\n", L, {},
     "ERROR - Line number 5 (text line 2) is smaller than previous line number 10\n", 1},
    // The usual messages name the text line the program line begins in.
    {"a tokeniser error", "CLS\n# x\nPRINT (1\n", L, {"10: FB 0D"},
     "ERROR in line 20 (text line 3), statement 1 - Too few closing brackets\n", 1},
    {"a checker error", "CLS\nPRINT 1:\\\nLET a$=1\n", L, {"10: FB 0D"},
     "ERROR in line 20 (text line 2), statement 2 - Bad assignment expression type\n", 1},
    {"a bad character", "CLS\nPRINT \"\xE9\"\n", L, {"10: FB 0D"},
     "ERROR - BASIC line 20 (text line 2) contains a bad character (code E9h)\n", 1},
    {"a number too big", "CLS\nPRINT 2E38\n", L, {"10: FB 0D"},
     "ERROR - Number too big in line 20 (text line 2)\n", 1},
    {"a missing quote", "PRINT \"a\\\nb\n", L, {},
     "ERROR - BASIC line 10 (text line 1) misses terminating quote\n", 1},
    {"a line that is only a number", "CLS\n20\n", L, {"10: FB 0D"},
     "ERROR - Line 20 (text line 2) contains no statements!\n", 1},
    {"a text line too long", "CLS\nREM " + std::string(1020, 'x') + "\n", L, {},
     "ERROR - Text line 2 too long\n", 1},

    // Without --labels nothing changes.
    {"'@' without --labels", "10 PRINT \"@a\": REM @b\n20 PRINT @c\n", {},
     {"10: F5 22 40 61 22 3A EA 40 62 0D"},
     "ERROR in line 20, statement 1 - Expected end of statement, but got \"@\"\n", 1},
    {"a trailing backslash without --labels", "10 PRINT \"a\\\\\"\n20 REM x\\\n", {},
     {"10: F5 22 61 5C 5C 22 0D", "20: EA 78 5C 0D"}},
    {"'#' without --labels", "# x\n10 STOP\n", {}, {},
     "ERROR - Missing line number in ASCII line 1\n", 1},
    {"-a@label without --labels", "10 STOP\n", {"-a@go"}, {},
     "Invalid auto-start line number \"@go\"\n", 1},
    {"-a@label after -- --labels", "10 STOP\n", {"-a@go", "--", "--labels"}, {},
     "Invalid auto-start line number \"@go\"\n", 1},
};

TEST(LabelMode, Table) {
  for (const LabelCase& c : kLabelCases) {
    // The checks below are EXPECTs, so one failing row doesn't stop the rest; the trace tells
    // which row a failure belongs to.
    SCOPED_TRACE(c.what);
    std::vector<std::string> args = {"-q"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.push_back("prog.bas");
    RunOutcome r = RunTambrix(c.listing, args);
    EXPECT_EQ(c.exitStatus, r.exitStatus);
    EXPECT_EQ(c.err, r.err);
    EXPECT_EQ(c.out, r.out);
    // When nothing was written the tape is too short for Lines(), which then gives an empty
    // vector, matching the rows that expect {}.
    EXPECT_EQ(c.lines, Lines(r.Tap()));
  }
}

// The header's auto-start word (bytes 16 and 17 of the file).
unsigned Autostart(const std::string& tap) {
  // No case below expects 0, so a missing or cut-off tape fails the comparison instead of passing
  // by chance.
  if (tap.size() < 18) return 0;
  // Low byte first: 14 00 is 20. The casts matter for 32768, stored as 00 80, whose 80h would turn
  // negative as a signed char.
  return static_cast<uint8_t>(tap[16]) | static_cast<uint8_t>(tap[17]) << 8;
}

// The value 32768 in the last case is how a tape header says that the program doesn't start by
// itself. With --labels=100,50 the label falls on the second line, so @go is 150.
TEST(LabelMode, AutostartFromALabel) {
  struct {
    std::vector<std::string> args;
    unsigned autostart;
  } cases[] = {
      {{"--labels", "-a@go"}, 20},
      {{"-a@go", "--labels=100,50"}, 150},
      {{"--autostart=@go", "--labels"}, 20},
      {{"--labels", "-a@go", "-a7"}, 7},        // the last one given counts
      {{"--labels", "-a7", "--autostart=@go"}, 20},
      {{"--autostart=30"}, 30},                 // a number needs no label mode
      {{"--labels"}, 32768},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"-q"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.push_back("prog.bas");
    // args[2] exists even for a case with a single option, since prog.bas follows it; a case with
    // no options would read past the end.
    SCOPED_TRACE(args[1] + " " + args[2]);
    bool labels = false;
    // Matching the prefix also catches forms with values, such as --labels=100,50.
    for (const std::string& a : c.args) labels |= a.starts_with("--labels");
    RunOutcome r = RunTambrix(labels ? "CLS\n@go: STOP\n" : "10 CLS\n20 STOP\n", args);
    EXPECT_EQ(0, r.exitStatus);
    EXPECT_EQ("", r.err);
    EXPECT_EQ(c.autostart, Autostart(r.Tap()));
  }
}

TEST(LabelMode, BadOptionValues) {
  const std::vector<std::string> bad = {
      "--labels=",       "--labels=x",     "--labels=10,",  "--labels=10,0",
      "--labels=10000",  "--labels=1,10000", "--labels=-1", "--labels=10,10,10",
      "--autostart=",    "--autostart=10000", "--autostart=-1", "--autostart=@",
      "--autostart=@1a", "--autostart",     "--autostart=@go",  // @go: no label mode
  };
  for (const std::string& option : bad) {
    SCOPED_TRACE(option);
    RunOutcome r = RunTambrix("10 STOP\n", {"-q", option, "prog.bas"});
    EXPECT_EQ(1, r.exitStatus);
    EXPECT_EQ(0u, r.err.find("Invalid option \"" + option + "\"\n"));
    EXPECT_EQ(0u, r.files.count("prog.tap"));
  }
}

// An @name refused as the auto-start line says why: label mode is off, or
// the name is none that label mode (or zmakebas's) has.
TEST(LabelMode, RefusedAutostartLabelsSayWhy) {
  const struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"--autostart=@go"},
       "Invalid option \"--autostart=@go\"\na label as auto-start line needs --labels\n"},
      {{"--labels", "--autostart=@1a"},
       "Invalid option \"--autostart=@1a\"\n"
       "a label name is a letter or '_', then letters, digits and '_'\n"},
      {{"--autostart=@", "--labels"},
       "Invalid option \"--autostart=@\"\n"
       "a label name is a letter or '_', then letters, digits and '_'\n"},
      {{"--labels", "--dialect=zmakebas", "--autostart=@a:b"},
       "Invalid option \"--autostart=@a:b\"\n"
       "a label name of zmakebas's is printable characters but ':' and blank\n"},
      {{"--diagnostics=gnu", "--labels", "-a@1a"},
       "tambrix: error: Invalid auto-start line number \"@1a\"\n"
       "tambrix: note: a label name is a letter or '_', then letters, digits and '_'\n"},
      {{"--diagnostics=gnu", "-a@go"},
       "tambrix: error: Invalid auto-start line number \"@go\"\n"
       "tambrix: note: a label as auto-start line needs --labels\n"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"-q"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.push_back("prog.bas");
    SCOPED_TRACE(args[1] + " " + args.back());
    RunOutcome r = RunTambrix("STOP\n", args);
    EXPECT_EQ(1, r.exitStatus);
    // Nothing else but the usage, which the gnu form puts on stderr too.
    EXPECT_EQ(c.err, r.err.substr(0, c.err.size()));
    EXPECT_TRUE(r.err.size() == c.err.size() || r.err.compare(c.err.size(), 6, "Usage:") == 0)
        << r.err;
  }
}

// The summary counts text lines, comments and empty ones included; a line
// that fails leaves the text lines before it as the ones done.
TEST(LabelMode, Summary) {
  const std::string listing = "# x\n\nCLS\nPRINT \\\n1\nSTOP\n";
  // No -q here, because the progress and summary output is what gets checked.
  RunOutcome done = RunTambrix(listing, {"--labels", "prog.bas"});
  EXPECT_EQ(0, done.exitStatus);
  EXPECT_NE(std::string::npos, done.out.find("Converting line    4 ->   20"));
  EXPECT_NE(std::string::npos, done.out.find("Done! Listing contains 6 lines.\n"));
  RunOutcome failed = RunTambrix(listing + "GO TO @x\n", {"--labels", "prog.bas"});
  EXPECT_EQ(1, failed.exitStatus);
  EXPECT_NE(std::string::npos, failed.out.find("Listing as far as done contains 6 lines.\n"));
}

// Standard input is read once; the program text held meanwhile is bounded.
TEST(LabelMode, StandardInput) {
  // mkdtemp writes the name it picks over the X's, so the template has to be a writable array and
  // not a string literal.
  char tmpl[] = "/tmp/tbxlabels-XXXXXX";
  std::string dir = mkdtemp(tmpl);
  {
    FILE* f = std::fopen((dir + "/in.bas").c_str(), "w");
    std::fputs("GO TO @end\n@end: STOP\n", f);
    // Closing flushes the text to disk before the shell opens the file for reading.
    std::fclose(f);
  }
  std::string out, err;
  // A shell is needed for the redirection, and the single quotes keep a binary path with blanks in
  // one piece. The relative names in.bas and out.tap resolve in the temporary folder.
  int status = RunInFolder(dir, "/bin/sh",
                           {"-c", std::string("'") + TAMBRIX_BINARY +
                                      "' -q --labels - out.tap < in.bas"},
                           out, err);
  EXPECT_EQ(0, status);
  EXPECT_EQ("", err);
  std::vector<std::string> expected = {"10: EC " + N20 + " 0D", "20: E2 0D"};
  EXPECT_EQ(expected, Lines(ReadFile(dir + "/out.tap")));
  std::remove((dir + "/out.tap").c_str());
  std::remove((dir + "/in.bas").c_str());
  // rmdir removes only an empty folder, so both files have to go first.
  rmdir(dir.c_str());
}

TEST(LabelMode, HeldTextIsBounded) {
  // 700 kB of REM text in lines of 1000 characters, far past what a
  // program can hold.
  std::string listing;
  for (int i = 0; i < 700; ++i) listing += "REM " + std::string(996, 'x') + "\n";
  RunOutcome r = RunTambrix(listing, {"-q", "--labels", "prog.bas"});
  EXPECT_EQ(1, r.exitStatus);
  EXPECT_EQ("ERROR - Text line 665: the listing holds more than 664000 bytes of program "
            "text\n",
            r.err);
  EXPECT_TRUE(Lines(r.Tap()).empty());
  // One line continued for ever is held too, and bounded the same.
  std::string continued = "REM " + std::string(995, 'x') + "\\\n";
  for (int i = 1; i < 700; ++i) continued += std::string(999, 'x') + "\\\n";
  RunOutcome joined = RunTambrix(continued, {"-q", "--labels", "prog.bas"});
  EXPECT_EQ(1, joined.exitStatus);
  EXPECT_EQ("ERROR - Text line 665: the listing holds more than 664000 bytes of program "
            "text\n",
            joined.err);
  // Lines that hold only definitions are held as well, and count the same:
  // nine bytes each.
  std::string definitions;
  for (int i = 0; i < 90000; ++i) {
    char line[16];
    std::snprintf(line, sizeof line, "@l%06d:\n", i);
    definitions += line;
  }
  RunOutcome named = RunTambrix(definitions + "STOP\n", {"-q", "--labels", "prog.bas"});
  EXPECT_EQ(1, named.exitStatus);
  EXPECT_EQ("ERROR - Text line 73778: the listing holds more than 664000 bytes of program "
            "text\n",
            named.err);
  EXPECT_TRUE(Lines(named.Tap()).empty());
}

// With --diagnostics=gnu the text line and column are those of the text as
// written: through indentation, definitions, continued lines and the
// numbers that references became.
TEST(LabelMode, GnuDiagnostics) {
  struct {
    std::string listing, err;
    std::vector<std::string> more = {};
  } cases[] = {
      {"CLS\nPRINT 1;\\\n  @nope\n",
       "prog.bas:3:3: error: line 20, statement 1: Label \"@nope\" is not defined\n"
       "   @nope\n"
       "   ^\n"},
      {"CLS\n  @x: PRINT 1:\\\nLET a$=@x\n",
       "prog.bas:3:8: error: line 20, statement 2: Bad assignment expression type\n"
       " LET a$=@x\n"
       "        ^\n"},
      {"\tCLS\n# c\n\t@a: PRINT \"\xC2\xA3\" (1\n",
       "prog.bas:3:19: error: line 20, statement 1: Too few closing brackets\n"
       " \t@a: PRINT \"\xC2\xA3\" (1\n"
       " \t                ^\n"},
      // The first pass names the place of its fault.
      {"@a:\nPRINT 1\n  @a: STOP\n",
       "prog.bas:3:3: error: Label \"@a\" in text line 3 is already defined in text line 1\n"},
      {"CLS\n  5 STOP\n",
       "prog.bas:2:3: error: Line number 5 is smaller than previous line number 10\n"
       "prog.bas:2:3: note: text line 1 has no number and was given 10, the first number "
       "(--labels=START,STEP sets it)\n"},
      {"STOP\n", "prog.bas: error: Auto-start label \"@go\" is not defined\n", {"-a@go"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.listing);
    std::vector<std::string> args = {"-q", "--labels", "--diagnostics=gnu"};
    args.insert(args.end(), c.more.begin(), c.more.end());
    args.push_back("prog.bas");
    RunOutcome r = RunTambrix(c.listing, args);
    EXPECT_EQ(1, r.exitStatus);
    EXPECT_EQ(c.err, r.err);
    EXPECT_EQ("", r.out);
  }
}

// Where an everyday cause of a label-mode error shows, a note names it; where
// none does, the error stands alone.
TEST(LabelMode, HintsInTheGnuForm) {
  struct {
    const char* what;
    std::string listing;
    std::vector<std::string> more;
    std::string err;
  } cases[] = {
      {"a label of another letter case", "GO TO @Start\n@start: STOP\n", {},
       "prog.bas:1:7: error: line 10, statement 1: Label \"@Start\" is not defined\n"
       " GO TO @Start\n"
       "       ^\n"
       "prog.bas:1:7: note: label names keep their letter case: \"@start\" is defined in text "
       "line 2\n"},
      {"a label one character apart, the first defined of two", "@go: CLS\n@gp: STOP\nGO TO @g0\n",
       {},
       "prog.bas:3:7: error: line 30, statement 1: Label \"@g0\" is not defined\n"
       " GO TO @g0\n"
       "       ^\n"
       "prog.bas:3:7: note: \"@go\" is defined in text line 1\n"},
      {"another case wins over one character", "@got: CLS\n@Go: STOP\nGO TO @go\n", {},
       "prog.bas:3:7: error: line 30, statement 1: Label \"@go\" is not defined\n"
       " GO TO @go\n"
       "       ^\n"
       "prog.bas:3:7: note: label names keep their letter case: \"@Go\" is defined in text "
       "line 2\n"},
      {"no label close to it", "@start: CLS\nGO TO @end\n", {},
       "prog.bas:2:7: error: line 20, statement 1: Label \"@end\" is not defined\n"
       " GO TO @end\n"
       "       ^\n"},
      {"an auto-start label one character apart", "@start: STOP\n", {"-a@strt"},
       "prog.bas: error: Auto-start label \"@strt\" is not defined\n"
       "prog.bas: note: \"@start\" is defined in text line 1\n"},
      {"a blank behind the @", "@start: CLS\nGO TO @ start\n", {},
       "prog.bas:2:7: error: line 20, statement 1: \"@\" is not followed by a label name\n"
       " GO TO @ start\n"
       "       ^\n"
       "prog.bas:2:7: note: write the name right behind the @: \"@start\"\n"},
      {"a digit behind the @", "GO TO @10\n", {},
       "prog.bas:1:7: error: line 10, statement 1: \"@\" is not followed by a label name\n"
       " GO TO @10\n"
       "       ^\n"
       "prog.bas:1:7: note: a label name begins with a letter or '_'\n"},
      {"a number below those counted on to", "10 CLS\nPRINT 1\nPRINT 2\n25 STOP\n", {},
       "prog.bas:4:1: error: Line number 25 is smaller than previous line number 30\n"
       "prog.bas:4:1: note: text line 3 has no number and was given 30, counting on in steps "
       "of 10\n"},
      {"numbers out of order, each given", "20 CLS\n10 STOP\n", {},
       "prog.bas:2:1: error: Line number 10 is smaller than previous line number 20\n"},
      {"counted on past 9999", "9990 CLS\nPRINT 1\n", {},
       "prog.bas:2:1: error: Line number 10000 is larger than the maximum allowed\n"
       "prog.bas:2:1: note: the line has no number and counts on from line 9990 in steps of "
       "10\n"},
      {"a number past 9999, given", "10000 CLS\n", {},
       "prog.bas:1:1: error: Line number 10000 is larger than the maximum allowed\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> args = {"-q", "--labels", "--diagnostics=gnu"};
    args.insert(args.end(), c.more.begin(), c.more.end());
    args.push_back("prog.bas");
    RunOutcome r = RunTambrix(c.listing, args);
    EXPECT_EQ(1, r.exitStatus);
    EXPECT_EQ(c.err, r.err);
  }
}

// The bundled example makes the tape of the numbered listing it stands for.
TEST(LabelMode, BundledExample) {
  std::string labelled = ReadFile(std::string(TAMBRIX_SOURCE_DIR) + "/examples/labels.bas");
  // An ASSERT, because without the example's text the comparison further down would mean nothing.
  ASSERT_FALSE(labelled.empty());
  // Auto-start from @start has to match the -a10 of the numbered run, since the tapes are compared
  // header and all.
  RunOutcome r = RunTambrix(labelled, {"-q", "--labels", "-a@start", "prog.bas"});
  EXPECT_EQ(0, r.exitStatus);
  EXPECT_EQ("", r.err);
  EXPECT_EQ("", r.out);
  // This run goes without --labels, so the expected tape comes from typed numbers alone and
  // doesn't depend on label handling.
  RunOutcome numbered = RunTambrix(
      "10 BORDER 1: PAPER 7: INK 0: CLS\n"
      "20 RESTORE 100\n"
      "30 FOR i=1 TO 3\n"
      "40 READ c$: GO SUB 80\n"
      "50 NEXT i\n"
      "60 PRINT '\"The end of \";\"a long line, continued on the next text line.\"\n"
      "70 STOP\n"
      "80 PRINT \"Colour \";i;\": \";c$\n"
      "90 RETURN\n"
      "100 DATA \"red\", \"green\",\"blue\"\n",
      {"-q", "-a10", "prog.bas"});
  EXPECT_EQ(0, numbered.exitStatus);
  // Comparing as hex keeps a mismatch readable, as the tapes hold unprintable bytes.
  EXPECT_EQ(ToHex(numbered.Tap()), ToHex(r.Tap()));
}

}  // namespace
