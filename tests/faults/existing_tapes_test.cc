// Existing tapes survive runs that fail: a full disk, a write error or a
// signal while the tape is written or appended to leaves the old tape as
// it was; and the memory a run takes does not grow with its input.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "support/run_binary.h"

namespace {

struct Limits {
  rlim_t fileBytes = RLIM_INFINITY;    // RLIMIT_FSIZE: a disk that fills up
  bool fileSignal = false;             // reaching it sends SIGXFSZ (else EFBIG)
  rlim_t memoryBytes = RLIM_INFINITY;  // RLIMIT_AS, as ulimit -v sets it
};

struct LimitedRun {
  int status = -1;  // 128 + the signal when killed
  std::string out, err;
  std::map<std::string, std::string> files;  // every entry left, hidden ones too
};

// Runs binary with args in a fresh folder holding files, under limits,
// with standard input from input.
LimitedRun RunLimited(const std::string& binary, const std::vector<std::string>& args,
                      const Limits& limits, const std::map<std::string, std::string>& files,
                      const std::string& input = "/dev/null") {
  char pattern[] = "/tmp/tbx-limited-XXXXXX";
  std::string dir = mkdtemp(pattern);
  for (const auto& [name, bytes] : files) {
    FILE* f = std::fopen((dir + "/" + name).c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  std::string outPath = dir + ".out", errPath = dir + ".err";
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(127);
    int in = open(input.c_str(), O_RDONLY);
    int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    signal(SIGXFSZ, limits.fileSignal ? SIG_DFL : SIG_IGN);
    struct rlimit file = {limits.fileBytes, limits.fileBytes};
    struct rlimit memory = {limits.memoryBytes, limits.memoryBytes};
    setrlimit(RLIMIT_FSIZE, &file);
    setrlimit(RLIMIT_AS, &memory);
    std::vector<std::string> words = args;
    std::vector<char*> argv = {const_cast<char*>(binary.c_str())};
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    execv(binary.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  LimitedRun run;
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.out = ReadFile(outPath);
  run.err = ReadFile(errPath);
  unlink(outPath.c_str());
  unlink(errPath.c_str());
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      std::string name = e->d_name;
      if (name != "." && name != "..") run.files[name] = ReadFile(dir + "/" + name);
    }
    closedir(d);
  }
  std::system(("rm -rf '" + dir + "'").c_str());
  return run;
}

// About 32 KB of program: far more than the file-size limit below.
std::string LongListing() {
  std::string listing;
  for (int line = 1; line <= 300; ++line) {
    listing += std::to_string(line) + " REM " + std::string(100, 'x') + "\n";
  }
  return listing;
}

// `10 STOP`, as tambrix writes it.
const std::string kOldTape = FromHex(
    "13 00 00 00 20 20 20 20 20 20 20 20 20 20 06 00 00 80 06 00 80 "
    "08 00 FF 00 0A 02 00 E2 0D 18");

struct FailedRunCase {
  const char* what;
  std::vector<std::string> args;
  bool fileSignal;
  int status;
  std::string err;  // the message the run ends with, if any
};

TEST(ExistingTapes, AFailedRunLeavesTheOldTape) {
  const FailedRunCase cases[] = {
      {"a full disk while writing", {"-q", "prog.bas"}, false, 1,
       "ERROR - Write error: File too large\n"},
      {"a signal while writing", {"-q", "prog.bas"}, true, 128 + SIGXFSZ, ""},
      {"a full disk while appending", {"-q", "--append", "prog.bas"}, false, 1,
       "ERROR - Write error: File too large\n"},
      {"a signal while appending", {"-q", "--append", "prog.bas"}, true, 128 + SIGXFSZ, ""},
  };
  for (const FailedRunCase& c : cases) {
    SCOPED_TRACE(c.what);
    Limits limits;
    limits.fileBytes = 8192;
    limits.fileSignal = c.fileSignal;
    LimitedRun run = RunLimited(TAMBRIX_BINARY, c.args, limits,
                                {{"prog.bas", LongListing()}, {"prog.tap", kOldTape}});
    EXPECT_EQ(c.status, run.status);
    EXPECT_EQ(c.err, run.err);
    // The old tape, and no temporary file beside it.
    std::map<std::string, std::string> left = {{"prog.bas", LongListing()},
                                               {"prog.tap", kOldTape}};
    EXPECT_EQ(left.size(), run.files.size());
    EXPECT_EQ(ToHex(kOldTape), ToHex(run.files["prog.tap"]));
    for (const auto& [name, bytes] : run.files) EXPECT_TRUE(left.count(name)) << name;
  }
}

// Another run holding the tape's lock (here the test itself) makes an
// append wait, from before its check to the end of its write; it then
// appends to the tape as that run left it.
TEST(ExistingTapes, AnAppendWaitsForTheLockOfAnother) {
  char pattern[] = "/tmp/tbx-lock-XXXXXX";
  std::string dir = mkdtemp(pattern);
  // Removed however the test ends.
  std::unique_ptr<const std::string, void (*)(const std::string*)> removal(
      &dir, [](const std::string* d) { std::system(("rm -rf '" + *d + "'").c_str()); });
  std::string tape = dir + "/prog.tap";
  FILE* f = std::fopen((dir + "/prog.bas").c_str(), "wb");
  std::fputs("10 STOP\n", f);
  std::fclose(f);
  f = std::fopen(tape.c_str(), "wb");
  std::fwrite(kOldTape.data(), 1, kOldTape.size(), f);
  std::fclose(f);
  // Close-on-exec: a copy of the descriptor in the child would hold the lock.
  int held = open(tape.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_EQ(0, flock(held, LOCK_EX));
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(127);
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    execl(TAMBRIX_BINARY, TAMBRIX_BINARY, "-q", "--append", "prog.bas", nullptr);
    _exit(127);
  }
  // The other run changes the tape meanwhile, as an append of its own does.
  std::string grown = kOldTape + kOldTape;
  usleep(300 * 1000);
  int status = 0;
  EXPECT_EQ(0, waitpid(pid, &status, WNOHANG)) << "the append did not wait";
  EXPECT_EQ(ToHex(kOldTape), ToHex(ReadFile(tape)));
  ASSERT_EQ(static_cast<ssize_t>(kOldTape.size()),
            pwrite(held, kOldTape.data(), kOldTape.size(), static_cast<off_t>(kOldTape.size())));
  close(held);
  ASSERT_EQ(pid, waitpid(pid, &status, 0));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(ToHex(grown + kOldTape), ToHex(ReadFile(tape)));
}

// The sanitizers reserve more address space than any limit here allows.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

struct MemoryCase {
  const char* what;
  std::vector<std::string> args;
  std::string input;
  int status;
  std::string err;
};

// Inputs without end: the run stops at its bound with a message, in far
// less memory than the input.
TEST(ExistingTapes, ListingAnEndlessInputStopsAtItsBound) {
  if (kSanitized) GTEST_SKIP() << "address space limits and sanitizers do not mix";
  const MemoryCase cases[] = {
      {"a device", {"/dev/zero"}, "/dev/null", 1,
       "ERROR - /dev/zero is larger than 16 MiB, more than any tape holds\n"},
      {"standard input", {"-"}, "/dev/zero", 1,
       "ERROR - standard input is larger than 16 MiB, more than any tape holds\n"},
      {"in the gnu form", {"--diagnostics=gnu", "/dev/zero"}, "/dev/null", 1,
       "/dev/zero: error: /dev/zero is larger than 16 MiB, more than any tape holds\n"},
  };
  for (const MemoryCase& c : cases) {
    SCOPED_TRACE(c.what);
    Limits limits;
    limits.memoryBytes = rlim_t{100} << 20;
    LimitedRun run = RunLimited(TAMBRIX_LIST_BINARY, c.args, limits, {}, c.input);
    EXPECT_EQ(c.status, run.status);
    EXPECT_EQ(c.err, run.err);
  }
}

// Exactly the bound is still read (and judged); one byte more is not.
TEST(ExistingTapes, ListingReadsUpToItsBound) {
  char pattern[] = "/tmp/tbx-bound-XXXXXX";
  std::string dir = mkdtemp(pattern);
  std::string atBound = dir + "/at.tap", past = dir + "/past.tap";
  ASSERT_EQ(0, close(open(atBound.c_str(), O_WRONLY | O_CREAT, 0644)));
  ASSERT_EQ(0, truncate(atBound.c_str(), off_t{16} << 20));
  ASSERT_EQ(0, close(open(past.c_str(), O_WRONLY | O_CREAT, 0644)));
  ASSERT_EQ(0, truncate(past.c_str(), (off_t{16} << 20) + 1));
  std::string out, err;
  EXPECT_EQ(1, RunInFolder(dir, TAMBRIX_LIST_BINARY, {"at.tap"}, out, err));
  EXPECT_EQ("ERROR - at.tap is not a TAP file\n", err);
  EXPECT_EQ(1, RunInFolder(dir, TAMBRIX_LIST_BINARY, {"past.tap"}, out, err));
  EXPECT_EQ("ERROR - past.tap is larger than 16 MiB, more than any tape holds\n", err);
  std::system(("rm -rf '" + dir + "'").c_str());
}

// A tape of 48 MiB is appended to in 16 MiB of address space: it is
// checked and copied as it streams, never held whole.
TEST(ExistingTapes, AppendingToALargeTapeTakesLittleMemory) {
  if (kSanitized) GTEST_SKIP() << "address space limits and sanitizers do not mix";
  std::string data(65534, '\0');
  data[0] = '\xFF';
  for (size_t i = 1; i < data.size(); ++i) data[i] = static_cast<char>(i * 7);
  char sum = 0;
  for (char c : data) sum ^= c;
  std::string block = std::string{'\xFF', '\xFF'} + data + sum;  // length 65535
  std::string big;
  while (big.size() < (size_t{48} << 20)) big += block;
  Limits limits;
  limits.memoryBytes = rlim_t{16} << 20;
  LimitedRun run = RunLimited(TAMBRIX_BINARY, {"-q", "--append", "prog.bas"}, limits,
                              {{"prog.bas", "10 STOP\n"}, {"prog.tap", big}});
  EXPECT_EQ(0, run.status);
  EXPECT_EQ("", run.err);
  EXPECT_EQ(big.size() + kOldTape.size(), run.files["prog.tap"].size());
  EXPECT_TRUE(run.files["prog.tap"].compare(0, big.size(), big) == 0);
  EXPECT_EQ(ToHex(kOldTape), ToHex(run.files["prog.tap"].substr(big.size())));
  EXPECT_EQ(2u, run.files.size());
}

}  // namespace
