// Listings written for zmakebas (--dialect=zmakebas), through the real
// binary: the line records, messages and exit status. The records are the
// ones zmakebas 1.2 writes of the same text (each case was compared with
// tests/zmakebas/compare.py); tests/zmakebas/fixtures holds whole listings
// with the tapes zmakebas itself made of them.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "support/run_binary.h"

namespace {

// Every program line of a TAP as "NUMBER: body in hex", final 0D included.
std::vector<std::string> Lines(const std::string& tap) {
  std::vector<std::string> lines;
  if (tap.size() < 25) return lines;
  auto byte = [&](size_t i) { return static_cast<unsigned>(static_cast<uint8_t>(tap[i])); };
  for (size_t i = 24; i + 4 <= tap.size() - 1;) {
    unsigned number = byte(i) << 8 | byte(i + 1);
    size_t size = byte(i + 2) | byte(i + 3) << 8;
    lines.push_back(std::to_string(number) + ": " + ToHex(tap.substr(i + 4, size)));
    i += 4 + size;
  }
  return lines;
}

struct DialectCase {
  const char* what;
  std::string listing;
  std::vector<std::string> args;  // behind -q --dialect=zmakebas
  std::vector<std::string> lines;
  std::string err = "";
  int exitStatus = 0;
  std::string out = "";
};

const std::vector<std::string> N = {};
const std::vector<std::string> L = {"--labels"};

const DialectCase kCases[] = {
    {"keywords in any case, GOTO in one word", "10 PrInT \"a\";b:goto 10\n", N,
     {"10: F5 22 61 22 3B 62 3A EC 31 30 0E 00 00 0A 00 00 0D"}},
    {"randomise, and BIN with a hex number", "10 randomise usr bin 0x1234: randomize bin 101\n",
     N,
     {"10: F9 C0 C4 30 78 31 32 33 34 0E 00 00 34 12 00 3A F9 C4 31 30 31 0E 00 00 05 00 00 "
      "0D"}},
    {"pound, UDGs, copyright, block graphics",
     "10 print \"`\";\\a\\U\\*;\"\\':\\:.\\  \\::\"\n", {"-n"},
     {"10: F5 22 60 22 3B 90 A4 7F 3B 22 87 8E 80 8F 22 0D"}},
    {"@, backslash, decimal, hex and octal codes", "10 print \"\\@\\\\\\{42}\\{0x42}\\{010}\"\n",
     N, {"10: F5 22 40 5C 2A 42 08 22 0D"}},
    {"the INK code in decimal, a brace as it stands",
     "10 print \"{ink 2}\";\\{16}\\{2}\"red\"\n", N,
     {"10: F5 22 7B 69 6E 6B 20 32 7D 22 3B 10 02 22 72 65 64 22 0D"}},
    {"comments and empty lines", "# a comment\n\n10 print 1\n\n# another\n20 stop\n", N,
     {"10: F5 31 0E 00 00 01 00 00 0D", "20: E2 0D"}},
    {"continued lines, in a string too", "10 print \"ab\\\n cd\";\\\n  2\n", N,
     {"10: F5 22 61 62 20 63 64 22 3B 32 0E 00 00 02 00 00 0D"}},
    {"one blank behind REM dropped", "10 rem  two  blanks\n20 print:rem x\n", N,
     {"10: EA 20 74 77 6F 20 20 62 6C 61 6E 6B 73 0D", "20: F5 3A EA 78 0D"}},
    {"tabs dropped everywhere", "10 let a=\t1\t+\t2:print \"\tx\"\n", N,
     {"10: F1 61 3D 31 0E 00 00 01 00 00 2B 32 0E 00 00 02 00 00 3A F5 22 78 22 0D"}},
    // A number begins where no letter stands before it, a keyword where
    // none stands before or after it.
    {"numbers and keywords against names", "10 print a1 2;a1to;x.5;1e;0x1f.8\n", {"-n"},
     {"10: F5 61 31 32 0E 00 00 02 00 00 3B 61 31 CC 3B 78 2E 35 0E 00 00 05 00 00 3B 31 0E 00 "
      "00 01 00 00 65 3B 30 78 31 66 2E 38 0E 85 7C 00 00 00 0D"}},
    // zmakebas starts a number at a name's second digit; a Spectrum never
    // stores one there.
    {"digits inside a name stay the name's", "10 let is48=1\n", N,
     {"10: F1 69 73 34 38 3D 31 0E 00 00 01 00 00 0D"}},
    {"a keyword found first is no letter", "10 print chr$bin 1;inkey$abs 1\n", N,
     {"10: F5 C2 C4 31 0E 00 00 01 00 00 3B A6 BD 31 0E 00 00 01 00 00 0D"}},
    {"capitals that zmakebas takes for a name", "10 let CHR$a=1: print GO  TO\n", {"-n"},
     {"10: F1 43 48 52 24 61 3D 31 0E 00 00 01 00 00 3A F5 47 4F CC 0D"}},
    // zmakebas takes VAL before it looks for VAL$, so its VAL$ is VAL and a
    // dollar sign; here it is VAL$.
    {"VAL$", "10 print val$ \"1\"\n", N, {"10: F5 AE 22 31 22 0D"}},
    // The Spectrum needs DEF FN's placeholders, which zmakebas leaves out.
    {"DEF FN placeholders", "10 def fn s(x)=x*x\n", N,
     {"10: CE 73 28 78 0E 00 00 00 00 00 29 3D 78 2A 78 0D"}},

    {"labels, numbered from 10 by 2",
     "goto @end\nprint \"not seen\"\n@end: print \"hello world\"\n", L,
     {"10: EC 31 34 0E 00 00 0E 00 00 0D", "12: F5 22 6E 6F 74 20 73 65 65 6E 22 0D",
      "14: F5 22 68 65 6C 6C 6F 20 77 6F 72 6C 64 22 0D"}},
    {"label names of any printable character", "  @x+y:\n\tprint @x+y\n@a.b: goto @a.b\n", L,
     {"10: F5 31 30 0E 00 00 0A 00 00 0D", "12: EC 31 32 0E 00 00 0C 00 00 0D"}},
    {"an @ behind a backslash is no reference", "input \\\\@xto\nprint \"\\\\@a\"\n", {"--labels", "-n"},
     {"10: EE 5C 40 78 74 6F 0D", "12: F5 22 5C 40 61 22 0D"}, "", 0, ""},
    {"labels in strings, not in REM text", "print \"@p \";@p\n@p: rem @p\n", L,
     {"10: F5 22 31 32 20 22 3B 31 32 0E 00 00 0C 00 00 0D", "12: EA 40 70 0D"}},
    // zmakebas writes a line of blanks as a line without statements.
    {"a line of blanks takes a number", "print 1\n  \nprint 2\n@z:\n", L,
     {"10: F5 31 0E 00 00 01 00 00 0D", "14: F5 32 0E 00 00 02 00 00 0D"}},
    {"start and step given", "print 1\nprint 2\n", {"--labels=100,5"},
     {"100: F5 31 0E 00 00 01 00 00 0D", "105: F5 32 0E 00 00 02 00 00 0D"}},
    {"start alone keeps the step of 2", "print 1\nprint 2\n", {"--labels=100"},
     {"100: F5 31 0E 00 00 01 00 00 0D", "102: F5 32 0E 00 00 02 00 00 0D"}},
    {"auto-start label", "cls\n@go: stop\n", {"--labels", "-a@go"}, {"10: FB 0D", "12: E2 0D"}},
    {"auto-start label of zmakebas's characters", "cls\n@x+y: stop\n", {"--labels", "-a@x+y"},
     {"10: FB 0D", "12: E2 0D"}},

    // tambrix's checks work on top.
    {"the syntax check", "10 print \"a\"+1\n", N, {},
     "ERROR in line 10, statement 1 - Type conflict in expression\n", 1},
    {"label mode names the text line", "# x\ncls\nprint \"a\"+1\n", L, {"10: FB 0D"},
     "ERROR in line 12 (text line 3), statement 1 - Type conflict in expression\n", 1},
    {"an undefined label", "goto @nowhere\n", L, {},
     "ERROR in line 10 (text line 1), statement 1 - Label \"@nowhere\" is not defined\n", 1},
    {"a label defined twice", "@a: cls\n@a: stop\n", L, {},
     "ERROR - Label \"@a\" in text line 2 is already defined in text line 1\n", 1},
    {"a code above 255", "10 print \"\\{256}\"\n", N, {},
     "ERROR in line 10, statement 1 - Escape \"\\{256}\" is no character code from 0 to "
     "255\n",
     1},
    {"a code escape as C's strtol reads it", "10 print \"\\{ 7 }\\{2 55}\"\n", N,
     {"10: F5 22 07 02 22 0D"}, "", 0,
     "WARNING - Escape \"\\{2 55}\" in line 10 is read as code 2\n"},
    {"a block graphic of one character", "10 print \"\\:x\"\n", N, {},
     "ERROR in line 10, statement 1 - Invalid block graphics escape \"\\:x\"\n", 1},
    {"an unknown escape is the character, with a warning", "10 print \"\\z\"\n", N,
     {"10: F5 22 7A 22 0D"}, "", 0,
     "WARNING - Unknown escape \"\\z\" in line 10, written as \"z\"\n"},
};

class DialectTable : public testing::TestWithParam<DialectCase> {};

TEST_P(DialectTable, WritesWhatZmakebasWrites) {
  const DialectCase& c = GetParam();
  std::vector<std::string> args = {"-q", "--dialect=zmakebas"};
  args.insert(args.end(), c.args.begin(), c.args.end());
  args.insert(args.end(), {"prog.bas", "prog.tap"});
  RunOutcome r = RunTambrix(c.listing, args);
  EXPECT_EQ(r.exitStatus, c.exitStatus);
  EXPECT_EQ(r.err, c.err);
  EXPECT_EQ(r.out, c.out);
  EXPECT_EQ(Lines(r.Tap()), c.lines);
}

INSTANTIATE_TEST_SUITE_P(Cases, DialectTable, testing::ValuesIn(kCases));

TEST(ZmakebasDialect, ColumnsAreThoseOfTheTextAsWritten) {
  RunOutcome r = RunTambrix("# x\n10 print \\{16}\\{2}; \\\n \"a\"+1\n",
                            {"--dialect=zmakebas", "--diagnostics=gnu", "prog.bas"});
  EXPECT_EQ(r.exitStatus, 1);
  EXPECT_EQ(r.err,
            "prog.bas:3:6: error: line 10, statement 1: Type conflict in expression\n"
            "  \"a\"+1\n"
            "      ^\n");
}

TEST(ZmakebasDialect, WithoutTheOptionEscapesAreNoEscapes) {
  RunOutcome r = RunTambrix("10 PRINT \"\\a\"\n", {"-q", "-w", "prog.bas"});
  EXPECT_EQ(Lines(r.Tap()), std::vector<std::string>{"10: F5 22 5C 61 22 0D"});
}

struct LookalikeCase {
  const char* listing;
  std::string out;  // the warning, on standard output
};

// Without the option one warning names the first escape of zmakebas's.
const LookalikeCase kLookalikes[] = {
    {"10 PRINT \"{INK 2}\": REM C:\\\n20 PRINT \"\\{16}\\{2}x\",\"\\a\"\n",
     "WARNING - Line 20 holds \"\\{16}\", an escape of zmakebas's: convert it with "
     "--dialect=zmakebas\nWARNING - Unexpandable sequence \"{2}\" in line 20\n"},
    {"10 PRINT \"\\::\"\n20 PRINT \"\\*\"\n",
     "WARNING - Line 10 holds \"\\::\", an escape of zmakebas's: convert it with "
     "--dialect=zmakebas\n"},
    {"10 PRINT \"\\U\"\n",
     "WARNING - Line 10 holds \"\\U\", an escape of zmakebas's: convert it with "
     "--dialect=zmakebas\n"},
    {"10 PRINT \"a\\b\" \n", "WARNING - Line 10 holds \"\\b\", an escape of zmakebas's: "
                             "convert it with --dialect=zmakebas\n"},
    {"10 PRINT \"\\\\ \\z \\9\"\n", ""},  // no escape of zmakebas's
};

TEST(ZmakebasDialect, ALookalikeGetsOneWarning) {
  for (const LookalikeCase& c : kLookalikes) {
    RunOutcome r = RunTambrix(c.listing, {"-q", "prog.bas"});
    EXPECT_EQ(r.exitStatus, 0) << c.listing;
    EXPECT_EQ(r.out, c.out) << c.listing;
    RunOutcome quiet = RunTambrix(c.listing, {"-q", "-w", "prog.bas"});
    EXPECT_EQ(quiet.out, "") << c.listing;
  }
  RunOutcome gnu = RunTambrix("10 PRINT \"\\a\"\n", {"--diagnostics=gnu", "prog.bas"});
  EXPECT_EQ(gnu.err,
            "prog.bas:1:11: warning: Line 10 holds \"\\a\", an escape of zmakebas's: convert it "
            "with --dialect=zmakebas\n");
}

TEST(ZmakebasDialect, AnUnknownDialectIsRefused) {
  RunOutcome r = RunTambrix("10 STOP\n", {"--dialect=bas2txt", "prog.bas"});
  EXPECT_EQ(r.exitStatus, 1);
  EXPECT_NE(r.err.find("Invalid option \"--dialect=bas2txt\""), std::string::npos);
}

// Both forms of the auto-start switch take zmakebas's label names, in
// either order with --labels and from the listing's own switch line; the
// last --dialect decides which names they are.
TEST(ZmakebasDialect, AutostartLabelsOfZmakebasNames) {
  struct {
    const char* what;
    std::string listing;
    std::vector<std::string> args;
    int exitStatus;
    unsigned autostart;  // 0 when no tape is written
  } cases[] = {
      {"-a", "cls\n@x+y: stop\n", {"--dialect=zmakebas", "--labels", "-a@x+y"}, 0, 12},
      {"--autostart", "cls\n@x+y: stop\n", {"--dialect=zmakebas", "--labels", "--autostart=@x+y"},
       0, 12},
      {"--autostart before the others", "cls\n@a/b: stop\n",
       {"--autostart=@a/b", "--labels", "--dialect=zmakebas"}, 0, 12},
      {"--autostart from the switch line",
       "#!tambrix --dialect=zmakebas --labels --autostart=@x+y\ncls\n@x+y: stop\n", {}, 0, 12},
      {"the last --dialect decides", "CLS\n@x+y: STOP\n",
       {"--dialect=zmakebas", "--labels", "--autostart=@x+y", "--dialect=tambrix"}, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> args = {"-q"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.insert(args.end(), {"prog.bas", "prog.tap"});
    RunOutcome r = RunTambrix(c.listing, args);
    EXPECT_EQ(r.exitStatus, c.exitStatus);
    if (c.exitStatus == 0) {
      EXPECT_EQ(r.err, "");
      std::string tap = r.Tap();
      ASSERT_GE(tap.size(), 18u);
      EXPECT_EQ(static_cast<uint8_t>(tap[16]) | static_cast<uint8_t>(tap[17]) << 8, c.autostart);
    } else {
      EXPECT_EQ(r.err.find("Invalid option \"--autostart=@x+y\""), 0u);
    }
  }
}

// An undefined label of zmakebas's names the defined one it likely means,
// as in label mode.
TEST(ZmakebasDialect, UndefinedLabelsNameTheCloseOne) {
  RunOutcome r = RunTambrix("@x+y: cls\ngoto @X+y\n",
                            {"-q", "--dialect=zmakebas", "--labels", "--diagnostics=gnu",
                             "prog.bas"});
  EXPECT_EQ(r.exitStatus, 1);
  EXPECT_EQ(r.err,
            "prog.bas:2:6: error: line 12, statement 1: Label \"@X+y\" is not defined\n"
            " goto @X+y\n"
            "      ^\n"
            "prog.bas:2:6: note: label names keep their letter case: \"@x+y\" is defined in "
            "text line 1\n");
  RunOutcome start = RunTambrix("@x+y: cls\n", {"-q", "--dialect=zmakebas", "--labels",
                                                "--diagnostics=gnu", "-a@x+z", "prog.bas"});
  EXPECT_EQ(start.exitStatus, 1);
  EXPECT_EQ(start.err,
            "prog.bas: error: Auto-start label \"@x+z\" is not defined\n"
            "prog.bas: note: \"@x+y\" is defined in text line 1\n");
}

// Whether zmakebas's line z is tambrix's t, the values of the hidden forms
// aside (zmakebas rounds some otherwise) and the forms that only z holds,
// behind a letter or digit: zmakebas puts them inside names ("is48" as
// is4, 8 and a form), which a Spectrum skips when it runs.
bool EqualButFormsInNames(const std::string& z, const std::string& t) {
  size_t i = 0, j = 0;
  while (i < z.size() && j < t.size()) {
    if (z[i] == t[j]) {
      size_t step = z[i] == '\x0E' ? 6 : 1;
      i += step;
      j += step;
    } else if (z[i] == '\x0E' && i > 0 &&
               (std::isalnum(static_cast<unsigned char>(z[i - 1])) || z[i - 1] == '.')) {
      i += 6;
    } else {
      return false;
    }
  }
  return i >= z.size() && j >= t.size();
}

// Whole listings, and the tapes zmakebas wrote of them: the same header
// name and autostart, the same lines but for zmakebas's forms inside names.
TEST(ZmakebasDialect, FixturesGiveZmakebasTapes) {
  const std::string dir = TAMBRIX_SOURCE_DIR "/tests/zmakebas/fixtures";
  int compared = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    std::string name = entry.path().filename().string();
    if (entry.path().extension() != ".bas") continue;
    std::string stem = name.substr(0, name.size() - 4);
    bool labels = stem.size() > 2 && stem.compare(stem.size() - 2, 2, ".l") == 0;
    std::vector<std::string> args = {"-q", "-n", "--dialect=zmakebas"};
    if (labels) args.push_back("--labels");
    args.insert(args.end(), {"prog.bas", "prog.tap"});
    RunOutcome r = RunTambrix(ReadFile(entry.path().string()), args);
    EXPECT_EQ(r.exitStatus, 0) << name << r.err;
    std::string ours = r.Tap(), theirs = ReadFile(dir + "/" + stem + ".tap");
    ASSERT_GE(ours.size(), 24u) << name;
    ASSERT_GE(theirs.size(), 24u) << name;
    EXPECT_EQ(ours.substr(4, 10), theirs.substr(4, 10)) << name;   // the name
    EXPECT_EQ(ours.substr(16, 2), theirs.substr(16, 2)) << name;  // autostart
    std::vector<std::string> ourLines = Lines(ours), theirLines = Lines(theirs);
    std::vector<std::string> ourBodies = TapBodies(ours), theirBodies = TapBodies(theirs);
    ASSERT_EQ(ourBodies.size(), theirBodies.size()) << name;
    for (size_t k = 0; k < ourBodies.size(); ++k) {
      // The line numbers, then the bodies.
      EXPECT_EQ(ourLines[k].substr(0, ourLines[k].find(':')),
                theirLines[k].substr(0, theirLines[k].find(':')))
          << name;
      EXPECT_TRUE(ourBodies[k] == theirBodies[k] ||
                  EqualButFormsInNames(theirBodies[k], ourBodies[k]))
          << name << ": " << theirLines[k] << " | " << ourLines[k];
    }
    ++compared;
  }
  EXPECT_GT(compared, 0);
}

}  // namespace
