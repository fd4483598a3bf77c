// A converted program seen as a Spectrum runs it: lines of statements, each
// a run of items (keyword tokens and characters, numbers with their hidden
// value, string literals), numbered as the checker numbers them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum class ItemKind {
  CODE,    // a token or a character outside strings
  NUMBER,  // a literal: its text and hidden five bytes
  STRING,  // a literal in quotes
};

struct Item {
  ItemKind kind = ItemKind::CODE;
  uint8_t code = 0;    // CODE
  double value = 0;    // NUMBER: the five-byte form's value
  std::string text;    // STRING: the bytes between the quotes, "" as one '"'
};

struct LoaderStatement {
  int number = 0;        // 1-based, as in the checker's messages
  uint8_t keyword = 0;   // its keyword token
  bool conditional = false;  // behind an IF's THEN in the same line
  std::vector<Item> items;   // behind the keyword, up to ':', THEN or the end
};

struct LoaderLine {
  int number = 0;
  std::vector<LoaderStatement> statements;
};

// One line body (ending with 13, as the line loop converts it) as
// statements. Reads nothing past `length`. REM's text, and empty
// statements, give no statement.
LoaderLine ScanLine(int lineNumber, const uint8_t* body, size_t length);

// Every LineRecord of a program (number, length, body) as lines. A record
// that runs past the end is taken as far as it goes.
std::vector<LoaderLine> ScanProgram(const std::vector<uint8_t>& records);
