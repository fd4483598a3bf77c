// The pieces of a text line as the tokeniser reads them: keywords,
// functions, operators, numbers with their hidden values, strings, REM text,
// variable names, line numbers and labels, each at its bytes in the line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "lsp/server.h"

enum TokenType { KEYWORD, FUNCTION, VARIABLE, NUMBER, STRING, COMMENT, OPERATOR, LABEL };

struct Lexeme {
  uint32_t column = 0, length = 0;  // bytes of the text line
  TokenType type = KEYWORD;
  uint8_t token = 0;
  double value = 0;   // NUMBER: its hidden value
  uint8_t form[5] = {};  // NUMBER: the five bytes behind it
  std::string literal;   // NUMBER: its text as the body holds it
};

std::vector<Lexeme> LexLine(const OpenDocument& open, size_t index);
