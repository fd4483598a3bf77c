/*
 * Builds TAP images byte by byte, runs the lister binary on one in a throwaway folder, and takes
 * apart the commands it prints. An image grows from Record through ProgramTap to TapBlockOf, which
 * puts length, flag and checksum around the contents. RunLister gathers the exit status, both
 * output streams and the files left before it deletes the folder. Its err text can then go to
 * AllPrintedSwitches or PrintedSwitches, whose words are ready to be passed on as arguments.
 */
#include "lister/lister_support.h"

#include "support/run_binary.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

std::string Word16(unsigned value) {
  return {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF)};
}

void CollectFiles(const std::filesystem::path& dir, const std::string& prefix,
                  std::map<std::string, std::string>& files) {
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    std::string name = prefix + entry.path().filename().string();
    // Compared with the prefix included, so just the top folder's files are skipped:
    // "sub/prog.tap" would be kept.
    if (name == "prog.tap" || name == ".stdout" || name == ".stderr") continue;
    if (entry.is_directory()) {
      // The folder gets an entry of its own so that an empty one still shows up.
      files[name + "/"] = "";
      CollectFiles(entry.path(), name + "/", files);
    } else {
      files[name] = ReadFile(entry.path());
    }
  }
}

}  // namespace

ListOutcome RunLister(const std::string& image, const std::vector<std::string>& args,
                      bool imageOnStdin, const std::map<std::string, std::string>& more) {
  // An array rather than a literal, because mkdtemp writes the real name over the X's.
  char tmpl[] = "/tmp/tbxlist-XXXXXX";
  std::string dir = mkdtemp(tmpl);
  // The unnamed stream closes at the end of the statement, so the image is complete on disk before
  // the lister starts.
  std::ofstream(dir + "/prog.tap", std::ios::binary) << image;
  for (const auto& [name, contents] : more) {
    std::ofstream(dir + "/" + name, std::ios::binary) << contents;
  }
  ListOutcome r;
  if (imageOnStdin) {
    // With -c, the word after the script becomes $0 and the rest "$@", so args reach the lister
    // without being split or expanded again.
    std::vector<std::string> shell{"-c", "exec \"$0\" \"$@\" < prog.tap", TAMBRIX_LIST_BINARY};
    shell.insert(shell.end(), args.begin(), args.end());
    r.exitStatus = RunInFolder(dir, "/bin/sh", shell, r.out, r.err);
  } else {
    r.exitStatus = RunInFolder(dir, TAMBRIX_LIST_BINARY, args, r.out, r.err);
  }
  r.listing = ReadFile(dir + "/out.bas");
  CollectFiles(dir, "", r.files);
  std::filesystem::remove_all(dir);
  return r;
}

std::string TapBlockOf(int flag, const std::string& contents) {
  std::string block(1, static_cast<char>(flag));
  block += contents;
  char sum = 0;
  for (char c : block) sum ^= c;
  block += sum;
  // The length counts flag and checksum too: contents "abc" give 5.
  return Word16(static_cast<unsigned>(block.size())) + block;
}

std::string ProgramTap(const std::string& data, const std::string& name, unsigned autostart,
                       int programLength) {
  unsigned length = static_cast<unsigned>(data.size());
  unsigned program = programLength < 0 ? length : static_cast<unsigned>(programLength);
  // The name is not padded here, so it must be ten characters long to make a 17-byte header.
  std::string header = std::string(1, '\0') + name + Word16(length) + Word16(autostart) +
                       Word16(program);
  return TapBlockOf(0x00, header) + TapBlockOf(0xFF, data);
}

std::string Record(int number, const std::string& body) {
  std::string head{static_cast<char>(number >> 8), static_cast<char>(number & 0xFF)};
  return head + Word16(static_cast<unsigned>(body.size())) + body;
}

namespace {

// Enough of a shell for what the lister prints: blanks between words,
// '...' quoting, $'...' with \xHH, \\ and \' in it, a backslash before
// one character.
std::vector<std::string> ShellWords(const std::string& line) {
  std::vector<std::string> words;
  std::string word;
  bool inWord = false, quoted = false, dollar = false;
  for (size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    // Tested before the plain quoted case, or the quote in \' would end the word's quoting.
    if (quoted && dollar && c == '\\' && i + 1 < line.size()) {
      char e = line[++i];
      if (e == 'x' && i + 2 < line.size()) {
        word += static_cast<char>(std::strtol(line.substr(i + 1, 2).c_str(), nullptr, 16));
        i += 2;
      } else {
        word += e;
      }
    } else if (quoted) {
      if (c == '\'') quoted = false; else word += c;
    } else if (c == '$' && i + 1 < line.size() && line[i + 1] == '\'') {
      quoted = dollar = inWord = true;
      ++i;
    } else if (c == '\'') {
      dollar = false;
      quoted = inWord = true;
    } else if (c == '\\' && i + 1 < line.size()) {
      // This joins 'PROG'\''S' into the one word PROG'S.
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

}  // namespace

std::vector<std::vector<std::string>> AllPrintedSwitches(const std::string& err) {
  std::vector<std::vector<std::string>> all;
  std::istringstream lines(err);
  for (std::string line; std::getline(lines, line);) {
    size_t at = line.find(": tambrix");
    if (line.starts_with("Program \"") && at != std::string::npos) {
      // 9 is the length of ": tambrix".
      all.push_back(ShellWords(line.substr(at + 9)));
    }
  }
  return all;
}

std::vector<std::string> PrintedSwitches(const std::string& err) {
  std::vector<std::vector<std::string>> all = AllPrintedSwitches(err);
  return all.empty() ? std::vector<std::string>{} : all.front();
}
