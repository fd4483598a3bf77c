// Command lines the lister prints for a shell to run.
#pragma once

#include <string>

// A word a POSIX shell passes on unchanged; bytes outside printable ASCII
// need the $'...' quoting of bash, ksh and zsh.
std::string ShellWord(const std::string& word);

// The same for a file name, which must not start like a switch ('-' alone
// stays: it is standard input or output).
std::string FileWord(const std::string& path);
