/*
 * Finds the outside programs that the editor tests need and gives a test a folder to work in. The
 * searches answer with text: an empty string means not found for a program, but nothing missing
 * for the Node.js tools. TempFolder makes its folder when constructed, fills it through Write and
 * removes it at the end.
 */
#include "editors/editor_tools.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

std::string FindProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string folders = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= folders.size()) {
    size_t end = folders.find(':', start);
    if (end == std::string::npos) end = folders.size();
    std::string candidate = folders.substr(start, end - start) + "/" + name;
    struct stat st;
    // An empty entry in PATH is skipped, and a folder is refused although it may carry the execute
    // right.
    if (end > start && stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
    start = end + 1;
  }
  return "";
}

bool EditorToolsRequired() {
  const char* value = std::getenv("TAMBRIX_EDITOR_TESTS");
  return value && std::strcmp(value, "required") == 0;
}

std::string NodeToolsFolder() { return TAMBRIX_SOURCE_DIR "/editors/vscode/test"; }

std::string NodeToolsMissing(std::string& node) {
  node = FindProgram("node");
  if (node.empty()) return "node";
  struct stat st;
  std::string textmate = NodeToolsFolder() + "/node_modules/vscode-textmate/package.json";
  if (stat(textmate.c_str(), &st) != 0) return "vscode-textmate (npm ci in editors/vscode/test)";
  return "";
}

TempFolder::TempFolder() {
  char pattern[] = "/tmp/tbxeditor-XXXXXX";
  const char* made = mkdtemp(pattern);
  path = made ? made : "";
}

TempFolder::~TempFolder() {
  if (!path.empty()) {
    // With an error code to fill, remove_all reports a failed removal there instead of throwing
    // out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
}

std::string TempFolder::Write(const std::string& name, const std::string& contents) const {
  std::string file = path + "/" + name;
  std::filesystem::create_directories(std::filesystem::path(file).parent_path());
  std::ofstream out(file, std::ios::binary);
  out << contents;
  return file;
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  // A line end at the close of the text adds no empty last line, but empty lines within it are
  // kept.
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}
