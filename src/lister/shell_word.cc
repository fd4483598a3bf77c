/*
 * Quotes a word in the lightest form that carries it: bare when it holds harmless characters
 * alone, in single quotes when it is printable ASCII, else in $'...' with escapes.
 */
#include "lister/shell_word.h"

#include <cstdint>
#include <cstdio>

namespace {

bool ShellSafe(uint8_t c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
         std::string("_@%+=:,./-").find(static_cast<char>(c)) != std::string::npos;
}

}  // namespace

std::string ShellWord(const std::string& word) {
  bool safe = true, printable = true;
  for (char c : word) {
    uint8_t b = static_cast<uint8_t>(c);
    safe &= ShellSafe(b);
    printable &= b >= 32 && b < 127;
  }
  if (safe) return word;
  std::string quoted;
  if (printable) {
    quoted = "'";
    // No escape works inside single quotes, so a quote closes them, follows escaped and reopens
    // them: it's becomes 'it'\''s'.
    for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
  }
  quoted = "$'";
  char buf[8];
  for (char c : word) {
    uint8_t b = static_cast<uint8_t>(c);
    if (c == '\'' || c == '\\') {
      quoted += '\\';
      quoted += c;
    } else if (b >= 32 && b < 127) {
      quoted += c;
    } else {
      std::snprintf(buf, sizeof buf, "\\x%02X", b);
      quoted += buf;
    }
  }
  return quoted + "'";
}

std::string FileWord(const std::string& path) {
  return ShellWord(path.size() > 1 && path[0] == '-' ? "./" + path : path);
}
