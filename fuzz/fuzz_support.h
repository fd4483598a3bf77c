// What both fuzz targets share: their work files, the messages kept off
// the fuzzer's report stream, and the bound on the time one input may take.
#pragma once

#include <dirent.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// A folder of the target's own for its work files, "$TMPDIR/tambrix-fuzz-PID":
// emptied after each input (whatever names the run under test chose for its
// outputs and temporary files) and removed when the process ends.
struct WorkFiles {
  std::string Path(const std::string& name) {
    if (dir_.empty()) {
      const char* tmp = std::getenv("TMPDIR");
      dir_ = std::string(tmp && *tmp ? tmp : "/tmp") + "/tambrix-fuzz-" +
             std::to_string(getpid());
      if (mkdir(dir_.c_str(), 0700) != 0 && errno != EEXIST) std::abort();
    }
    return dir_ + "/" + name;
  }
  void Clear() const {
    if (dir_.empty()) return;
    DIR* d = opendir(dir_.c_str());
    if (!d) return;
    while (dirent* e = readdir(d)) {
      std::string name = e->d_name;
      if (name != "." && name != "..") unlink((dir_ + "/" + name).c_str());
    }
    closedir(d);
  }
  ~WorkFiles() {
    Clear();
    if (!dir_.empty()) rmdir(dir_.c_str());
  }

  std::string dir_;
};

// Messages of the run under test go to a null stream instead of stderr;
// the sanitizers and libFuzzer itself write to the descriptor, which
// stays, so that a crash is still reported.
struct QuietStderr {
  QuietStderr() {
    static FILE* null = std::fopen("/dev/null", "w");
    if (!null) std::abort();
    saved_ = stderr;
    stderr = null;
  }
  ~QuietStderr() {
    std::fflush(stderr);
    stderr = saved_;
  }

  FILE* saved_;  // the real stderr, for the fuzz target's own reports
};

// CPU time of this thread, in milliseconds: unlike the wall clock it does
// not grow when other processes take the machine.
inline double ThreadCpuMilliseconds() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// An input may take baseMs of CPU time plus msPerKiB for each KiB of it:
// a listing or a tape far larger than the usual ones is allowed more, but
// nothing that grows faster than its size for long. Aborts, for the fuzzer
// to keep the input.
inline void CheckCpuTime(double startMs, size_t inputSize, double baseMs, double msPerKiB) {
  double used = ThreadCpuMilliseconds() - startMs;
  double allowed = baseMs + msPerKiB * static_cast<double>(inputSize) / 1024.0;
  if (used > allowed) {
    std::fprintf(stderr, "slow input: %.0f ms of CPU time for %zu bytes (allowed %.0f)\n", used,
                 inputSize, allowed);
    std::abort();
  }
}
