// Running the editors' own tools (Vim, Node.js with VS Code's tokenizer,
// bash) from the tests, in a fresh temporary folder.
#pragma once

#include <string>
#include <vector>

// The full path of a program found on PATH, or "" when there is none.
std::string FindProgram(const std::string& name);

// True when the environment says a missing editor tool is a failure, not a
// reason to skip (TAMBRIX_EDITOR_TESTS=required, as CI sets it).
bool EditorToolsRequired();

// editors/vscode/test, where the Node.js tools and their packages are.
std::string NodeToolsFolder();

// What is missing to run those tools, "" when nothing is; sets node to the
// path of Node.js.
std::string NodeToolsMissing(std::string& node);

// A temporary folder that is removed with everything in it at scope end.
struct TempFolder {
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  std::string Write(const std::string& name, const std::string& contents) const;
  std::string path;
};

// The lines of a text, without their line ends.
std::vector<std::string> SplitLines(const std::string& text);

// Skips the test, or fails it where the tools are required, unless
// `missing` (the name of what is missing) is empty.
#define REQUIRE_EDITOR_TOOLS(missing)                                      \
  do {                                                                     \
    std::string missing_ = (missing);                                      \
    if (!missing_.empty()) {                                               \
      if (EditorToolsRequired()) FAIL() << missing_ << " is not installed"; \
      GTEST_SKIP() << missing_ << " is not installed";                     \
    }                                                                      \
  } while (0)
