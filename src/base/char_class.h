// The listing's character classes: ASCII only, whatever the locale says.
#pragma once

inline bool IsLetter(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

inline bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
