// OutputFile: nothing shows before the commit, the old file survives every
// failure, and what users rely on (links, modes, devices) is kept.
#include "base/output_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "base/fatal_handlers.h"
#include "support/run_binary.h"

namespace {

struct Folder {
  std::string path;
  Folder() {
    char pattern[] = "/tmp/tbx-output-XXXXXX";
    path = mkdtemp(pattern);
  }
  ~Folder() { std::system(("rm -rf '" + path + "'").c_str()); }
  std::string operator/(const std::string& name) const { return path + "/" + name; }
  std::vector<std::string> Entries() const;
};

// Every entry of a folder, hidden ones too, sorted.
std::vector<std::string> EntriesOf(const std::string& path) {
  std::vector<std::string> names;
  if (DIR* d = opendir(path.c_str())) {
    while (dirent* e = readdir(d)) {
      std::string name = e->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> Folder::Entries() const { return EntriesOf(path); }

void Put(const std::string& path, const std::string& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

mode_t ModeOf(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

mode_t Umask() {
  mode_t mask = umask(022);
  umask(mask);
  return mask;
}

TEST(OutputFile, NewFileShowsOnlyAtTheCommitWithTheUsualMode) {
  Folder dir;
  OutputFile out;
  ASSERT_TRUE(OpenOutputFile(dir / "game.tap", out));
  EXPECT_EQ(dir / "game.tap", out.target);
  EXPECT_EQ(0u, out.temporary.find(TemporaryPrefix(out.target)));
  EXPECT_EQ(dir.path + "/.game.tap.tambrix-", TemporaryPrefix(out.target));
  std::fputs("tape", out.stream);
  std::fflush(out.stream);
  // While it is written only the temporary is there.
  std::vector<std::string> entries = dir.Entries();
  ASSERT_EQ(1u, entries.size());
  EXPECT_EQ(0u, entries[0].find(".game.tap.tambrix-"));
  ASSERT_TRUE(CommitOutputFile(out));
  EXPECT_EQ(std::vector<std::string>{"game.tap"}, dir.Entries());
  EXPECT_EQ("tape", ReadFile(dir / "game.tap"));
  EXPECT_EQ(0666 & ~Umask(), ModeOf(dir / "game.tap"));
}

TEST(OutputFile, AbandonedOrDroppedLeavesTheOldFile) {
  Folder dir;
  Put(dir / "game.tap", "old");
  {
    OutputFile out;
    ASSERT_TRUE(OpenOutputFile(dir / "game.tap", out));
    std::fputs("new and longer", out.stream);
    std::fflush(out.stream);
    EXPECT_EQ("old", ReadFile(dir / "game.tap"));
    AbandonOutputFile(out);
    EXPECT_EQ(nullptr, out.stream);
  }
  EXPECT_EQ(std::vector<std::string>{"game.tap"}, dir.Entries());
  EXPECT_EQ("old", ReadFile(dir / "game.tap"));
  {
    OutputFile out;  // neither committed nor abandoned
    ASSERT_TRUE(OpenOutputFile(dir / "game.tap", out));
    std::fputs("new", out.stream);
  }
  EXPECT_EQ(std::vector<std::string>{"game.tap"}, dir.Entries());
  EXPECT_EQ("old", ReadFile(dir / "game.tap"));
}

TEST(OutputFile, SymbolicLinksStayAndTheirTargetKeepsItsMode) {
  Folder dir;
  ASSERT_EQ(0, mkdir((dir / "tapes").c_str(), 0777));
  Put(dir / "tapes/real.tap", "old");
  ASSERT_EQ(0, chmod((dir / "tapes/real.tap").c_str(), 0604));
  // Two links, the first relative to its own folder.
  ASSERT_EQ(0, symlink("tapes/real.tap", (dir / "near.tap").c_str()));
  ASSERT_EQ(0, symlink((dir / "near.tap").c_str(), (dir / "far.tap").c_str()));
  OutputFile out;
  ASSERT_TRUE(OpenOutputFile(dir / "far.tap", out));
  EXPECT_EQ(dir.path + "/tapes/real.tap", out.target);
  EXPECT_EQ(0u, out.temporary.find(dir.path + "/tapes/.real.tap.tambrix-"));
  std::fputs("new", out.stream);
  ASSERT_TRUE(CommitOutputFile(out));
  struct stat st;
  ASSERT_EQ(0, lstat((dir / "far.tap").c_str(), &st));
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  ASSERT_EQ(0, lstat((dir / "near.tap").c_str(), &st));
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ("new", ReadFile(dir / "tapes/real.tap"));
  EXPECT_EQ(0604u, ModeOf(dir / "tapes/real.tap"));
  EXPECT_EQ(std::vector<std::string>{"real.tap"}, EntriesOf(dir / "tapes"));
  // A link to no file yet: the file is made where it points.
  ASSERT_EQ(0, symlink("tapes/new.tap", (dir / "dangling.tap").c_str()));
  OutputFile fresh;
  ASSERT_TRUE(OpenOutputFile(dir / "dangling.tap", fresh));
  std::fputs("made", fresh.stream);
  ASSERT_TRUE(CommitOutputFile(fresh));
  EXPECT_EQ("made", ReadFile(dir / "tapes/new.tap"));
  ASSERT_EQ(0, lstat((dir / "dangling.tap").c_str(), &st));
  EXPECT_TRUE(S_ISLNK(st.st_mode));
}

TEST(OutputFile, OutputsThatAreNoRegularFileAreWrittenDirectly) {
  OutputFile null;
  ASSERT_TRUE(OpenOutputFile("/dev/null", null));
  EXPECT_EQ("", null.temporary);
  std::fputs("gone", null.stream);
  EXPECT_TRUE(CommitOutputFile(null));

  OutputFile full;
  ASSERT_TRUE(OpenOutputFile("/dev/full", full));
  std::fputs("gone", full.stream);
  EXPECT_FALSE(CommitOutputFile(full));
  EXPECT_EQ(ENOSPC, errno);

  OutputFile standard;
  ASSERT_TRUE(OpenOutputFile("-", standard));
  EXPECT_TRUE(standard.standardOutput);
  EXPECT_EQ(stdout, standard.stream);
  EXPECT_TRUE(CommitOutputFile(standard));
}

TEST(OutputFile, ANameThatCannotBeCreatedSetsErrno) {
  Folder dir;
  OutputFile out;
  EXPECT_FALSE(OpenOutputFile(dir / "none/game.tap", out));
  EXPECT_EQ(ENOENT, errno);
  EXPECT_EQ(std::vector<std::string>{}, dir.Entries());
}

TEST(OutputFile, HardLinkedFilesAreWrittenInPlace) {
  Folder dir;
  Put(dir / "a.tap", "old");
  ASSERT_EQ(0, link((dir / "a.tap").c_str(), (dir / "b.tap").c_str()));
  OutputFile out;
  ASSERT_TRUE(OpenOutputFile(dir / "a.tap", out));
  EXPECT_EQ("", out.temporary);
  std::fputs("new", out.stream);
  ASSERT_TRUE(CommitOutputFile(out));
  EXPECT_EQ("new", ReadFile(dir / "b.tap"));
}

// In place, an abandoned append is cut back to the old size.
TEST(OutputFile, HardLinkedFilesAreAppendedToInPlace) {
  Folder dir;
  Put(dir / "a.tap", "old");
  ASSERT_EQ(0, link((dir / "a.tap").c_str(), (dir / "b.tap").c_str()));
  OutputFile dropped;
  ASSERT_TRUE(OpenOutputFile(dir / "a.tap", dropped, OutputMode::APPEND));
  EXPECT_EQ("", dropped.temporary);
  std::fputs("+lost", dropped.stream);
  std::fflush(dropped.stream);
  AbandonOutputFile(dropped);
  EXPECT_EQ("old", ReadFile(dir / "b.tap"));
  OutputFile kept;
  ASSERT_TRUE(OpenOutputFile(dir / "a.tap", kept, OutputMode::APPEND));
  std::fputs("+new", kept.stream);
  ASSERT_TRUE(CommitOutputFile(kept));
  EXPECT_EQ("old+new", ReadFile(dir / "b.tap"));
}

TEST(OutputFile, AppendCopiesTheOldBytesAndHoldsTheLock) {
  Folder dir;
  Put(dir / "game.tap", "old");
  OutputFile out;
  ASSERT_TRUE(OpenOutputFile(dir / "game.tap", out, OutputMode::APPEND));
  ASSERT_GE(out.original, 0);
  // Another run's lock must wait.
  int other = open((dir / "game.tap").c_str(), O_RDONLY);
  EXPECT_NE(0, flock(other, LOCK_EX | LOCK_NB));
  EXPECT_EQ(EWOULDBLOCK, errno);
  std::fputs("+new", out.stream);
  ASSERT_TRUE(CommitOutputFile(out));
  EXPECT_EQ(-1, out.original);
  EXPECT_EQ("old+new", ReadFile(dir / "game.tap"));
  close(other);
  EXPECT_EQ(std::vector<std::string>{"game.tap"}, dir.Entries());

  // Abandoned: the old bytes alone.
  OutputFile dropped;
  ASSERT_TRUE(OpenOutputFile(dir / "game.tap", dropped, OutputMode::APPEND));
  std::fputs("+more", dropped.stream);
  AbandonOutputFile(dropped);
  EXPECT_EQ("old+new", ReadFile(dir / "game.tap"));
  EXPECT_EQ(std::vector<std::string>{"game.tap"}, dir.Entries());
}

TEST(OutputFile, AnAbandonedAppendToNoFileLeavesNone) {
  Folder dir;
  OutputFile out;
  ASSERT_TRUE(OpenOutputFile(dir / "game.tap", out, OutputMode::APPEND));
  std::fputs("new", out.stream);
  AbandonOutputFile(out);
  EXPECT_EQ(std::vector<std::string>{}, dir.Entries());
}

// A run stopped by SIGINT or SIGTERM while it writes leaves the old file
// and no temporary.
TEST(OutputFile, ASignalRemovesTheTemporary) {
  for (int signal : {SIGINT, SIGTERM}) {
    for (OutputMode mode : {OutputMode::REPLACE, OutputMode::APPEND}) {
      Folder dir;
      Put(dir / "game.tap", "old");
      pid_t child = fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        OutputFile out;
        if (!OpenOutputFile(dir / "game.tap", out, mode)) _exit(2);
        std::fputs("new", out.stream);
        std::fflush(out.stream);
        raise(signal);
        _exit(3);
      }
      int status = 0;
      ASSERT_EQ(child, waitpid(child, &status, 0));
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
      EXPECT_EQ(std::vector<std::string>{"game.tap"}, dir.Entries());
      EXPECT_EQ("old", ReadFile(dir / "game.tap"));
    }
  }
}

// Memory that runs out ends the process without unwinding: the fatal
// handler removes the temporaries (and a tape an append made) itself.
TEST(OutputFile, RunningOutOfMemoryLeavesNoTemporary) {
  for (OutputMode mode : {OutputMode::REPLACE, OutputMode::APPEND}) {
    Folder dir;
    Put(dir / "old.tap", "old");
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      if (!std::freopen("/dev/null", "w", stderr)) _exit(4);
      InstallFatalHandlers();
      OutputFile old, fresh;
      if (!OpenOutputFile(dir / "old.tap", old, mode) ||
          !OpenOutputFile(dir / "new.tap", fresh, mode)) {
        _exit(2);
      }
      std::fputs("new", old.stream);
      std::fflush(old.stream);
      std::get_new_handler()();
      _exit(3);
    }
    int status = 0;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    EXPECT_EQ(std::vector<std::string>{"old.tap"}, dir.Entries());
    EXPECT_EQ("old", ReadFile(dir / "old.tap"));
  }
}

}  // namespace
