#include "lister/lister_support.h"

#include "support/run_binary.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

std::string Word16(unsigned value) {
  return {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF)};
}

}  // namespace

ListOutcome RunLister(const std::string& image, const std::vector<std::string>& args) {
  char tmpl[] = "/tmp/tbxlist-XXXXXX";
  std::string dir = mkdtemp(tmpl);
  std::ofstream(dir + "/prog.tap", std::ios::binary) << image;
  ListOutcome r;
  r.exitStatus = RunInFolder(dir, TAMBRIX_LIST_BINARY, args, r.out, r.err);
  r.listing = ReadFile(dir + "/out.bas");
  std::filesystem::remove_all(dir);
  return r;
}

std::string TapBlockOf(int flag, const std::string& contents) {
  std::string block(1, static_cast<char>(flag));
  block += contents;
  char sum = 0;
  for (char c : block) sum ^= c;
  block += sum;
  return Word16(static_cast<unsigned>(block.size())) + block;
}

std::string ProgramTap(const std::string& data, const std::string& name, unsigned autostart,
                       int programLength) {
  unsigned length = static_cast<unsigned>(data.size());
  unsigned program = programLength < 0 ? length : static_cast<unsigned>(programLength);
  std::string header = std::string(1, '\0') + name + Word16(length) + Word16(autostart) +
                       Word16(program);
  return TapBlockOf(0x00, header) + TapBlockOf(0xFF, data);
}

std::string Record(int number, const std::string& body) {
  std::string head{static_cast<char>(number >> 8), static_cast<char>(number & 0xFF)};
  return head + Word16(static_cast<unsigned>(body.size())) + body;
}

std::vector<std::string> PrintedSwitches(const std::string& err) {
  std::vector<std::string> words;
  size_t at = err.find(": tambrix");
  if (at == std::string::npos) return words;
  size_t end = err.find('\n', at);
  std::string line = err.substr(at + 9, end == std::string::npos ? std::string::npos : end - at - 9);
  // Enough of a POSIX shell for what the lister prints: blanks between
  // words, '...' quoting, a backslash before one character.
  std::string word;
  bool inWord = false, quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    if (quoted) {
      if (c == '\'') quoted = false; else word += c;
    } else if (c == '\'') {
      quoted = inWord = true;
    } else if (c == '\\' && i + 1 < line.size()) {
      word += line[++i];
      inWord = true;
    } else if (c == ' ') {
      if (inWord) words.push_back(word);
      word.clear();
      inWord = false;
    } else {
      word += c;
      inWord = true;
    }
  }
  if (inWord) words.push_back(word);
  return words;
}
