// Tapes made by another converter (Debian's zmakebas): tambrix-list lists
// them, says which lines cannot come back the same, and every other line
// does come back the same through tambrix.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "lister/lister_support.h"
#include "support/run_binary.h"

namespace {

// Runs zmakebas on small BASIC sources, lists each tape with tambrix-list and rebuilds the listing
// with tambrix, so that a difference between the two tapes is either announced by a warning or a
// failure. Zmakebas() supplies the tape, ReportedLines() reads the line numbers out of the
// warnings, and the rebuild uses the switches the lister printed. A program with an empty inexact
// set is compared as a whole tape. Otherwise Records() splits both tapes by line and
// WithoutPlaceholders() takes out the one difference allowed.
struct ZmakebasProgram {
  const char* what;
  const char* source;    // in zmakebas's own syntax
  const char* switches;  // for zmakebas
  std::set<int> inexact;  // lines that must be reported
};

const ZmakebasProgram kPrograms[] = {
    {"a bit of everything",
     "10 rem made  by zmakebas \"quote\n"
     "20 border 0: paper 0: ink 7: cls\n"
     "30 print at 1,2;\"\\a\\b\\u\\*`\";\\{16}\\{2};\"x\"\n"
     "40 for i=1 to 10 step 2: print i;\" \";i*0.1;\" \";1e10: next i\n"
     "50 if inkey$=\"\" then goto 50\n"
     "60 let a$=\"hello\": print a$(2 to 3)\n"
     "70 print \"\\{16}\\{3}red\\::\\.'\"\n"
     "90 randomize usr bin 0x1234\n"
     "110 data 1,2,3: read a,b,c\n"
     "120 print \"a\"\"b\";chr$ 65;code \"x\";bin 101\n"
     "130 dim b(5,2): let b(1,1)=2.5e-3\n"
     "140 print tab 5;\"x\";at 0,0;\n"
     "150 poke 23692,255: print #0;\"ok\"\n"
     "160 plot 10,10: draw 20,20,1: circle 50,50,10\n"
     "170 if a<>b and c<=3 or not d then stop\n",
     "-a 10 -n 'ZM test'",
     {}},
    {"DEF FN without placeholders",
     "10 def fn s(x)=x*x\n"
     "20 def fn d(a,b)=sqr (a*a+b*b): print fn s(3)\n"
     "30 print fn d(3,4)\n"
     "40 def fn p()=pi\n",
     "",
     {10, 20, 40}},
    {"labels",
     "goto @end\n"
     "print \"not seen\"\n"
     "@end: print \"hello world\"\n",
     "-l -n labels",
     {}},
};

std::string Zmakebas(const ZmakebasProgram& p) {
  std::string dir = testing::TempDir() + "zmakebas-" + std::to_string(getpid());
  std::filesystem::create_directories(dir);
  std::ofstream(dir + "/in.bas", std::ios::binary) << p.source;
  std::string command = "cd '" + dir + "' && zmakebas " + p.switches + " -o out.tap in.bas";
  // A failed command gives an empty string, which the test stops at before it lists anything.
  std::string tap = std::system(command.c_str()) == 0 ? ReadFile(dir + "/out.tap") : "";
  std::filesystem::remove_all(dir);
  return tap;
}

// The records of a TAP's first data block, by line number.
std::map<int, std::string> Records(const std::string& tap) {
  std::map<int, std::string> records;
  size_t end = tap.size() - 1;  // before the checksum
  // The header block takes 21 bytes with its length word, then come the data block's own length
  // word and flag: 21 + 2 + 1 = 24. Line numbers are stored high byte first, lengths low byte
  // first. The data block must be the last on the tape, because end comes from the size of the
  // whole tape.
  for (size_t i = 24; i + 4 <= end;) {
    int number = static_cast<uint8_t>(tap[i]) << 8 | static_cast<uint8_t>(tap[i + 1]);
    size_t size = static_cast<uint8_t>(tap[i + 2]) | static_cast<uint8_t>(tap[i + 3]) << 8;
    records[number] = tap.substr(i + 4, size);
    i += 4 + size;
  }
  return records;
}

std::set<int> ReportedLines(const std::string& err) {
  std::set<int> lines;
  const std::string mark = "WARNING - Line ";
  for (size_t at = err.find(mark); at != std::string::npos; at = err.find(mark, at + 1)) {
    lines.insert(std::atoi(err.c_str() + at + mark.size()));
  }
  return lines;
}

// A body with the DEF FN placeholders behind a name taken out.
std::string WithoutPlaceholders(std::string body) {
  const std::string placeholder("\x0E\0\0\0\0\0", 6);
  for (size_t at = body.find(placeholder); at != std::string::npos; at = body.find(placeholder, at)) {
    // A literal 0 is followed by these same six bytes as its value, but has a digit before them,
    // so it stays. The '(' covers an empty parameter list, as in fn p().
    char before = at > 0 ? body[at - 1] : '\0';
    bool behindName = (before >= 'a' && before <= 'z') || before == '(';
    if (behindName) {
      body.erase(at, 6);
    } else {
      ++at;
    }
  }
  return body;
}

TEST(Zmakebas, TapesListHonestly) {
  if (std::system("command -v zmakebas >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "zmakebas is not installed";
  }
  for (const ZmakebasProgram& p : kPrograms) {
    SCOPED_TRACE(p.what);
    std::string tap = Zmakebas(p);
    ASSERT_FALSE(tap.empty());
    ListOutcome listed = RunLister(tap, {"prog.tap", "out.bas"});
    EXPECT_EQ(p.inexact.empty() ? 0 : 3, listed.exitStatus) << listed.err;
    EXPECT_EQ(p.inexact, ReportedLines(listed.err)) << listed.err;
    for (int line : p.inexact) {
      std::string mark = "WARNING - Line " + std::to_string(line) +
                         " cannot be listed exactly: its DEF FN parameters have no placeholders\n";
      EXPECT_NE(std::string::npos, listed.err.find(mark)) << listed.err;
    }
    // zmakebas checks no syntax, so neither does the rebuild.
    std::vector<std::string> args = PrintedSwitches(listed.err);
    args.insert(args.end(), {"-q", "-n", "prog.bas"});
    RunOutcome rebuilt = RunTambrix(listed.listing, args);
    ASSERT_EQ(0, rebuilt.exitStatus) << rebuilt.err;
    // With no line reported, headers and checksums must match too, not just the records.
    if (p.inexact.empty()) {
      EXPECT_EQ(ToHex(tap), ToHex(rebuilt.Tap()));
      continue;
    }
    std::map<int, std::string> before = Records(tap), after = Records(rebuilt.Tap());
    ASSERT_EQ(before.size(), after.size());
    for (const auto& [line, body] : before) {
      SCOPED_TRACE(line);
      if (p.inexact.count(line)) {
        // A warning for a line that comes back unchanged fails here.
        EXPECT_NE(body, after[line]);
        EXPECT_EQ(ToHex(body), ToHex(WithoutPlaceholders(after[line])));
      } else {
        EXPECT_EQ(ToHex(body), ToHex(after[line]));
      }
    }
  }
}

}  // namespace
