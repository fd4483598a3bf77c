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

// Skips the test, or fails it where the tools are required, when `path` is
// empty; `what` names the missing tool.
#define REQUIRE_EDITOR_TOOL(path, what)                                   \
  do {                                                                    \
    if ((path).empty()) {                                                 \
      if (EditorToolsRequired()) FAIL() << (what) << " is not installed"; \
      GTEST_SKIP() << (what) << " is not installed";                     \
    }                                                                     \
  } while (0)
