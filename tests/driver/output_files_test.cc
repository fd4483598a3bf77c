// What a user relies on when tambrix writes over an existing output, through
// the real binary: a symbolic link stays one and its target gets the tape,
// the file keeps its permissions, a new file gets the umask's, and nothing
// but the output is left in the folder.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "support/run_binary.h"

namespace {

struct Place {
  std::string path;
  Place() {
    char pattern[] = "/tmp/tbx-outputs-XXXXXX";
    path = mkdtemp(pattern);
  }
  ~Place() { std::system(("rm -rf '" + path + "'").c_str()); }
  std::string operator/(const std::string& name) const { return path + "/" + name; }
};

void Put(const std::string& path, const std::string& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

mode_t ModeOf(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

bool IsLink(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// Temporary files of tambrix's left in a folder.
int TemporariesIn(const std::string& folder) {
  int count = 0;
  if (DIR* d = opendir(folder.c_str())) {
    while (dirent* e = readdir(d)) count += std::strstr(e->d_name, ".tambrix-") != nullptr;
    closedir(d);
  }
  return count;
}

struct OutputCase {
  const char* what;
  bool append;
};

TEST(OutputFiles, LinksAndModesStay) {
  for (const OutputCase& c : {OutputCase{"written", false}, OutputCase{"appended", true}}) {
    SCOPED_TRACE(c.what);
    Place dir;
    Put(dir / "game.bas", "10 STOP\n");
    ASSERT_EQ(0, mkdir((dir / "tapes").c_str(), 0755));
    std::string old = c.append ? "" : "old";
    Put(dir / "tapes/real.tap", old);
    ASSERT_EQ(0, chmod((dir / "tapes/real.tap").c_str(), 0640));
    ASSERT_EQ(0, symlink("tapes/real.tap", (dir / "game.tap").c_str()));
    std::vector<std::string> args = {"-q", "game.bas", "game.tap"};
    if (c.append) args.insert(args.begin() + 1, "--append");
    std::string out, err;
    EXPECT_EQ(0, RunInFolder(dir.path, TAMBRIX_BINARY, args, out, err));
    EXPECT_EQ("", err);
    EXPECT_TRUE(IsLink(dir / "game.tap"));
    std::string tape = ReadFile(dir / "tapes/real.tap");
    EXPECT_EQ("", ValidateTap(tape));
    EXPECT_EQ(0640u, ModeOf(dir / "tapes/real.tap"));
    EXPECT_EQ(0, TemporariesIn(dir / "tapes"));
    EXPECT_EQ(0, TemporariesIn(dir.path));
  }
}

TEST(OutputFiles, ANewTapeGetsTheUmasksMode) {
  Place dir;
  Put(dir / "game.bas", "10 STOP\n");
  std::string out, err;
  EXPECT_EQ(0, RunInFolder(dir.path, "/bin/sh",
                           {"-c", "umask 027 && exec \"$0\" -q game.bas", TAMBRIX_BINARY}, out,
                           err));
  EXPECT_EQ(0640u, ModeOf(dir / "game.tap"));
  EXPECT_EQ(0, RunInFolder(dir.path, "/bin/sh",
                           {"-c", "umask 027 && exec \"$0\" -q --append game.bas new.tap",
                            TAMBRIX_BINARY},
                           out, err));
  EXPECT_EQ(0640u, ModeOf(dir / "new.tap"));
}

// Runs tambrix with args in dir as a user who is not root (root may write
// any file): the process's own user, or "nobody" under root. Returns the
// exit status and fills err.
int RunAsUser(const std::string& dir, const std::vector<std::string>& args, std::string& err) {
  std::string errPath = dir + ".err";
  pid_t pid = fork();
  if (pid == 0) {
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(126);
    if (chdir(dir.c_str()) != 0) _exit(127);
    FILE* errFile = std::freopen(errPath.c_str(), "w", stderr);
    if (!errFile) _exit(125);
    std::vector<std::string> words = args;
    std::vector<char*> argv = {const_cast<char*>(TAMBRIX_BINARY)};
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    execv(TAMBRIX_BINARY, argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  err = ReadFile(errPath);
  unlink(errPath.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// A file the user may not write stays refused, though its folder would
// take a new file beside it.
TEST(OutputFiles, AReadOnlyTapeIsNotReplaced) {
  Place dir;
  ASSERT_EQ(0, chmod(dir.path.c_str(), 0777));
  Put(dir / "game.bas", "10 STOP\n");
  Put(dir / "game.tap", "old");
  ASSERT_EQ(0, chmod((dir / "game.tap").c_str(), 0444));
  std::string err;
  int status = RunAsUser(dir.path, {"-q", "game.bas"}, err);
  // "nobody" may not reach the binary (a checkout under /root).
  if (status >= 125 && status <= 127) GTEST_SKIP() << "the binary cannot be run as nobody";
  EXPECT_EQ(1, status);
  EXPECT_EQ("ERROR - Cannot create output file: Permission denied\n", err);
  EXPECT_EQ(1, RunAsUser(dir.path, {"-q", "--append", "game.bas"}, err));
  EXPECT_EQ("ERROR - Cannot open output file: Permission denied\n", err);
  EXPECT_EQ("old", ReadFile(dir / "game.tap"));
}

}  // namespace
