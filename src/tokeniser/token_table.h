// The vocabulary of a tokenised Spectrum line: one entry for every byte.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

constexpr uint8_t KIND_STATEMENT = 1;
constexpr uint8_t KIND_DUAL = 2;
constexpr uint8_t KIND_NUMERIC_FUNCTION = 3;
constexpr uint8_t KIND_STRING_FUNCTION = 4;
constexpr uint8_t KIND_PRINT_POSITION = 5;
constexpr uint8_t KIND_OTHER = 6;

// Syntax class numbers used in the class strings.
constexpr uint8_t CLASS_VARIABLE = 1;
constexpr uint8_t CLASS_ASSIGNED_VALUE = 2;
constexpr uint8_t CLASS_OPTIONAL_NUMBER = 3;
constexpr uint8_t CLASS_CONTROL_VARIABLE = 4;
constexpr uint8_t CLASS_PRINT_ITEMS = 5;
constexpr uint8_t CLASS_NUMBER = 6;
constexpr uint8_t CLASS_COLOUR = 7;
constexpr uint8_t CLASS_TWO_NUMBERS = 8;
constexpr uint8_t CLASS_PLOT_POSITION = 9;
constexpr uint8_t CLASS_STRING = 10;
constexpr uint8_t CLASS_FILE_COMMAND = 11;
constexpr uint8_t CLASS_STRING_LIST = 12;
constexpr uint8_t CLASS_EXPRESSION_LIST = 13;
constexpr uint8_t CLASS_READ_LIST = 14;
constexpr uint8_t CLASS_FUNCTION_DEFINITION = 15;

constexpr uint8_t END_OF_LINE = 13;
constexpr uint8_t NUMBER_MARKER = 14;

// The colour controls INK to OVER take one operand byte, AT and TAB two.
constexpr uint8_t FIRST_COLOUR_CONTROL = 16;
constexpr uint8_t LAST_COLOUR_CONTROL = 21;
constexpr uint8_t AT_CONTROL = 22;
constexpr uint8_t TAB_CONTROL = 23;

// The operand bytes behind a control code; -1 for a code that is none.
constexpr int ControlOperands(uint8_t code) {
  if (code >= FIRST_COLOUR_CONTROL && code <= LAST_COLOUR_CONTROL) return 1;
  if (code == AT_CONTROL || code == TAB_CONTROL) return 2;
  return -1;
}

// The bytes a code of a line body takes with what belongs to it: a number
// marker its five-byte form, a control code its operands.
constexpr size_t BodyCodeWidth(uint8_t code) {
  if (code == NUMBER_MARKER) return 6;
  int operands = ControlOperands(code);
  return operands < 0 ? 1 : static_cast<size_t>(operands) + 1;
}

struct TokenEntry {
  const char* name;   // nullptr for codes 0-12 and 14-31
  uint8_t kind;       // KIND_*
  uint8_t syntax[8];  // class string, zero-terminated
};

extern const std::array<TokenEntry, 256> TokenTable;

// The name a message prints for a code: its TokenTable name, or "{XX}"
// (two upper-case hex digits) for a code without one.
const char* CodeName(uint8_t code);

constexpr uint8_t FIRST_KEYWORD = 0xA3;

// Keyword codes, in table order.
enum : uint8_t {
  TOKEN_SPECTRUM = 0xA3, TOKEN_PLAY, TOKEN_RND, TOKEN_INKEY, TOKEN_PI,
  TOKEN_FN, TOKEN_POINT, TOKEN_SCREEN, TOKEN_ATTR, TOKEN_AT, TOKEN_TAB,
  TOKEN_VAL_STR, TOKEN_CODE, TOKEN_VAL, TOKEN_LEN, TOKEN_SIN, TOKEN_COS,
  TOKEN_TAN, TOKEN_ASN, TOKEN_ACS, TOKEN_ATN, TOKEN_LN, TOKEN_EXP,
  TOKEN_INT, TOKEN_SQR, TOKEN_SGN, TOKEN_ABS, TOKEN_PEEK, TOKEN_IN,
  TOKEN_USR, TOKEN_STR, TOKEN_CHR, TOKEN_NOT, TOKEN_BIN, TOKEN_OR,
  TOKEN_AND, TOKEN_LESS_EQUAL, TOKEN_GREATER_EQUAL, TOKEN_NOT_EQUAL,
  TOKEN_LINE, TOKEN_THEN, TOKEN_TO, TOKEN_STEP, TOKEN_DEF_FN, TOKEN_CAT,
  TOKEN_FORMAT, TOKEN_MOVE, TOKEN_ERASE, TOKEN_OPEN, TOKEN_CLOSE,
  TOKEN_MERGE, TOKEN_VERIFY, TOKEN_BEEP, TOKEN_CIRCLE, TOKEN_INK,
  TOKEN_PAPER, TOKEN_FLASH, TOKEN_BRIGHT, TOKEN_INVERSE, TOKEN_OVER,
  TOKEN_OUT, TOKEN_LPRINT, TOKEN_LLIST, TOKEN_STOP, TOKEN_READ,
  TOKEN_DATA, TOKEN_RESTORE, TOKEN_NEW, TOKEN_BORDER, TOKEN_CONTINUE,
  TOKEN_DIM, TOKEN_REM, TOKEN_FOR, TOKEN_GO_TO, TOKEN_GO_SUB, TOKEN_INPUT,
  TOKEN_LOAD, TOKEN_LIST, TOKEN_LET, TOKEN_PAUSE, TOKEN_NEXT, TOKEN_POKE,
  TOKEN_PRINT, TOKEN_PLOT, TOKEN_RUN, TOKEN_SAVE, TOKEN_RANDOMIZE,
  TOKEN_IF, TOKEN_CLS, TOKEN_DRAW, TOKEN_CLEAR, TOKEN_RETURN, TOKEN_COPY
};
static_assert(TOKEN_PRINT == 0xF5 && TOKEN_COPY == 0xFF && TOKEN_BIN == 0xC4);
