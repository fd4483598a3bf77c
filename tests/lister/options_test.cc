// tambrix-list's command line: switches, long options, '-' for standard
// input and output, and what ends a run before any file is read.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "lister/lister_support.h"

namespace {

// Expected alone on standard output after a bad option or a wrong number of names; the --help
// cases expect kLongOptions right after it.
const char* const kUsage =
    "Usage: tambrix-list [-q] [-w] FileIn [FileOut]\n"
    "       -q = quiet: no line naming each program and its tambrix switches\n"
    "       -w = suppress generation of warnings\n";

const char* const kLongOptions =
    "       --help                   show this help and exit\n"
    "       --version                show the version and exit\n"
    "       --utf8                   pound, (C) and block graphics as UTF-8 characters\n"
    "       --split                  each program into a file: BASE-N-NAME.bas\n"
    "       --diagnostics=gnu|plain  gnu: messages as FILE: warning: TEXT, all on stderr\n"
    "       --blocks=DIR             the other blocks into DIR, and the tambrix command for the whole "
    "tape\n"
    "       --labels                 no line numbers: labels, for tambrix --labels\n"
    "       --renumber               --labels with no line keeping its number\n"
    "       --readable               blanks as the Spectrum's LIST shows them (the listing is then "
    "not exact)\n"
    "       --switch-line            the listing begins with #!tambrix and its switches (always "
    "with --labels)\n"
    "       --damaged                list a misread recording's program, warning of lines that may "
    "be wrong\n"
    "       --                       ends the switches: every later argument is a file name\n";

// The ten blanks are the default name of ProgramTap. Neither that name nor the default autostart
// of 32768 puts a switch on the line.
const char* const kProgramLine = "Program \"          \": tambrix\n";

struct OptionCase {
  const char* what;
  std::vector<std::string> args;
  int exitStatus;
  // Compared whole, so a message on the wrong stream fails the case twice.
  std::string out, err;
  // Must be in sorted order, because it is compared with names read out of a std::map.
  std::vector<std::string> files;  // left in the folder besides prog.tap
  // Last and with a default, so that rows fed from a named file can leave it out.
  bool imageOnStdin = false;
};

std::vector<OptionCase> Cases() {
  std::string usage = kUsage;
  return {
      {"--help", {"--help"}, 0, usage + kLongOptions, "", {}},
      {"--help reads no file", {"prog.tap", "out.bas", "--help"}, 0, usage + kLongOptions, "",
       {}},
      {"--version", {"--version", "prog.tap", "out.bas"}, 0, "tambrix-list 2.2\n", "", {}},
      {"an unknown long option", {"--output=out.bas", "prog.tap", "out.bas"}, 1, usage,
       "Unknown option \"--output=out.bas\"\n", {}},
      {"long options keep their case", {"--HELP"}, 1, usage, "Unknown option \"--HELP\"\n", {}},
      {"a value for an option that takes none", {"--version=2", "prog.tap"}, 1, usage,
       "Invalid option \"--version=2\"\n", {}},
      {"an empty value", {"--help=", "prog.tap"}, 1, usage, "Invalid option \"--help=\"\n", {}},
      // Past --help and --version, a refused value says why on a line of its own.
      {"--utf8 with a value", {"--utf8=yes", "prog.tap"}, 1, usage,
       "Invalid option \"--utf8=yes\"\n--utf8 takes no value\n", {}},
      {"--labels with a value", {"--labels=10", "prog.tap"}, 1, usage,
       "Invalid option \"--labels=10\"\n--labels takes no value\n", {}},
      {"--blocks with no value", {"--blocks", "prog.tap"}, 1, usage,
       "Invalid option \"--blocks\"\n--blocks needs a value: --blocks=DIR\n", {}},
      {"--blocks with an empty value", {"--blocks=", "prog.tap"}, 1, usage,
       "Invalid option \"--blocks=\"\nthe value is empty\n", {}},
      {"--diagnostics with another form", {"--diagnostics=clang", "prog.tap"}, 1, usage,
       "Invalid option \"--diagnostics=clang\"\nthe value is one of gnu|plain\n", {}},
      {"the reason in the gnu form", {"--diagnostics=gnu", "--split=%s%n", "prog.tap"}, 1, "",
       "tambrix-list: error: Invalid option \"--split=%s%n\"\n"
       "tambrix-list: note: --split takes no value\n" + usage, {}},
      {"a long option takes no next argument", {"--nosuch", "prog.tap"}, 1, usage,
       "Unknown option \"--nosuch\"\n", {}},
      // An unknown switch ends the run before any file is opened or made.
      {"an unknown switch", {"-o", "out.bas", "prog.tap"}, 1, usage, "Unknown switch 'o'\n", {}},
      {"an unknown switch after the names", {"prog.tap", "out.bas", "-x"}, 1, usage,
       "Unknown switch 'x'\n", {}},
      {"an unknown switch in capitals", {"-Z", "prog.tap"}, 1, usage, "Unknown switch 'Z'\n", {}},
      {"-- ends the switches", {"-q", "--", "-q"}, 1, "",
       "ERROR - Cannot open source file: No such file or directory\n", {}},
      {"after -- a long option is a file name", {"--", "--help"}, 1, "",
       "ERROR - Cannot open source file: No such file or directory\n", {}},
      {"-- then the names", {"--", "prog.tap", "out.bas"}, 0, "", kProgramLine, {"out.bas"}},
      {"-- alone", {"--"}, 1, usage, "", {}},
      {"- reads standard input", {"-"}, 0, "10 STOP\n", kProgramLine, {}, true},
      {"- reads standard input, into a file", {"-", "out.bas"}, 0, "", kProgramLine,
       {"out.bas"}, true},
      {"an empty standard input", {"-"}, 1, "", "ERROR - standard input is not a TAP file\n", {}},
      {"- writes standard output", {"prog.tap", "-"}, 0, "10 STOP\n", kProgramLine, {}},
      {"- for both", {"-q", "-", "-"}, 0, "10 STOP\n", "", {}, true},
      {"a third name", {"prog.tap", "-", "-"}, 1, usage, "", {}},
  };
}

TEST(TambrixListOptions, CommandLines) {
  std::string stopTap = ProgramTap(Record(10, "\xE2\r"));
  for (const OptionCase& c : Cases()) {
    SCOPED_TRACE(c.what);
    // Each run has a new folder, so an out.bas written for one case cannot be counted in the next.
    ListOutcome r = RunLister(stopTap, c.args, c.imageOnStdin);
    EXPECT_EQ(c.exitStatus, r.exitStatus);
    EXPECT_EQ(c.out, r.out);
    EXPECT_EQ(c.err, r.err);
    std::vector<std::string> left;
    for (const auto& [name, contents] : r.files) left.push_back(name);
    EXPECT_EQ(c.files, left);
    // Asked with count first, since operator[] would add an empty out.bas to the map. A file that
    // should be there but is not has already failed the comparison of names above.
    if (r.files.count("out.bas")) {
      EXPECT_EQ("10 STOP\n", r.files["out.bas"]);
    }
  }
}

}  // namespace
