// Faults of the world around a conversion: full disks, pipes, missing and
// self-overwriting files. Each ends with its message and status, and the
// source is never changed.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

constexpr const char* kListing = "10 PRINT \"hello\"\n20 STOP\n";

struct ShellRun {
  int status;
  std::string err;
  std::string source;  // the listing afterwards
};

// Runs `setup`, then tambrix with args, in a fresh folder holding prog.bas.
ShellRun RunInFolder(const std::string& setup, const std::string& args,
                     const std::string& sourceName = "prog.bas") {
  char tmpl[] = "/tmp/tbxworld-XXXXXX";
  std::string dir = mkdtemp(tmpl);
  std::ofstream(dir + "/" + sourceName) << kListing;
  std::string command = "cd '" + dir + "' && " + (setup.empty() ? "true" : setup) +
                        " && '" TAMBRIX_BINARY "' " + args +
                        " </dev/null >/dev/null 2>.err; echo $? > .status";
  EXPECT_EQ(0, std::system(command.c_str()));
  auto read = [&](const std::string& name) {
    std::ifstream in(dir + "/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  };
  ShellRun run{std::atoi(read(".status").c_str()), read(".err"), read(sourceName)};
  std::system(("rm -rf '" + dir + "'").c_str());
  return run;
}

struct WorldCase {
  const char* what;
  const char* setup;
  const char* args;
  const char* sourceName;
  int status;
  const char* message;  // must occur in stderr; "" when stderr stays empty
};

const WorldCase kCases[] = {
    {"full disk", "ln -s /dev/full prog.tap", "-q prog.bas", "prog.bas", 1,
     "ERROR - Write error: No space left on device"},
    {"output is the source by name", "", "-q game.tap", "game.tap", 1,
     "ERROR - Output file game.tap is the source file"},
    {"output is a hard link to the source", "ln prog.bas out.tap",
     "-q prog.bas out.tap", "prog.bas", 1,
     "ERROR - Output file out.tap is the source file"},
    {"output is a symbolic link to the source", "ln -s prog.bas out.tap",
     "-q prog.bas out.tap", "prog.bas", 1,
     "ERROR - Output file out.tap is the source file"},
    {"output in a missing folder", "", "-q prog.bas nowhere/out.tap", "prog.bas",
     1, "ERROR - Cannot create output file: No such file or directory"},
    {"missing source", "", "-q missing.bas", "prog.bas", 1,
     "ERROR - Cannot open source file: No such file or directory"},
    {"source is a folder", "mkdir dir.bas", "-q dir.bas", "prog.bas", 1,
     "ERROR - Cannot open source file: Is a directory"},
    // A FIFO cannot be rewound: the tape goes out whole at the end.
    {"output is a FIFO", "mkfifo prog.tap && (cat prog.tap >/dev/null &)",
     "-q prog.bas", "prog.bas", 0, ""},
};

TEST(WorldFaults, Table) {
  for (const WorldCase& c : kCases) {
    SCOPED_TRACE(c.what);
    ShellRun run = RunInFolder(c.setup, c.args, c.sourceName);
    EXPECT_EQ(c.status, run.status);
    if (*c.message == '\0') {
      EXPECT_EQ("", run.err);
    } else {
      EXPECT_NE(std::string::npos, run.err.find(c.message)) << run.err;
    }
    EXPECT_EQ(kListing, run.source);
  }
}

TEST(WorldFaults, UnwritableFolder) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes into any folder";
  ShellRun run = RunInFolder("mkdir ro && chmod 555 ro", "-q prog.bas ro/out.tap");
  EXPECT_EQ(1, run.status);
  EXPECT_NE(std::string::npos, run.err.find("ERROR - Cannot create output file: Permission denied"));
}

}  // namespace
