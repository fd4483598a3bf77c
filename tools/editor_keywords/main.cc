// Prints the keyword lines of the editor files from the token table, to
// paste into them when the table changes:
//   tambrix-editor-keywords vim       for editors/vim/syntax/tambrix.vim
//   tambrix-editor-keywords textmate  for editors/vscode/syntaxes/tambrix.tmLanguage.json
#include <cstdio>
#include <cstring>

#include "base/fatal_handlers.h"
#include "editor_keywords/editor_keywords.h"

int main(int argc, char** argv) {
  InstallFatalHandlers();
  bool vim = argc == 2 && std::strcmp(argv[1], "vim") == 0;
  bool textMate = argc == 2 && std::strcmp(argv[1], "textmate") == 0;
  if (!vim && !textMate) {
    std::fputs("Usage: tambrix-editor-keywords vim|textmate\n", stderr);
    return 1;
  }
  for (const std::string& line : vim ? VimKeywordLines() : TextMateKeywordLines()) {
    std::printf("%s\n", line.c_str());
  }
  return 0;
}
