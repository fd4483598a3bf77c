// tambrix-list --labels and --renumber through the real binaries: the
// listing written, its messages, and the tape that tambrix --labels builds
// from it again.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "lister/lister_support.h"
#include "support/run_binary.h"

namespace {

// It has no newline, so that cases can add the switches that end the note. Its first nine
// characters run through the opening quote, which is where the GAME case cuts it to put in another
// name.
const std::string kProgram = "Program \"          \": tambrix";

// One program taken round: numbered is converted with the convert switches, the tape is listed,
// and the listing and standard error must match exactly. The listing is then converted again with
// the switches that the note printed.
struct LabelListCase {
  const char* what;
  std::string numbered;
  std::vector<std::string> convert;  // tambrix's switches for it
  // False asks for the same tape back. True lets the numbers change, and then renumbered must be
  // filled in, as it is converted to make the tape to compare with.
  bool renumber;
  std::string listing;
  std::string err;
  int exitStatus = 0;
  // With renumber: what tambrix --labels=100,5 of the listing must equal,
  // converted with renumberedArgs.
  std::string renumbered = "";
  std::vector<std::string> renumberedArgs = {};
};

// A line keeps its number where counting in tens would not reach it. In 5, 10, 25, 35 the first is
// not 10, 10 is not 5 + 10 and 25 is not 10 + 10, so those three stay; 35 is 25 + 10 and loses its
// number. A target that cannot be followed warns in both modes but gives status 3 just when
// renumbering, because there it may end up naming the wrong line.
const LabelListCase kCases[] = {
    {"targets become labels", "10 GO SUB 30\n20 STOP\n30 RETURN\n", {}, false,
     "GO SUB @l30\nSTOP\n@l30: RETURN\n", kProgram + " --labels\n"},
    {"numbers stay where tens would not give them back",
     "5 CLS\n10 STOP\n25 STOP\n35 GO TO 5\n", {}, false,
     "@l5: 5 CLS\n10 STOP\n25 STOP\nGO TO @l5\n", kProgram + " --labels\n"},
    {"every kind of target",
     "10 RESTORE 60: RUN 20\n20 LIST 30: LLIST 40\n30 SAVE \"x\" LINE 50\n"
     "40 IF a THEN GO TO 10\n50 INPUT LINE a$: LIST\n60 DATA 1\n",
     {}, false,
     "@l10: RESTORE @l60: RUN @l20\n@l20: LIST @l30: LLIST @l40\n@l30: SAVE \"x\" LINE @l50\n"
     "@l40: IF a THEN GO TO @l10\n@l50: INPUT LINE a$: LIST\n@l60: DATA 1\n",
     kProgram + " --labels\n"},
    {"the auto-start line gets a label", "10 CLS\n20 STOP\n", {"-a20", "-sGAME"}, false,
     "CLS\n@l20: STOP\n", kProgram.substr(0, 9) + "GAME      \": tambrix --labels -a@l20 -sGAME\n"},
    {"numbers that cannot be followed stay and warn",
     "10 GO TO 20+k\n20 GO SUB 25\n30 RUN 010\n", {"-a5"}, false,
     "GO TO 20+k\nGO SUB 25\nRUN 010\n",
     kProgram + " --labels -a5\n"
                "WARNING - Line 10: the line number after GO TO is worked out as the program "
                "runs, so it cannot be followed\n"
                "WARNING - Line 20: GO SUB 25 names no line of the program, so it stays a "
                "number\n"
                "WARNING - Line 30: the line number after RUN is not written as plain digits, "
                "so it stays as it is\n"
                "WARNING - The auto-start line 5 names no line of the program, so it stays a "
                "number\n"},
    // What label mode would read otherwise goes in hex.
    {"'@' in statement text, a backslash at the end, '#' and digits first",
     "10 PRINT @;\"@\": REM @\n20 REM x\\\n30 PRINT \"a\\\"\n", {"-n"}, false,
     "PRINT {40};\"@\": REM @\nREM x{5C}\nPRINT \"a\\\"\n",
     kProgram + " -n --labels\n"
                "WARNING - Line 10 fails the syntax check (ERROR in line 10, statement 1 - "
                "Expected end of statement, but got \"@\"); listed for tambrix -n\n"},

    // Renumbering: no line keeps its number, every literal follows.
    {"renumbered", "1 GO SUB 500\n7 GO TO 7\n500 RESTORE 900: RETURN\n900 DATA 1\n", {}, true,
     "GO SUB @l500\n@l7: GO TO @l7\n@l500: RESTORE @l900: RETURN\n@l900: DATA 1\n",
     kProgram + " --labels\n", 0,
     "100 GO SUB 110\n105 GO TO 105\n110 RESTORE 115: RETURN\n115 DATA 1\n"},
    {"renumbered with the auto-start line", "3 CLS\n4 GO TO 3\n", {"-a4"}, true,
     "@l3: CLS\n@l4: GO TO @l3\n", kProgram + " --labels -a@l4\n", 0, "100 CLS\n105 GO TO 100\n",
     {"-a105"}},
    // A Spectrum goes on at the next line; the renumbered program does too.
    {"a target between lines follows the next line", "10 GO TO 15\n20 STOP\n", {"-a1"}, true,
     "@l10: GO TO @l20\n@l20: STOP\n",
     kProgram + " --labels -a@l10\n"
                "WARNING - Line 10: GO TO 15 names no line of the program; it follows line "
                "20, the next one\n"
                "WARNING - The auto-start line 1 names no line of the program; it follows "
                "line 10, the next one\n",
     0, "100 GO TO 105\n105 STOP\n", {"-a100"}},
    // The ones it cannot follow make the run end with status 3.
    {"renumbered with a computed target", "10 GO TO 10*k\n20 GO TO 9999\n", {}, true,
     "GO TO 10*k\nGO TO 9999\n",
     kProgram + " --labels\n"
                "WARNING - Line 10: the line number after GO TO is worked out as the program "
                "runs, so it cannot be followed\n"
                "WARNING - Line 20: GO TO 9999 names no line of the program, so it stays a "
                "number\n",
     3, "100 GO TO 10*k\n105 GO TO 9999\n"},
};

// Puts the file name, which comes in more, behind the switches of a case.
std::vector<std::string> With(std::vector<std::string> args,
                              const std::vector<std::string>& more) {
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

TEST(ListWithLabels, Table) {
  for (const LabelListCase& c : kCases) {
    SCOPED_TRACE(c.what);
    RunOutcome tape = RunTambrix(c.numbered, With(c.convert, {"-q", "prog.bas"}));
    ASSERT_EQ(0, tape.exitStatus) << tape.err;
    std::vector<std::string> listArgs = {"--labels", "prog.tap", "out.bas"};
    if (c.renumber) listArgs.insert(listArgs.begin(), "--renumber");
    ListOutcome listed = RunLister(tape.Tap(), listArgs);
    EXPECT_EQ(c.exitStatus, listed.exitStatus);
    // The listing begins with the printed switches, for tambrix to read.
    std::vector<std::string> again = PrintedSwitches(listed.err);
    std::string switchLine = "#!tambrix";
    for (const std::string& word : again) switchLine += " " + word;
    EXPECT_EQ(switchLine + "\n" + c.listing, listed.listing);
    EXPECT_EQ(c.err, listed.err);
    if (!c.renumber) {
      RunOutcome rebuilt = RunTambrix(listed.listing, With(again, {"-q", "prog.bas"}));
      EXPECT_EQ(0, rebuilt.exitStatus) << rebuilt.err;
      EXPECT_EQ(ToHex(tape.Tap()), ToHex(rebuilt.Tap()));
      // The listing alone carries them.
      RunOutcome alone = RunTambrix(listed.listing, {"-q", "prog.bas"});
      EXPECT_EQ(ToHex(tape.Tap()), ToHex(alone.Tap())) << alone.err;
      continue;
    }
    for (std::string& word : again) {
      if (word == "--labels") word = "--labels=100,5";
    }
    RunOutcome rebuilt = RunTambrix(listed.listing, With(again, {"-q", "prog.bas"}));
    EXPECT_EQ(0, rebuilt.exitStatus) << rebuilt.err;
    RunOutcome expected = RunTambrix(c.renumbered, With(c.renumberedArgs, {"-q", "prog.bas"}));
    ASSERT_EQ(0, expected.exitStatus) << expected.err;
    EXPECT_EQ(ToHex(expected.Tap()), ToHex(rebuilt.Tap()));
  }
}

// With --utf8 the labels go where the targets stand in the text with its
// characters, which is shorter or longer than the text with escapes.
TEST(ListWithLabels, Utf8CharactersKeepTheTargetsInPlace) {
  const struct {
    const char* what;
    std::string numbered, listing;
  } kCases[] = {
      {"(C), one target at the end", "10 PRINT \"{(C)}\": GO TO 10\n",
       "@l10: PRINT \"\xC2\xA9\": GO TO @l10\n"},
      {"(C), statements behind the target",
       "10 PRINT \"{(C)}\": GO TO 10: PRINT \"abcdef\"\n",
       "@l10: PRINT \"\xC2\xA9\": GO TO @l10: PRINT \"abcdef\"\n"},
      {"the pound sign: one character typed, two bytes written",
       "10 PRINT \"`\": GO SUB 10: STOP\n", "@l10: PRINT \"\xC2\xA3\": GO SUB @l10: STOP\n"},
      {"a block graphic", "10 PRINT \"{+8}\": GO TO 10: STOP\n",
       "@l10: PRINT \"\xE2\x96\x88\": GO TO @l10: STOP\n"},
      {"two block graphics, two targets and REM",
       "10 LET a$=\"{-1}{-2}\": RUN 10: LIST 10: REM {-1}\n",
       "@l10: LET a$=\"\xE2\x96\x9D\xE2\x96\x98\": RUN @l10: LIST @l10: REM \xE2\x96\x9D\n"},
      {"several lines, several targets",
       "10 PRINT \"{-1}{-2}{(C)}`\": GO TO 20\n20 PRINT \"``\": RESTORE 10: GO SUB 20\n",
       "@l10: PRINT \"\xE2\x96\x9D\xE2\x96\x98\xC2\xA9\xC2\xA3\": GO TO @l20\n"
       "@l20: PRINT \"\xC2\xA3\xC2\xA3\": RESTORE @l10: GO SUB @l20\n"},
  };
  for (const auto& c : kCases) {
    for (bool renumber : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (renumber ? ", --renumber" : ", --labels"));
      RunOutcome tape = RunTambrix(c.numbered, {"-q", "prog.bas"});
      ASSERT_EQ(0, tape.exitStatus) << tape.err;
      ListOutcome listed = RunLister(
          tape.Tap(), {"--utf8", renumber ? "--renumber" : "--labels", "prog.tap", "out.bas"});
      EXPECT_EQ(0, listed.exitStatus) << listed.err;
      EXPECT_EQ(kProgram + " --labels\n", listed.err);
      EXPECT_EQ("#!tambrix --labels\n" + c.listing, listed.listing);
      RunOutcome rebuilt = RunTambrix(listed.listing, {"-q", "--labels", "prog.bas"});
      EXPECT_EQ(0, rebuilt.exitStatus) << rebuilt.err;
      EXPECT_EQ(ToHex(tape.Tap()), ToHex(rebuilt.Tap()));
    }
  }
}

// Renumbering is two commands, joined by a pipe.
TEST(ListWithLabels, RenumberingThroughAPipe) {
  RunOutcome old =
      RunTambrix("1 GO SUB 3\n2 STOP\n3 RETURN\n", {"-q", "-a2", "-sGAME", "prog.bas"});
  char tmpl[] = "/tmp/tbxrenumber-XXXXXX";
  std::string dir = mkdtemp(tmpl);
  {
    FILE* f = std::fopen((dir + "/old.tap").c_str(), "wb");
    std::fwrite(old.Tap().data(), 1, old.Tap().size(), f);
    std::fclose(f);
  }
  // The listing's first line carries the autostart and the name.
  std::string command = std::string("set -o pipefail; '") + TAMBRIX_LIST_BINARY +
                        "' -q --labels --renumber old.tap | '" + TAMBRIX_BINARY +
                        "' -q --labels=10,10 - new.tap";
  std::string out, err;
  EXPECT_EQ(0, RunInFolder(dir, "/bin/bash", {"-c", command}, out, err));
  EXPECT_EQ("", err);
  RunOutcome expected = RunTambrix("10 GO SUB 30\n20 STOP\n30 RETURN\n",
                                   {"-q", "-a20", "-sGAME", "prog.bas"});
  EXPECT_EQ(ToHex(expected.Tap()), ToHex(ReadFile(dir + "/new.tap")));
  // The line says --labels too: tambrix needs no switch of its own.
  std::string bare = std::string("set -o pipefail; '") + TAMBRIX_LIST_BINARY +
                     "' -q --labels --renumber old.tap | '" + TAMBRIX_BINARY + "' -q - new.tap";
  EXPECT_EQ(0, RunInFolder(dir, "/bin/bash", {"-c", bare}, out, err)) << err;
  EXPECT_EQ(ToHex(expected.Tap()), ToHex(ReadFile(dir + "/new.tap")));
  // A number the lister cannot follow: its status 3 comes through the pipe.
  old = RunTambrix("1 GO TO 2*k\n2 STOP\n", {"-q", "prog.bas"});
  {
    FILE* f = std::fopen((dir + "/old.tap").c_str(), "wb");
    std::fwrite(old.Tap().data(), 1, old.Tap().size(), f);
    std::fclose(f);
  }
  EXPECT_EQ(3, RunInFolder(dir, "/bin/bash", {"-c", command}, out, err));
  std::remove((dir + "/old.tap").c_str());
  std::remove((dir + "/new.tap").c_str());
  rmdir(dir.c_str());
}

// Numbered in tens, 1200 lines would go past 9999: the lister says which
// steps fit, and they do.
TEST(ListWithLabels, LongProgramsNeedSmallerSteps) {
  std::string numbered, renumbered;
  for (int i = 0; i < 1200; ++i) {
    numbered += std::to_string(i + 1) + " GO TO " + std::to_string(i + 1) + "\n";
    renumbered += std::to_string(8 * (i + 1)) + " GO TO " + std::to_string(8 * (i + 1)) + "\n";
  }
  RunOutcome tape = RunTambrix(numbered, {"-q", "prog.bas"});
  ASSERT_EQ(0, tape.exitStatus);
  ListOutcome listed = RunLister(tape.Tap(), {"--renumber", "prog.tap", "out.bas"});
  EXPECT_EQ(0, listed.exitStatus);
  // In tens the last line would be 12000. 9999 / 1200 is a little over 8, and 1200 steps of 8 end
  // at 9600, so 8,8 is the largest step that fits. The warning leaves the status at 0.
  EXPECT_EQ(kProgram + " --labels\n"
                       "WARNING - Program \"          \": its 1200 lines go past line 9999 when "
                       "numbered in tens: rebuild with --labels=8,8 or smaller steps\n",
            listed.err);
  // The switches are given by hand here, since the printed --labels alone would count in tens and
  // run past 9999.
  RunOutcome rebuilt = RunTambrix(listed.listing, {"-q", "--labels=8,8", "prog.bas"});
  EXPECT_EQ(0, rebuilt.exitStatus) << rebuilt.err;
  EXPECT_EQ(ToHex(RunTambrix(renumbered, {"-q", "prog.bas"}).Tap()), ToHex(rebuilt.Tap()));
}

// A numbered program made up at random, with the same program renumbered
// from 100 in steps of 5 as the lister and tambrix --labels should make it.
struct Generated {
  std::string numbered, renumbered;
  std::vector<std::string> args, renumberedArgs;
};

// The generator is passed by reference so that each program carries on from where the last one
// stopped. Both texts are built side by side from the same picks, so they differ in line numbers
// and in the targets that can be followed.
Generated Generate(std::mt19937& random) {
  // Gives 0 to n - 1, so n must be above 0. The engine's sequence is fixed by the standard while
  // the library's distributions are not, so the plain remainder gives the same picks everywhere.
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  int count = 2 + pick(30);
  std::vector<int> numbers;
  // Numbers rise by at least 1, so none repeats. With at most 31 lines, a start up to 59 and steps
  // up to 300, the last is at most 59 + 30 * 300 = 9059, below the limit of 9999 even with the 50
  // that a target past the end may add.
  for (int number = pick(60); static_cast<int>(numbers.size()) < count;
       number += 1 + pick(pick(4) == 0 ? 300 : 12)) {
    numbers.push_back(number);
  }
  // Takes a line's index, not its number: index 0 gives 100 and index 3 gives 115.
  auto renumbered = [&](int line) { return 100 + 5 * line; };
  // A target and its renumbered text: a line of the program, a number
  // between lines (the next line goes on), one past the end, or a sum.
  auto target = [&](std::string& text, std::string& after) {
    int line = pick(count);
    switch (pick(6)) {
      case 0: {
        int gap = numbers[static_cast<size_t>(line)] - 1;
        if (line > 0 && gap > numbers[static_cast<size_t>(line) - 1]) {
          text = std::to_string(gap);
          after = std::to_string(renumbered(line));
          return;
        }
        break;
      }
      case 1:
        // No line comes after this number, so renumbering has nothing to move it to and the text
        // stays the same on both sides.
        text = after = std::to_string(numbers.back() + 1 + pick(50));
        return;
      case 2:
        // A sum is worked out at run time and cannot be followed, so it too stays as written.
        text = after = std::to_string(numbers[static_cast<size_t>(line)]) + "+k";
        return;
      default:
        break;
    }
    text = std::to_string(numbers[static_cast<size_t>(line)]);
    after = std::to_string(renumbered(line));
  };
  static const char* const kKeywords[] = {"GO TO", "GO SUB", "RESTORE", "RUN", "LIST", "LLIST"};
  // None of these names a line, so both texts get them unchanged. They try '@' and backslashes
  // inside strings, in remarks and at the end of a line, and a RESTORE without a number. The
  // pick(8) below must match their count, as pick(6) must match kKeywords.
  static const char* const kPlain[] = {
      "PRINT \"@ home\\\"", "REM at @x: GO TO 10\\", "LET k=1",  "DATA 1,\"two\",3",
      "PRINT \"a\";k;\"@\"",  "RESTORE",               "BEEP .1,k", "PRINT AT 1,2;\"\\\\\""};
  Generated g;
  for (int i = 0; i < count; ++i) {
    std::string line, after;
    int statements = 1 + pick(3);
    for (int s = 0; s < statements; ++s) {
      std::string sep = s == 0 ? "" : ": ";
      // Kind 0 is a plain statement, 1 a SAVE with LINE, 2 a keyword behind IF k THEN, and 3 and 4
      // a keyword alone.
      int kind = pick(5);
      std::string text, moved;
      if (kind == 0) {
        std::string plain = kPlain[pick(8)];
        // REM takes the rest of the line.
        if (plain.starts_with("REM")) s = statements;
        line += sep + plain;
        after += sep + plain;
        continue;
      }
      target(text, moved);
      std::string keyword = kind == 1 ? "SAVE \"x\" LINE" : kKeywords[pick(6)];
      std::string prefix = kind == 2 ? "IF k THEN " : "";
      line += sep + prefix + keyword + " " + text;
      after += sep + prefix + keyword + " " + moved;
    }
    g.numbered += std::to_string(numbers[static_cast<size_t>(i)]) + " " + line + "\n";
    g.renumbered += std::to_string(renumbered(i)) + " " + after + "\n";
  }
  // About half the programs start by themselves. The line is chosen by index, so both switches
  // name the same line under its old and its new number.
  if (pick(2) == 0) {
    int line = pick(count);
    g.args = {"-a" + std::to_string(numbers[static_cast<size_t>(line)])};
    g.renumberedArgs = {"-a" + std::to_string(renumbered(line))};
  }
  return g;
}

// Returns void because ASSERT_TRUE needs that. A failure ends this helper and is recorded, but the
// caller goes on.
void WriteText(const std::string& path, const std::string& text) {
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_TRUE(f);
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
}

// Makes the text of an .args file. The scripts read it with an unquoted $(cat ...), which splits
// at blanks, so a word must not hold a blank itself. No words give an empty file and so no
// arguments.
std::string Joined(const std::vector<std::string>& words) {
  std::string line;
  for (const std::string& w : words) line += (line.empty() ? "" : " ") + w;
  return line;
}

// Runs script for each i from 0 to n - 1 in dir, eight at a time, with $T
// and $L the two binaries; it appends "NAME STATUS" lines to log, one for
// each command.
std::map<std::string, int> RunScript(const std::string& dir, int n, const std::string& script) {
  std::string out, err;
  // xargs adds one number to each sh -c, where it arrives as $0. The script stands between single
  // quotes, so $i, $T and $L are expanded by that inner shell, and the script must not contain a
  // single quote.
  std::string all = "export T='" + std::string(TAMBRIX_BINARY) + "' L='" +
                    TAMBRIX_LIST_BINARY + "'; seq 0 " + std::to_string(n - 1) +
                    " | xargs -P 8 -n 1 sh -c 'i=$0; " + script + "'";
  // The scripts end with an echo, so this status tells whether the shells ran, not whether the
  // binaries succeeded. Their results are in the log alone.
  EXPECT_EQ(0, RunInFolder(dir, "/bin/sh", {"-c", all}, out, err)) << err;
  std::map<std::string, int> statuses;
  std::istringstream log(ReadFile(dir + "/log"));
  std::string name;
  for (int status; log >> name >> status;) statuses[name] = status;
  // The scripts append to the log, so it has to go before the next step or the old lines would be
  // read again.
  std::remove((dir + "/log").c_str());
  return statuses;
}

// -1 for a command that never reported.
int StatusOf(const std::map<std::string, int>& statuses, const std::string& name) {
  auto it = statuses.find(name);
  return it == statuses.end() ? -1 : it->second;
}

// The programs go through the binaries in one shell run per step, eight at
// a time, so that a few hundred of them take seconds even with the
// sanitizers.
TEST(ListWithLabels, GeneratedProgramsComeBack) {
  constexpr int kPrograms = 300;
  char tmpl[] = "/tmp/tbxgenerated-XXXXXX";
  std::string dir = mkdtemp(tmpl);
  // A fixed seed, so a failing program turns up again in the next run.
  std::mt19937 random(14);
  std::vector<Generated> programs;
  int lines = 0;
  for (int i = 0; i < kPrograms; ++i) {
    programs.push_back(Generate(random));
    // This reference holds until the next push_back, which may move the elements, so it is not
    // used beyond this round.
    const Generated& g = programs.back();
    std::string n = std::to_string(i);
    // p is the program as numbered and e the renumbered one to expect. From these the first script
    // makes the listings l, with labels, and r, renumbered; the second turns them into the tapes b
    // and c.
    WriteText(dir + "/p" + n + ".bas", g.numbered);
    WriteText(dir + "/p" + n + ".args", Joined(g.args));
    WriteText(dir + "/e" + n + ".bas", g.renumbered);
    WriteText(dir + "/e" + n + ".args", Joined(g.renumberedArgs));
    for (char c : g.numbered) lines += c == '\n';
  }
  // Convert, list both ways, and convert the renumbered program as it should come out.
  std::map<std::string, int> first = RunScript(
      dir, kPrograms,
      "\"$T\" -q $(cat p$i.args) p$i.bas p$i.tap; echo p$i $? >>log; "
      "\"$L\" -w --labels p$i.tap l$i.bas 2>l$i.err; echo l$i $? >>log; "
      "\"$L\" -w --renumber p$i.tap r$i.bas 2>r$i.err; echo r$i $? >>log; "
      "\"$T\" -q $(cat e$i.args) e$i.bas e$i.tap; echo e$i $? >>log");
  for (int i = 0; i < kPrograms; ++i) {
    std::string n = std::to_string(i);
    SCOPED_TRACE(programs[static_cast<size_t>(i)].numbered);
    // Without these two tapes there is nothing to compare with, so the test stops here.
    ASSERT_EQ(0, StatusOf(first, "p" + n));
    ASSERT_EQ(0, StatusOf(first, "e" + n));
    EXPECT_EQ(0, StatusOf(first, "l" + n));
    int moved = StatusOf(first, "r" + n);  // 3 where a number cannot be followed
    EXPECT_TRUE(moved == 0 || moved == 3) << moved;
    // The lister ran with -w, so its messages hold the note without warnings, and the note's
    // switches are what the second step needs.
    WriteText(dir + "/l" + n + ".args", Joined(PrintedSwitches(ReadFile(dir + "/l" + n + ".err"))));
    std::vector<std::string> renumber = PrintedSwitches(ReadFile(dir + "/r" + n + ".err"));
    // Start 100 and step 5 are what Generate used for the expected text. The two must change
    // together.
    for (std::string& word : renumber) {
      if (word == "--labels") word = "--labels=100,5";
    }
    WriteText(dir + "/r" + n + ".args", Joined(renumber));
  }
  // Rebuild both listings with the switches the lister printed.
  std::map<std::string, int> second = RunScript(
      dir, kPrograms,
      "\"$T\" -q $(cat l$i.args) l$i.bas b$i.tap; echo b$i $? >>log; "
      "\"$T\" -q $(cat r$i.args) r$i.bas c$i.tap; echo c$i $? >>log");
  // These two counts feed the summary line at the end; the EXPECTs decide whether the test passes.
  int same = 0, renumbered = 0;
  for (int i = 0; i < kPrograms; ++i) {
    std::string n = std::to_string(i);
    SCOPED_TRACE(programs[static_cast<size_t>(i)].numbered);
    EXPECT_EQ(0, StatusOf(second, "b" + n)) << ReadFile(dir + "/l" + n + ".bas");
    EXPECT_EQ(0, StatusOf(second, "c" + n)) << ReadFile(dir + "/r" + n + ".bas");
    std::string tape = ReadFile(dir + "/p" + n + ".tap");
    // ValidateTap gives an empty string for a sound tape. Comparing two tapes alone would not
    // notice a fault that both share.
    EXPECT_EQ("", ValidateTap(tape));
    std::string rebuilt = ReadFile(dir + "/b" + n + ".tap");
    EXPECT_EQ(ToHex(tape), ToHex(rebuilt)) << ReadFile(dir + "/l" + n + ".bas");
    same += tape == rebuilt;
    std::string moved = ReadFile(dir + "/c" + n + ".tap");
    EXPECT_EQ(ToHex(ReadFile(dir + "/e" + n + ".tap")), ToHex(moved))
        << ReadFile(dir + "/r" + n + ".bas");
    // The check for empty keeps two tapes that were never written from counting as a match.
    renumbered += !moved.empty() && moved == ReadFile(dir + "/e" + n + ".tap");
  }
  std::filesystem::remove_all(dir);
  std::printf("label round trip: %d of %d programs (%d lines) back byte for byte, %d "
              "renumbered as expected\n",
              same, kPrograms, lines, renumbered);
}

}  // namespace

// --switch-line gives a numbered listing the line too.
TEST(ListWithLabels, SwitchLineOfANumberedListing) {
  RunOutcome tape = RunTambrix("10 CLS\n20 GO TO 10\n", {"-q", "-a20", "-sMY GAME", "prog.bas"});
  ListOutcome listed = RunLister(tape.Tap(), {"-q", "--switch-line", "prog.tap", "out.bas"});
  EXPECT_EQ(0, listed.exitStatus) << listed.err;
  EXPECT_EQ("#!tambrix -a20 -s'MY GAME'\n10 CLS\n20 GO TO 10\n", listed.listing);
  RunOutcome rebuilt = RunTambrix(listed.listing, {"-q", "prog.bas"});
  EXPECT_EQ(ToHex(tape.Tap()), ToHex(rebuilt.Tap()));
}

// A string that looks like zmakebas's escapes: the printed switches say
// --dialect=tambrix, so the rebuild gives no warning the tape does not
// deserve.
TEST(ListWithLabels, ALookalikeBackslashIsNoWarningOfTheRebuild) {
  RunOutcome tape = RunTambrix("10 PRINT \"C:\\a\"\n", {"-q", "-w", "prog.bas"});
  ListOutcome listed = RunLister(tape.Tap(), {"--switch-line", "prog.tap", "out.bas"});
  EXPECT_EQ(std::vector<std::string>{"--dialect=tambrix"}, PrintedSwitches(listed.err));
  EXPECT_EQ("#!tambrix --dialect=tambrix\n10 PRINT \"C:\\a\"\n", listed.listing);
  RunOutcome rebuilt = RunTambrix(listed.listing, {"-q", "prog.bas"});
  EXPECT_EQ("", rebuilt.out);
  EXPECT_EQ(ToHex(tape.Tap()), ToHex(rebuilt.Tap()));
}
