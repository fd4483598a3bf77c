#include "base/output_file.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// ---- Removal on a signal -------------------------------------------------
//
// The handler may only use what is async-signal-safe: the slots are
// claimed with atomics, and a slot's path and identity are filled in
// before it is marked live. Removing a file is checked against the
// identity, so a name that another process has since reused is left alone.

constexpr int CLEANUP_SLOTS = 64;
enum SlotState : int { SLOT_FREE, SLOT_BUSY, SLOT_LIVE };

struct CleanupSlot {
  std::atomic<int> state{SLOT_FREE};
  char* path = nullptr;
  dev_t device = 0;
  ino_t inode = 0;
};
CleanupSlot cleanupSlots[CLEANUP_SLOTS];

// SIGXFSZ: a file-size limit (ulimit -f) reached while the temporary grows.
constexpr int CLEANUP_SIGNALS[] = {SIGHUP, SIGINT, SIGPIPE, SIGTERM, SIGXFSZ};

extern "C" void RemoveTemporariesAndDie(int signal) {
  RemoveOutputTemporaries();
  // SA_RESETHAND has put the default action back; it takes effect once
  // the handler returns and the signal is unblocked.
  raise(signal);
}

// Only where the process left a signal at its default: a program with its
// own handlers (or one that ignores SIGHUP under nohup) keeps them.
bool InstallCleanupHandlers() {
  for (int signal : CLEANUP_SIGNALS) {
    struct sigaction old;
    if (sigaction(signal, nullptr, &old) != 0) continue;
    if ((old.sa_flags & SA_SIGINFO) || old.sa_handler != SIG_DFL) continue;
    struct sigaction action = {};
    action.sa_handler = RemoveTemporariesAndDie;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    sigaction(signal, &action, nullptr);
  }
  return true;
}

void EnsureCleanupHandlers() {
  static const bool installed = InstallCleanupHandlers();
  (void)installed;
}

// Holds the signals back while a file is made and registered, so that no
// signal falls between the two; they arrive when the guard ends.
struct SignalsHeld {
  sigset_t old;
  SignalsHeld() {
    EnsureCleanupHandlers();
    sigset_t held;
    sigemptyset(&held);
    for (int signal : CLEANUP_SIGNALS) sigaddset(&held, signal);
    pthread_sigmask(SIG_BLOCK, &held, &old);
  }
  ~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &old, nullptr); }
};

// -1 when every slot is taken: the file is then only removed by the run.
int RegisterForCleanup(const std::string& path, int fd) {
  EnsureCleanupHandlers();
  struct stat st;
  if (fstat(fd, &st) != 0) return -1;
  for (int i = 0; i < CLEANUP_SLOTS; ++i) {
    int expected = SLOT_FREE;
    if (!cleanupSlots[i].state.compare_exchange_strong(expected, SLOT_BUSY)) continue;
    CleanupSlot& slot = cleanupSlots[i];
    slot.path = strdup(path.c_str());
    slot.device = st.st_dev;
    slot.inode = st.st_ino;
    slot.state.store(slot.path ? SLOT_LIVE : SLOT_FREE);
    return slot.path ? i : -1;
  }
  return -1;
}

void Unregister(int& index) {
  if (index < 0) return;
  CleanupSlot& slot = cleanupSlots[index];
  slot.state.store(SLOT_BUSY);
  std::free(slot.path);
  slot.path = nullptr;
  slot.state.store(SLOT_FREE);
  index = -1;
}

// ---- Names ----------------------------------------------------------------

std::string FolderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

// The name with every symbolic link of its last part followed; a loop
// stops after as many links as the kernel follows, and its open fails.
std::string FollowLinks(const std::string& name) {
  std::string path = name;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    std::vector<char> buffer(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
    ssize_t length;
    while ((length = readlink(path.c_str(), buffer.data(), buffer.size())) >= 0 &&
           static_cast<size_t>(length) == buffer.size()) {
      buffer.resize(buffer.size() * 2);
    }
    if (length <= 0) return path;
    std::string link(buffer.data(), static_cast<size_t>(length));
    path = link[0] == '/' ? link : FolderOf(path) + link;
  }
  return path;
}

std::string RandomPart() {
  static const char LETTERS[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static std::atomic<unsigned> counter{0};
  unsigned char bytes[6];
  if (getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes)) {
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    unsigned long mix = static_cast<unsigned long>(now.tv_nsec) ^
                        (static_cast<unsigned long>(getpid()) << 20) ^ (counter++ * 2654435761u);
    for (unsigned char& b : bytes) {
      b = static_cast<unsigned char>(mix);
      mix = mix * 6364136223846793005u + 1442695040888963407u;
      mix ^= mix >> 29;
    }
  }
  std::string part;
  for (unsigned char b : bytes) part += LETTERS[b % (sizeof LETTERS - 1)];
  return part;
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// ---- Opening --------------------------------------------------------------

// Creates the temporary beside file.target with old's owner and mode
// (0666 less the umask when there is no old file), registered for removal
// on a signal. False, nothing left, when it cannot be made so.
bool OpenTemporary(OutputFile& file, const struct stat* old) {
  // The random part must fit a folder entry: a long name is shortened.
  std::string prefix = TemporaryPrefix(file.target);
  std::string folder = FolderOf(file.target);
  constexpr size_t MOST_PREFIX = 240;
  if (prefix.size() - folder.size() > MOST_PREFIX) {
    prefix = folder + prefix.substr(folder.size(), MOST_PREFIX - 9) + ".tambrix-";
  }
  SignalsHeld guard;  // until the temporary is registered
  int fd = -1;
  std::string name;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    name = prefix + RandomPart();
    fd = open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, old ? 0600 : 0666);
    if (fd < 0 && errno != EEXIST) return false;
  }
  if (fd < 0) return false;
  bool kept = true;
  if (old) {
    // The owner first: changing it clears the set-user-ID bits.
    if ((old->st_uid != geteuid() || old->st_gid != getegid()) &&
        fchown(fd, old->st_uid, old->st_gid) != 0) {
      kept = false;
    }
    if (kept && fchmod(fd, old->st_mode & 07777) != 0) kept = false;
  }
  FILE* stream = kept ? fdopen(fd, "wb") : nullptr;
  if (!stream) {
    int saved = errno;
    close(fd);
    unlink(name.c_str());
    errno = saved;
    return false;
  }
  file.stream = stream;
  file.temporary = name;
  file.cleanupSlot = RegisterForCleanup(name, fd);
  return true;
}

// Writing the file is allowed, as the effective user.
bool MayWrite(const std::string& path) {
  return faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
}

bool CopyFile(int from, FILE* to) {
  std::vector<char> buffer(1 << 16);
  off_t at = 0;
  for (;;) {
    ssize_t got = pread(from, buffer.data(), buffer.size(), at);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) return true;
    if (std::fwrite(buffer.data(), 1, static_cast<size_t>(got), to) !=
        static_cast<size_t>(got)) {
      return false;
    }
    at += got;
  }
}

// Opens and locks the file to append to, making it empty when there is
// none; the lock is taken again when the file was replaced while this run
// waited for it (the other run renamed its new tape over it).
bool LockOriginal(const std::string& name, OutputFile& file, struct stat& held) {
  for (int attempt = 0; attempt < 1000; ++attempt) {
    file.target = FollowLinks(name);
    const char* target = file.target.c_str();
    bool created = false;
    int fd, slot = -1;
    {
      SignalsHeld guard;  // until a file made here is registered
      fd = open(target, O_RDONLY | O_CLOEXEC);
      if (fd < 0 && errno == ENOENT) {
        fd = open(target, O_RDONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno == EEXIST) continue;
        created = fd >= 0;
        if (created) slot = RegisterForCleanup(file.target, fd);
      }
    }
    if (fd < 0) return false;
    // Waiting here, the run can still be interrupted.
    int locked;
    while ((locked = flock(fd, LOCK_EX)) != 0 && errno == EINTR) {
    }
    struct stat now;
    if (locked == 0 && fstat(fd, &held) == 0 && stat(target, &now) == 0 &&
        SameFile(held, now)) {
      file.original = fd;
      file.createdTarget = created;
      file.createdSlot = slot;
      return true;
    }
    int saved = errno;
    Unregister(slot);
    close(fd);
    if (locked != 0) {
      errno = saved;
      return false;
    }
  }
  errno = EAGAIN;
  return false;
}

bool OpenForAppend(const std::string& name, OutputFile& file) {
  struct stat held;
  if (!LockOriginal(name, file, held)) return false;
  if (!S_ISREG(held.st_mode) || !MayWrite(file.target)) {
    int saved = S_ISREG(held.st_mode) ? errno : EINVAL;
    AbandonOutputFile(file);
    errno = saved;
    return false;
  }
  if (held.st_nlink == 1 && OpenTemporary(file, &held)) {
    if (CopyFile(file.original, file.stream)) return true;
    int saved = errno;
    AbandonOutputFile(file);
    errno = saved;
    return false;
  }
  // In place: a failure cuts the file back to its old size.
  file.stream = std::fopen(file.target.c_str(), "ab");
  if (!file.stream) {
    int saved = errno;
    AbandonOutputFile(file);
    errno = saved;
    return false;
  }
  file.keptBytes = held.st_size;
  return true;
}

}  // namespace

void RemoveOutputTemporaries() {
  for (CleanupSlot& slot : cleanupSlots) {
    if (slot.state.load() != SLOT_LIVE) continue;
    struct stat st;
    if (stat(slot.path, &st) == 0 && st.st_dev == slot.device && st.st_ino == slot.inode) {
      unlink(slot.path);
    }
  }
}

std::string TemporaryPrefix(const std::string& target) {
  std::string folder = FolderOf(target);
  return folder + "." + target.substr(folder.size()) + ".tambrix-";
}

OutputFile::~OutputFile() {
  if (stream || original >= 0 || !temporary.empty()) AbandonOutputFile(*this);
}

bool OpenOutputFile(const std::string& name, OutputFile& file, OutputMode mode) {
  if (name == "-") {
    file.stream = stdout;
    file.standardOutput = true;
    return true;
  }
  struct stat st;
  bool exists = stat(name.c_str(), &st) == 0;
  if (exists && !S_ISREG(st.st_mode)) {
    file.target = name;
    file.stream = std::fopen(name.c_str(), mode == OutputMode::APPEND ? "ab" : "wb");
    return file.stream != nullptr;
  }
  if (mode == OutputMode::APPEND) return OpenForAppend(name, file);
  file.target = FollowLinks(name);
  if (exists && !MayWrite(file.target)) return false;
  if ((!exists || st.st_nlink == 1) && OpenTemporary(file, exists ? &st : nullptr)) {
    return true;
  }
  file.stream = std::fopen(file.target.c_str(), "wb");
  return file.stream != nullptr;
}

bool CommitOutputFile(OutputFile& file) {
  if (file.standardOutput) {
    file.stream = nullptr;
    return std::fflush(stdout) == 0;
  }
  // No fsync: it would take a third of a short run's time on every build.
  // ext4 and btrfs write the data of a file renamed over another before
  // the rename anyway; elsewhere a crash of the machine right after a run
  // may cost its tape, as it may any file a build writes.
  bool ok = file.stream && std::fflush(file.stream) == 0;
  if (file.stream) {
    int saved = errno;
    if (std::fclose(file.stream) != 0) {
      if (ok) saved = errno;
      ok = false;
    }
    errno = saved;
    file.stream = nullptr;
  }
  if (ok && !file.temporary.empty() &&
      rename(file.temporary.c_str(), file.target.c_str()) != 0) {
    ok = false;
  }
  if (!ok) {
    AbandonOutputFile(file);
    return false;
  }
  Unregister(file.cleanupSlot);
  file.temporary.clear();
  file.keptBytes = -1;
  file.createdTarget = false;
  Unregister(file.createdSlot);
  if (file.original >= 0) close(file.original);  // and with it the lock
  file.original = -1;
  return true;
}

void AbandonOutputFile(OutputFile& file) {
  int saved = errno;
  if (file.stream && !file.standardOutput) std::fclose(file.stream);
  file.stream = nullptr;
  if (!file.temporary.empty()) unlink(file.temporary.c_str());
  Unregister(file.cleanupSlot);
  file.temporary.clear();
  if (file.keptBytes >= 0) {
    if (truncate(file.target.c_str(), file.keptBytes) != 0) {
      // Nothing more can be done; the caller reports the first failure.
    }
    file.keptBytes = -1;
  }
  if (file.createdTarget && file.original >= 0) {
    // Still the empty file this run made, so no other run has used it.
    struct stat held, now;
    if (fstat(file.original, &held) == 0 && stat(file.target.c_str(), &now) == 0 &&
        SameFile(held, now) && now.st_size == 0) {
      unlink(file.target.c_str());
    }
  }
  file.createdTarget = false;
  Unregister(file.createdSlot);
  if (file.original >= 0) close(file.original);
  file.original = -1;
  errno = saved;
}
