// The bash completion file, run by bash as the completion of a command
// line: the words it offers for the word under the cursor.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "editors/editor_tools.h"
#include "support/run_binary.h"

namespace {

const std::string kCompletion = TAMBRIX_SOURCE_DIR "/completion/tambrix.bash";

// The sorted completions of the last word of `words` (words[0] the
// command), completed in `folder` with `path` first on PATH.
std::vector<std::string> Complete(const std::string& bash, const TempFolder& folder,
                                  const std::vector<std::string>& words,
                                  const std::string& path = "") {
  // The completion file is the first argument and is shifted away, which leaves the words of the
  // command line. Bash sets the COMP_ variables itself when a user presses Tab; here they are made
  // by hand. For tambrix and g, $# is 2, so COMP_CWORD is 1 and points at g.
  std::string script =
      "source \"$1\"\n"
      "shift\n"
      "COMP_WORDS=(\"$@\")\n"
      "COMP_CWORD=$(($# - 1))\n"
      "COMP_LINE=\"$*\"\n"
      "COMP_POINT=${#COMP_LINE}\n"
      "_tambrix \"$1\" \"${COMP_WORDS[COMP_CWORD]}\" \"${COMP_WORDS[COMP_CWORD-1]}\"\n"
      "printf '%s\\n' \"${COMPREPLY[@]}\"\n";
  // After -c and the script, bash takes the next argument as $0, so complete is a mere name and
  // the completion file arrives as $1.
  std::vector<std::string> args = {"-c", script, "complete", kCompletion};
  args.insert(args.end(), words.begin(), words.end());
  if (!path.empty()) {
    // env sets PATH for this one run and starts bash by its full path. The system folders stay
    // behind the test's own, so the usual commands are still found.
    args.insert(args.begin(), {"PATH=" + path + ":/usr/bin:/bin", bash, "--norc", "--noprofile"});
  } else {
    args.insert(args.begin(), {"--norc", "--noprofile"});
  }
  std::string out, err;
  int status = RunInFolder(folder.path, path.empty() ? bash : "/usr/bin/env", args, out, err);
  EXPECT_EQ(status, 0) << err;
  EXPECT_EQ(err, "");
  std::vector<std::string> found;
  for (const std::string& line : SplitLines(out)) {
    // printf prints one empty line for an empty COMPREPLY, so without this condition no
    // completions would look like one empty completion.
    if (!line.empty()) found.push_back(line);
  }
  // Sorted by byte value, which puts capitals before small letters and --plain before -q; the
  // expected lists must be written in that order.
  std::sort(found.begin(), found.end());
  return found;
}

void MakeFiles(const TempFolder& folder) {
  for (const char* name : {"game.bas", "GAME2.BAS", "x.zxbas", "notes.txt", "tape.tap",
                           "OLD.TAP", "sub/inner.bas", "disk.dsk", "game.p3d"}) {
    folder.Write(name, "");
  }
}

// Every "--name" that a program's --help shows, with "=" where it takes a
// value, as the completion must offer them.
std::set<std::string> LongOptionsInHelp(const std::string& binary) {
  std::string out, err;
  RunInFolder("/tmp", binary, {"--help"}, out, err);
  std::set<std::string> options;
  for (const std::string& line : SplitLines(out)) {
    size_t start = line.find_first_not_of(' ');
    // An option counts where it is the first thing on its line, after blanks. One named within a
    // description is passed over.
    if (start == std::string::npos || line.compare(start, 2, "--") != 0) continue;
    // The name ends at the first blank, [ or =, whichever comes first: --code=FILE@ADDRESS[:NAME]
    // gives --code= alone, since its [ belongs to the value, while --colour[=WHEN] gives both
    // --colour and --colour=. With none of the three the rest of the line is the name.
    size_t end = line.find_first_of(" [=", start);
    std::string name = line.substr(start, end - start);
    if (end != std::string::npos && line[end] == '=') {
      options.insert(name + "=");
    } else if (end != std::string::npos && line[end] == '[') {
      options.insert(name);
      options.insert(name + "=");
    } else {
      options.insert(name);
    }
  }
  return options;
}

using Words = std::vector<std::string>;

TEST(BashCompletion, OffersListingsTapesAndFoldersByPlace) {
  std::string bash = FindProgram("bash");
  ASSERT_FALSE(bash.empty());
  TempFolder folder;
  MakeFiles(folder);
  const std::string tambrix = TAMBRIX_BINARY, lister = TAMBRIX_LIST_BINARY;
  struct Case {
    const char* what;
    Words words;
    Words expected;
  };
  const Case cases[] = {
      {"FileIn of tambrix: listings and folders", {tambrix, ""},
       {"GAME2.BAS", "game.bas", "sub", "x.zxbas"}},
      {"a started name", {tambrix, "g"}, {"game.bas"}},
      {"inside a folder", {tambrix, "sub/"}, {"sub/inner.bas"}},
      {"switches are no file names", {tambrix, "-q", "-a10", ""},
       {"GAME2.BAS", "game.bas", "sub", "x.zxbas"}},
      {"FileOut of tambrix: tapes and folders", {tambrix, "game.bas", ""},
       {"OLD.TAP", "sub", "tape.tap"}},
      {"nothing after FileOut", {tambrix, "game.bas", "tape.tap", ""}, {}},
      {"after -- a dash starts a name", {tambrix, "--", "-"}, {}},
      {"after -- names count", {tambrix, "--", "game.bas", "t"}, {"tape.tap"}},
      {"FileIn of tambrix-list: tapes", {lister, ""}, {"OLD.TAP", "sub", "tape.tap"}},
      {"FileOut of tambrix-list: listings", {lister, "tape.tap", "x"}, {"x.zxbas"}},
      {"a long option's value is no file name", {tambrix, "--nosuch", "=", ""}, {}},
      {"FileOut of --format: its extension", {tambrix, "--format", "=", "dsk", "game.bas", ""},
       {"disk.dsk", "sub"}},
      {"FileOut of --format=plus3dos: .p3d", {tambrix, "game.bas", "--format", "=", "plus3dos", ""},
       {"game.p3d", "sub"}},
      // The block options' values begin with a file name; --blocks= takes a folder.
      {"--screen= takes any file", {tambrix, "--screen", "=", "n"}, {"notes.txt"}},
      {"--code= takes any file", {tambrix, "--code", "=", ""},
       {"GAME2.BAS", "OLD.TAP", "disk.dsk", "game.bas", "game.p3d", "notes.txt", "sub", "tape.tap",
        "x.zxbas"}},
      {"--block= inside a folder", {tambrix, "--block", "=", "sub/"}, {"sub/inner.bas"}},
      {"--headerless= a started name", {tambrix, "--headerless", "=", "t"}, {"tape.tap"}},
      {"--blocks= takes folders", {lister, "--blocks", "=", ""}, {"sub"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Complete(bash, folder, c.words), c.expected) << c.what;
  }
}

TEST(BashCompletion, OffersTheSwitchesAndLongOptionsOfEachProgramsHelp) {
  std::string bash = FindProgram("bash");
  ASSERT_FALSE(bash.empty());
  TempFolder folder;
  const std::string tambrix = TAMBRIX_BINARY, lister = TAMBRIX_LIST_BINARY;
  std::set<std::string> tambrixLong = LongOptionsInHelp(tambrix);
  // An empty set from a help that could not be read would match a completion that offers no long
  // options, so two known names are asked for first.
  EXPECT_TRUE(tambrixLong.count("--help") && tambrixLong.count("--version"));
  // The switches are written out here and not read from the help, so a new one must be added to
  // this list by hand.
  Words all = {"-a", "-c", "-e", "-n", "-q", "-s", "-w"};
  all.insert(all.end(), tambrixLong.begin(), tambrixLong.end());
  std::sort(all.begin(), all.end());
  EXPECT_EQ(Complete(bash, folder, {tambrix, "-"}), all);
  EXPECT_EQ(Complete(bash, folder, {tambrix, "--"}), Words(tambrixLong.begin(), tambrixLong.end()));
  EXPECT_EQ(Complete(bash, folder, {tambrix, "--vers"}), Words{"--version"});
  EXPECT_EQ(Complete(bash, folder, {tambrix, "game.bas", "-q"}), Words{"-q"});

  std::set<std::string> listerLong = LongOptionsInHelp(lister);
  Words listerAll = {"-q", "-w"};
  listerAll.insert(listerAll.end(), listerLong.begin(), listerLong.end());
  std::sort(listerAll.begin(), listerAll.end());
  EXPECT_EQ(Complete(bash, folder, {lister, "-"}), listerAll);
}

// A program found on PATH by its name, whose --help shows options of every
// kind: plain, with a value, with an optional value, with a list of values.
TEST(BashCompletion, ReadsOptionsOfEveryKindFromTheProgramOnPath) {
  std::string bash = FindProgram("bash");
  ASSERT_FALSE(bash.empty());
  TempFolder folder;
  MakeFiles(folder);
  folder.Write("bin/tambrix",
               "#!/bin/sh\n"
               "echo 'Usage: TAMBRIX [-q] FileIn [FileOut]'\n"
               "echo '       -q = quiet'\n"
               "echo '       -x = a new switch'\n"
               "echo '       --plain            no value'\n"
               "echo '       --format=NAME      a value'\n"
               "echo '       --colour[=WHEN]    a value or none'\n"
               "echo '       --mode=fast|slow|exact one of three'\n"
               "echo '       --tint[=red|green] one of two or none'\n");
  std::string program = folder.path + "/bin/tambrix";
  // The file is written without the right to run, and the completion has to run it to read its
  // help.
  ASSERT_EQ(chmod(program.c_str(), 0755), 0);
  std::string path = folder.path + "/bin";
  EXPECT_EQ(Complete(bash, folder, {"tambrix", "-"}, path),
            (Words{"--colour", "--colour=", "--format=", "--mode=", "--plain", "--tint", "--tint=",
                   "-q", "-x"}));
  EXPECT_EQ(Complete(bash, folder, {"tambrix", "--f"}, path), Words{"--format="});
  // Bash hands "--mode=" over as "--mode" and "=".
  EXPECT_EQ(Complete(bash, folder, {"tambrix", "--mode", "="}, path),
            (Words{"exact", "fast", "slow"}));
  EXPECT_EQ(Complete(bash, folder, {"tambrix", "--mode", "=", "s"}, path), Words{"slow"});
  EXPECT_EQ(Complete(bash, folder, {"tambrix", "--tint", "=", ""}, path),
            (Words{"green", "red"}));
  // NAME is one word and not a list of choices, so there is nothing to offer, unlike
  // fast|slow|exact above.
  EXPECT_EQ(Complete(bash, folder, {"tambrix", "--format", "=", ""}, path), Words{});
  // A value does not count as a file name.
  EXPECT_EQ(Complete(bash, folder, {"tambrix", "--mode", "=", "fast", "g"}, path),
            Words{"game.bas"});
  // Not on PATH: no options, and no error.
  EXPECT_EQ(Complete(bash, folder, {"tambrix-none", "-"}, path), Words{});
}

}  // namespace
