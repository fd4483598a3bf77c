// The keywords of the token table, grouped the way the editor files colour
// them, and the lines of those files that match them. The files are kept
// in the repository; a test compares them with these lines, so a keyword
// added to the table cannot be left out of the highlighting.
#pragma once

#include <string>
#include <vector>

struct KeywordGroup {
  const char* vimGroup;       // the Vim syntax group
  const char* textMateRule;   // the grammar's repository entry
  const char* textMateScope;  // the scope that entry gives
  std::vector<std::string> names;  // longest first, as the tokeniser prefers them
};

// Every keyword code lands in exactly one group, except REM, whose rule
// also takes the rest of the line (RemVimLine, RemTextMateRule).
std::vector<KeywordGroup> EditorKeywordGroups();

// A name as a Vim pattern: blanks as runs of blanks, letters not followed
// by a letter (the tokeniser's rule), "$" literal.
std::string VimNamePattern(const std::string& name);
// The same for Oniguruma, as VS Code's grammars use it.
std::string OnigurumaNamePattern(const std::string& name);

// The lines of editors/vim/syntax/tambrix.vim that match the keywords.
std::vector<std::string> VimKeywordLines();

// The repository entries of editors/vscode/syntaxes/tambrix.tmLanguage.json
// that match the keywords, one line each, as they stand in the file.
std::vector<std::string> TextMateKeywordLines();
