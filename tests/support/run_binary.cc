/*
 * Runs the binary under test in a throwaway folder under /tmp, gathers its exit status, its output
 * and the files it leaves, and checks the tapes among them. RunTambrix writes one listing and goes
 * through RunInFolder; RunTambrixIn forks for itself, so that it can connect pipes, FIFOs, links
 * and a full device to the run. Both read the folder back before RemoveTree deletes it, and report
 * a bad tape as a failure of the calling test. The tape checks return text in which each problem
 * ends with "; " and an empty string means none was found, so results can be joined with +.
 */
#include "support/run_binary.h"

#include <gtest/gtest.h>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

// Binary mode keeps the bytes as they are. A file that cannot be opened gives an empty string,
// just as an empty file does.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

namespace {

void RemoveTree(const std::string& dir) {
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      std::string name = e->d_name;
      if (name == "." || name == "..") continue;
      std::string path = dir + "/" + name;
      struct stat st;
      // lstat looks at the entry itself, so a link to a folder is unlinked and the folder it
      // points to is left alone.
      if (lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        RemoveTree(path);
      } else {
        unlink(path.c_str());
      }
    }
    closedir(d);
  }
  // rmdir takes only an empty folder, so it has to come after the entries are gone.
  rmdir(dir.c_str());
}

}  // namespace

// Returns the exit status, or 128 plus the signal number: a run ended by SIGKILL, signal 9, gives
// 137. The two streams go to hidden files in dir, so no reader has to keep up with the run; they
// are read after it has ended and then removed, which keeps them out of the caller's view of the
// folder.
int RunInFolder(const std::string& dir, const std::string& binary,
                const std::vector<std::string>& args, std::string& out,
                std::string& err) {
  std::string outPath = dir + "/.stdout", errPath = dir + "/.stderr";
  pid_t pid = fork();
  if (pid == 0) {
    // _exit leaves at once, without flushing the stdio buffers or running the exit handlers that
    // the child inherited from the test process.
    if (chdir(dir.c_str()) != 0) _exit(127);
    int in = open("/dev/null", O_RDONLY);
    int outFd = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int errFd = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(in, 0);
    dup2(outFd, 1);
    dup2(errFd, 2);
    // execv wants writable strings and a null pointer at the end. The pointers reach into copy and
    // program, so neither may change once argv is filled.
    std::vector<std::string> copy = args;
    std::vector<char*> argv;
    std::string program = binary;
    argv.push_back(program.data());
    for (std::string& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  out = ReadFile(outPath);
  err = ReadFile(errPath);
  unlink(outPath.c_str());
  unlink(errPath.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// A name the run left no file under gives an empty string.
std::string RunOutcome::Tap(const std::string& name) const {
  auto it = files.find(name);
  return it == files.end() ? std::string() : it->second;
}

RunOutcome RunTambrix(const std::string& listing,
                      const std::vector<std::string>& args,
                      const std::string& source,
                      const std::map<std::string, std::string>& files) {
  char tmpl[] = "/tmp/tbxtest-XXXXXX";
  std::string dir = mkdtemp(tmpl);
  {
    // The inner scope closes the stream, so the listing is fully written before the child opens
    // it.
    std::ofstream src(dir + "/" + source, std::ios::binary);
    src << listing;
  }
  for (const auto& [name, contents] : files) {
    std::ofstream file(dir + "/" + name, std::ios::binary);
    file << contents;
  }
  // With one of these options the tape goes to ValidateWholeTape, because ValidateTap accepts
  // exactly two blocks. The options match by prefix, since most carry a value after the equals
  // sign.
  bool wholeTape = false;
  for (const std::string& a : args) {
    for (const char* option : {"--code=", "--screen=", "--headerless=", "--block=", "--append"}) {
      wholeTape |= a.rfind(option, 0) == 0;
    }
  }
  RunOutcome r;
  r.exitStatus = RunInFolder(dir, TAMBRIX_BINARY, args, r.out, r.err);
  // A run that reports a write error may leave a tape cut short, so its tapes are collected but
  // not checked.
  bool wroteTaps = r.err.find("Write error") == std::string::npos;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      std::string name = e->d_name;
      if (name == "." || name == ".." || name == ".stdout" || name == ".stderr") continue;
      std::string path = dir + "/" + name;
      struct stat st;
      // Only plain files: a link to /dev/full would read for ever.
      if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        r.files[name] = "<not a regular file>";
        continue;
      }
      r.files[name] = ReadFile(path);
      bool isTap = name.size() > 4 && (name.ends_with(".tap") || name.ends_with(".TAP"));
      // A file the run was given and left as it was is no tape it wrote.
      bool untouched = files.count(name) && files.at(name) == r.files[name];
      if (isTap && wroteTaps && name != source && !untouched) {
        std::string problems = wholeTape ? ValidateWholeTape(r.files[name]) +
                                               TzxlistChecksumProblems(path)
                                         : ValidateTap(r.files[name]) + TzxlistProblems(path);
        if (!problems.empty()) ADD_FAILURE() << name << ": " << problems;
      }
    }
    closedir(d);
  }
  RemoveTree(dir);
  return r;
}

// Returns the body of each program line. The header block takes 2 length bytes and 19 of content,
// so the data block's length is at offset 21, its flag at 23 and the first line at 24.
std::vector<std::string> TapBodies(const std::string& tap) {
  std::vector<std::string> bodies;
  if (tap.size() < 25) return bodies;
  size_t blockLength = static_cast<uint8_t>(tap[21]) | static_cast<uint8_t>(tap[22]) << 8;
  // The block length counts the flag and the checksum: a length of 10 leaves 8 bytes of lines,
  // offsets 24 to 31.
  size_t end = 24 + (blockLength >= 2 ? blockLength - 2 : 0);
  if (end > tap.size()) end = tap.size();
  for (size_t i = 24; i + 4 <= end;) {
    size_t size = static_cast<uint8_t>(tap[i + 2]) | static_cast<uint8_t>(tap[i + 3]) << 8;
    // A size that reaches past the tape gives a shortened body, as substr stops at the end; i then
    // lies beyond end and the loop is over.
    bodies.push_back(tap.substr(i + 4, size));
    i += 4 + size;
  }
  return bodies;
}

// Pairs up digits and skips spaces wherever they stand, so "0D 41" and "0D41" give the same two
// bytes. A single digit left at the end is dropped.
std::string FromHex(const std::string& hex) {
  std::string bytes, digits;
  for (char c : hex) {
    if (c == ' ') continue;
    digits += c;
    if (digits.size() == 2) {
      bytes += static_cast<char>(std::strtol(digits.c_str(), nullptr, 16));
      digits.clear();
    }
  }
  return bytes;
}

std::string ToHex(const std::string& bytes) {
  std::string hex;
  char buf[4];
  // With a signed char the byte FF would be widened to FFFFFFFF; unsigned keeps it to two digits,
  // which with a space and the final zero just fill buf.
  for (unsigned char c : bytes) {
    std::snprintf(buf, sizeof buf, hex.empty() ? "%02X" : " %02X", c);
    hex += buf;
  }
  return hex;
}

// Checks a tape that holds one program and nothing else: block lengths, checksums, header fields,
// then the lines. A broken length ends the check at once, because the next block or line can no
// longer be found; other problems are gathered.
std::string ValidateTap(const std::string& tap) {
  // The cast to uint8_t comes first so that a byte from 80 up does not turn negative and spoil the
  // lengths put together by shifting.
  auto byte = [&](size_t i) { return static_cast<unsigned>(static_cast<uint8_t>(tap[i])); };
  std::string problems;
  size_t i = 0;
  std::vector<std::pair<size_t, size_t>> blocks;  // start, length
  while (i < tap.size()) {
    if (i + 2 > tap.size()) return "truncated block length; ";
    size_t length = byte(i) | byte(i + 1) << 8;
    if (length < 2 || i + 2 + length > tap.size()) return "block runs past the end; ";
    uint8_t sum = 0;
    // The checksum is the XOR of the flag and all content bytes, and is stored as the block's last
    // byte, which the loop leaves out.
    for (size_t k = 0; k + 1 < length; ++k) sum ^= static_cast<uint8_t>(tap[i + 2 + k]);
    if (sum != byte(i + 1 + length)) problems += "bad checksum; ";
    blocks.push_back({i + 2, length});
    i += 2 + length;
  }
  if (blocks.size() != 2) return problems + "expected 2 blocks; ";
  auto [h, hl] = blocks[0];
  auto [d, dl] = blocks[1];
  if (hl != 19 || byte(h) != 0x00 || byte(h + 1) != 0) problems += "no program header; ";
  if (byte(d) != 0xFF) problems += "data flag not FF; ";
  // Offsets count from the flag byte: the data length is at 12 and the length of the program
  // without its variables at 16. Requiring both to be equal means the tape carries no variables.
  size_t dataLength = byte(h + 12) | byte(h + 13) << 8;
  size_t programLength = byte(h + 16) | byte(h + 17) << 8;
  if (dataLength != dl - 2) problems += "header length differs from data block; ";
  if (programLength != dataLength) problems += "program length differs; ";
  // The data block must be whole LineRecords.
  size_t p = d + 1, end = d + dl - 1;
  while (p < end) {
    if (p + 4 > end) return problems + "record head cut; ";
    size_t size = byte(p + 2) | byte(p + 3) << 8;
    // A size of 5 puts the body at p + 4 to p + 8, so its last byte is at p + 3 + size. The bound
    // and the zero test come first: with size 0 that offset would be the size field itself.
    if (p + 4 + size > end || size == 0 || byte(p + 3 + size) != 0x0D) {
      return problems + "record not ended by 0D; ";
    }
    p += 4 + size;
  }
  return problems;
}

// Checks lengths and checksums for any number of blocks. If the first is a program header, the
// first two blocks are cut out and put through ValidateTap too; a tape that starts otherwise gets
// the block checks alone.
std::string ValidateWholeTape(const std::string& tap) {
  auto byte = [&](size_t i) { return static_cast<unsigned>(static_cast<uint8_t>(tap[i])); };
  std::string problems;
  size_t i = 0, blocks = 0, programEnd = 0;
  while (i < tap.size()) {
    if (i + 2 > tap.size()) return problems + "truncated block length; ";
    size_t length = byte(i) | byte(i + 1) << 8;
    if (length < 2 || i + 2 + length > tap.size()) return problems + "block runs past the end; ";
    uint8_t sum = 0;
    for (size_t k = 0; k + 1 < length; ++k) sum ^= static_cast<uint8_t>(tap[i + 2 + k]);
    if (sum != byte(i + 1 + length)) {
      problems += "bad checksum in block " + std::to_string(blocks + 1) + "; ";
    }
    i += 2 + length;
    if (++blocks == 2) programEnd = i;
  }
  bool startsWithProgram = tap.size() >= 5 && byte(0) == 19 && byte(1) == 0 && byte(2) == 0 &&
                           byte(3) == 0;
  if (startsWithProgram && programEnd > 0) problems += ValidateTap(tap.substr(0, programEnd));
  return problems;
}

namespace {

// status receives what pclose returns, a wait status to be taken apart with WIFEXITED, or -1 if
// the command could not be started.
std::string TzxlistOutput(const std::string& path, int& status) {
  std::string command = "tzxlist '" + path + "' 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) {
    status = -1;
    return "";
  }
  std::string text;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) text.append(buf, n);
  status = pclose(pipe);
  return text;
}

}  // namespace

std::string TzxlistChecksumProblems(const std::string& path) {
  // The shell is asked once per process. Without tzxlist the check reports no problem, so the
  // tests also run where it is missing.
  static const bool installed = std::system("command -v tzxlist >/dev/null 2>&1") == 0;
  if (!installed) return "";
  int status = 0;
  std::string text = TzxlistOutput(path, status);
  std::string problems;
  if (status == -1) return "cannot run tzxlist; ";
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    problems += "tzxlist exit status " + std::to_string(WEXITSTATUS(status)) + "; ";
  }
  if (text.find("(FAIL)") != std::string::npos) problems += "tzxlist checksum FAIL; ";
  return problems;
}

// Beyond the exit status and the checksums, this compares the first length shown for a header with
// the first shown for a data block, which suits a tape with one program.
std::string TzxlistProblems(const std::string& path) {
  static const bool installed = std::system("command -v tzxlist >/dev/null 2>&1") == 0;
  if (!installed) return "";
  std::string command = "tzxlist '" + path + "' 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return "cannot run tzxlist; ";
  std::string text;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) text.append(buf, n);
  int status = pclose(pipe);
  std::string problems;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    problems += "tzxlist exit status " + std::to_string(WEXITSTATUS(status)) + "; ";
  }
  if (text.find("(FAIL)") != std::string::npos) problems += "tzxlist checksum FAIL; ";
  size_t header = text.find("zxlength: ");
  size_t data = text.find("Datablock length: ");
  if (header == std::string::npos || data == std::string::npos) {
    problems += "tzxlist shows no program and data block; ";
  } else if (std::atol(text.c_str() + header + 10) != std::atol(text.c_str() + data + 18)) {
    // The 10 and 18 skip the search texts themselves, leaving atol at the digits; it stops at the
    // first character that is no digit.
    problems += "tzxlist: header length differs from data block; ";
  }
  return problems;
}

namespace {

// All of a descriptor's bytes up to its end; closes it.
std::string Drain(int fd) {
  std::string bytes;
  char buf[8192];
  for (;;) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    // Zero means that every write end is closed, so the parent must not keep one open. An error
    // ends the reading too, and the bytes read so far are kept.
    if (n <= 0) break;
    bytes.append(buf, static_cast<size_t>(n));
  }
  close(fd);
  return bytes;
}

// A write to a pipe may take only part of the bytes, so done marks where to go on. Closing the
// descriptor is what tells the run that its input has ended.
void Feed(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // the run stopped reading
    done += static_cast<size_t>(n);
  }
  close(fd);
}

// Keys are paths relative to top, such as "sub/a.tap", and a folder has an entry of its own. Links
// are not followed and FIFOs are not opened, since opening one could wait for ever.
void ListTree(const std::string& top, const std::string& relative,
              std::map<std::string, std::string>& files) {
  std::string dir = relative.empty() ? top : top + "/" + relative;
  DIR* d = opendir(dir.c_str());
  if (!d) return;
  while (dirent* e = readdir(d)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    if (relative.empty() && (name == ".stdin" || name == ".stdout" || name == ".stderr")) {
      continue;
    }
    std::string path = relative.empty() ? name : relative + "/" + name;
    struct stat st;
    if (lstat((top + "/" + path).c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      files[path] = "<folder>";
      ListTree(top, path, files);
    } else if (S_ISREG(st.st_mode)) {
      files[path] = ReadFile(top + "/" + path);
    } else {
      files[path] = "<not a regular file>";
    }
  }
  closedir(d);
}

}  // namespace

SetupOutcome RunTambrixIn(const RunSetup& setup, const std::vector<std::string>& args) {
  char tmpl[] = "/tmp/tbxrun-XXXXXX";
  std::string dir = mkdtemp(tmpl);
  // Folders come first, because files, links and FIFOs may be placed inside them.
  for (const std::string& folder : setup.folders) {
    EXPECT_EQ(0, mkdir((dir + "/" + folder).c_str(), 0700)) << folder;
  }
  for (const auto& [name, bytes] : setup.files) {
    std::ofstream(dir + "/" + name, std::ios::binary) << bytes;
  }
  for (const auto& [name, target] : setup.links) {
    EXPECT_EQ(0, symlink(target.c_str(), (dir + "/" + name).c_str())) << name;
  }
  for (const std::string& fifo : setup.fifos) {
    EXPECT_EQ(0, mkfifo((dir + "/" + fifo).c_str(), 0600)) << fifo;
  }
  std::string inPath = dir + "/.stdin", outPath = dir + "/.stdout", errPath = dir + "/.stderr";
  if (setup.input == Stream::FILE) {
    std::ofstream(inPath, std::ios::binary) << setup.inputBytes;
  }
  std::string workDir = setup.workFolder.empty() ? dir : dir + "/" + setup.workFolder;

  // Everything the child needs is made before it exists: between fork and
  // exec it only opens and moves descriptors.
  std::vector<std::string> copy = args;
  std::string program = TAMBRIX_BINARY;
  std::vector<char*> argv;
  argv.push_back(program.data());
  for (std::string& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  int inPipe[2] = {-1, -1}, outPipe[2] = {-1, -1};
  // O_CLOEXEC closes the child's spare pipe ends at exec. Otherwise the run would hold the write
  // end of its own input and never see it finish. The copies dup2 makes on 0 and 1 do not carry
  // the flag and stay open.
  if (setup.input == Stream::PIPE) {
    EXPECT_EQ(0, pipe2(inPipe, O_CLOEXEC));
  }
  if (setup.output == Stream::PIPE) {
    EXPECT_EQ(0, pipe2(outPipe, O_CLOEXEC));
  }
  const char* inName = setup.input == Stream::FILE ? inPath.c_str() : "/dev/null";
  const char* outName = setup.output == Stream::FULL ? "/dev/full" : outPath.c_str();

  // A run that stops reading its input must not kill the feeding thread.
  signal(SIGPIPE, SIG_IGN);
  pid_t pid = fork();
  if (pid == 0) {
    // An ignored signal stays ignored across exec, so the default is restored for the run.
    signal(SIGPIPE, SIG_DFL);
    if (chdir(workDir.c_str()) != 0) _exit(127);
    int in = setup.input == Stream::PIPE ? inPipe[0] : open(inName, O_RDONLY);
    int out = setup.output == Stream::PIPE
                  ? outPipe[1]
                  : open(outName, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || out < 0 || err < 0) _exit(127);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    execv(program.c_str(), argv.data());
    _exit(127);
  }

  std::thread feeder, drainer;
  std::string piped;
  if (setup.input == Stream::PIPE) {
    // Once the parent's read end is closed, Feed gets an error when the run stops reading, instead
    // of blocking on a full pipe.
    close(inPipe[0]);
    feeder = std::thread(Feed, inPipe[1], std::cref(setup.inputBytes));
  }
  if (setup.output == Stream::PIPE) {
    // Drain sees the end only when the parent's write end is closed as well. It reads while the
    // run goes on, because a full pipe would stop the run.
    close(outPipe[1]);
    drainer = std::thread([&piped, fd = outPipe[0]] { piped = Drain(fd); });
  }
  // Both vectors get their full size before a thread starts, as the threads keep references to
  // their elements.
  std::vector<std::string> fifoBytes(setup.fifos.size());
  std::vector<std::atomic<bool>> fifoDone(setup.fifos.size());
  std::vector<std::thread> fifoReaders;
  for (size_t i = 0; i < setup.fifos.size(); ++i) {
    std::string path = dir + "/" + setup.fifos[i];
    fifoReaders.emplace_back([path, &bytes = fifoBytes[i], &done = fifoDone[i]] {
      int fd = open(path.c_str(), O_RDONLY);  // waits for a writer
      if (fd >= 0) bytes = Drain(fd);
      done = true;
    });
  }

  // A run that waits for ever (on a FIFO nobody writes) is stopped.
  int status = 0;
  // waitpid returns 0 while the run is still going; 20000 naps of a millisecond make about 20
  // seconds. A run stopped here ends with status 137.
  for (int waited = 0; waitpid(pid, &status, WNOHANG) == 0; ++waited) {
    if (waited == 20000) {
      ADD_FAILURE() << "tambrix did not end within 20 seconds";
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      break;
    }
    usleep(1000);
  }
  // A reader still waiting for a writer that never came is let go: a
  // writer of our own opens and closes the FIFO until it has finished.
  for (size_t i = 0; i < setup.fifos.size(); ++i) {
    while (!fifoDone[i]) {
      // Without a reader a non-blocking open for writing fails at once, so the loop tries again
      // rather than hanging. When it succeeds, the reader's open returns and the close gives it
      // the end of the data.
      int fd = open((dir + "/" + setup.fifos[i]).c_str(), O_WRONLY | O_NONBLOCK);
      if (fd >= 0) close(fd);
      usleep(1000);
    }
  }
  // The joins must come before fifoBytes and piped are read, since the threads write to them.
  for (std::thread& reader : fifoReaders) reader.join();
  if (feeder.joinable()) feeder.join();
  if (drainer.joinable()) drainer.join();

  SetupOutcome r;
  r.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  r.out = setup.output == Stream::PIPE ? piped
          : setup.output == Stream::FULL ? std::string()
                                        : ReadFile(outPath);
  r.err = ReadFile(errPath);
  for (size_t i = 0; i < setup.fifos.size(); ++i) r.fifoBytes[setup.fifos[i]] = fifoBytes[i];
  ListTree(dir, "", r.files);

  bool wroteTaps = r.err.find("Write error") == std::string::npos;
  for (const auto& [name, bytes] : r.files) {
    bool isTap = name.size() > 4 && (name.ends_with(".tap") || name.ends_with(".TAP"));
    // A tape that was among the given files is not checked, even if the run changed it.
    bool given = false;
    for (const auto& file : setup.files) given = given || file.first == name;
    if (!isTap || !wroteTaps || given || bytes == "<folder>" ||
        bytes == "<not a regular file>") {
      continue;
    }
    std::string problems = ValidateTap(bytes) + TzxlistProblems(dir + "/" + name);
    if (!problems.empty()) ADD_FAILURE() << name << ": " << problems;
  }
  RemoveTree(dir);
  return r;
}

// Checks tape bytes that have no file of their own: tzxlist needs a path, so they go into a
// temporary file whose unique name mkstemp writes into tmpl.
std::string TapProblems(const std::string& tap) {
  std::string problems = ValidateTap(tap);
  char tmpl[] = "/tmp/tbxtap-XXXXXX";
  int fd = mkstemp(tmpl);
  if (fd < 0) return problems + "cannot write a copy for tzxlist; ";
  close(fd);
  std::ofstream(tmpl, std::ios::binary) << tap;
  problems += TzxlistProblems(tmpl);
  unlink(tmpl);
  return problems;
}
