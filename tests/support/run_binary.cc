#include "support/run_binary.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void RemoveTree(const std::string& dir) {
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      std::string name = e->d_name;
      if (name == "." || name == "..") continue;
      std::string path = dir + "/" + name;
      struct stat st;
      if (lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        RemoveTree(path);
      } else {
        unlink(path.c_str());
      }
    }
    closedir(d);
  }
  rmdir(dir.c_str());
}

}  // namespace

std::string RunOutcome::Tap(const std::string& name) const {
  auto it = files.find(name);
  return it == files.end() ? std::string() : it->second;
}

RunOutcome RunTambrix(const std::string& listing,
                      const std::vector<std::string>& args,
                      const std::string& source) {
  char tmpl[] = "/tmp/tbxtest-XXXXXX";
  std::string dir = mkdtemp(tmpl);
  {
    std::ofstream src(dir + "/" + source, std::ios::binary);
    src << listing;
  }
  std::string outPath = dir + "/.stdout", errPath = dir + "/.stderr";
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(127);
    int in = open("/dev/null", O_RDONLY);
    int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    std::vector<char*> argv;
    std::string binary = TAMBRIX_BINARY;
    argv.push_back(binary.data());
    std::vector<std::string> copy = args;
    for (std::string& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(binary.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  RunOutcome r;
  r.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  r.out = ReadFile(outPath);
  r.err = ReadFile(errPath);
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      std::string name = e->d_name;
      if (name == "." || name == ".." || name == ".stdout" || name == ".stderr") continue;
      r.files[name] = ReadFile(dir + "/" + name);
    }
    closedir(d);
  }
  RemoveTree(dir);
  return r;
}

std::vector<std::string> TapBodies(const std::string& tap) {
  std::vector<std::string> bodies;
  if (tap.size() < 25) return bodies;
  size_t blockLength = static_cast<uint8_t>(tap[21]) | static_cast<uint8_t>(tap[22]) << 8;
  size_t end = 24 + (blockLength >= 2 ? blockLength - 2 : 0);
  if (end > tap.size()) end = tap.size();
  for (size_t i = 24; i + 4 <= end;) {
    size_t size = static_cast<uint8_t>(tap[i + 2]) | static_cast<uint8_t>(tap[i + 3]) << 8;
    bodies.push_back(tap.substr(i + 4, size));
    i += 4 + size;
  }
  return bodies;
}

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
  for (unsigned char c : bytes) {
    std::snprintf(buf, sizeof buf, hex.empty() ? "%02X" : " %02X", c);
    hex += buf;
  }
  return hex;
}
