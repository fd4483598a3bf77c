#include "tokeniser/token_table.h"

#include <array>
#include <iterator>

namespace {

constexpr uint8_t TO_ = TOKEN_TO;
constexpr uint8_t STEP_ = TOKEN_STEP;
constexpr uint8_t THEN_ = TOKEN_THEN;

// ORDER: codes 0xA3 to 0xFF, one row each.
constexpr TokenEntry kKeywords[] = {
    /* A3 */ {"SPECTRUM", KIND_STATEMENT, {}},
    /* A4 */ {"PLAY", KIND_STATEMENT, {12}},
    /* A5 */ {"RND", KIND_NUMERIC_FUNCTION, {}},
    /* A6 */ {"INKEY$", KIND_STRING_FUNCTION, {}},
    /* A7 */ {"PI", KIND_NUMERIC_FUNCTION, {}},
    /* A8 */ {"FN", KIND_NUMERIC_FUNCTION, {1, '(', 13, ')'}},
    /* A9 */ {"POINT", KIND_NUMERIC_FUNCTION, {'(', 8, ')'}},
    /* AA */ {"SCREEN$", KIND_STRING_FUNCTION, {'(', 8, ')'}},
    /* AB */ {"ATTR", KIND_NUMERIC_FUNCTION, {'(', 8, ')'}},
    /* AC */ {"AT", KIND_PRINT_POSITION, {8}},
    /* AD */ {"TAB", KIND_PRINT_POSITION, {6}},
    /* AE */ {"VAL$", KIND_STRING_FUNCTION, {10}},
    /* AF */ {"CODE", KIND_NUMERIC_FUNCTION, {10}},
    /* B0 */ {"VAL", KIND_NUMERIC_FUNCTION, {10}},
    /* B1 */ {"LEN", KIND_NUMERIC_FUNCTION, {10}},
    /* B2 */ {"SIN", KIND_NUMERIC_FUNCTION, {6}},
    /* B3 */ {"COS", KIND_NUMERIC_FUNCTION, {6}},
    /* B4 */ {"TAN", KIND_NUMERIC_FUNCTION, {6}},
    /* B5 */ {"ASN", KIND_NUMERIC_FUNCTION, {6}},
    /* B6 */ {"ACS", KIND_NUMERIC_FUNCTION, {6}},
    /* B7 */ {"ATN", KIND_NUMERIC_FUNCTION, {6}},
    /* B8 */ {"LN", KIND_NUMERIC_FUNCTION, {6}},
    /* B9 */ {"EXP", KIND_NUMERIC_FUNCTION, {6}},
    /* BA */ {"INT", KIND_NUMERIC_FUNCTION, {6}},
    /* BB */ {"SQR", KIND_NUMERIC_FUNCTION, {6}},
    /* BC */ {"SGN", KIND_NUMERIC_FUNCTION, {6}},
    /* BD */ {"ABS", KIND_NUMERIC_FUNCTION, {6}},
    /* BE */ {"PEEK", KIND_NUMERIC_FUNCTION, {6}},
    /* BF */ {"IN", KIND_NUMERIC_FUNCTION, {6}},
    /* C0 */ {"USR", KIND_NUMERIC_FUNCTION, {6}},
    /* C1 */ {"STR$", KIND_STRING_FUNCTION, {6}},
    /* C2 */ {"CHR$", KIND_STRING_FUNCTION, {6}},
    /* C3 */ {"NOT", KIND_NUMERIC_FUNCTION, {6}},
    /* C4 */ {"BIN", KIND_NUMERIC_FUNCTION, {3}},
    /* C5 */ {"OR", KIND_OTHER, {5}},
    /* C6 */ {"AND", KIND_OTHER, {5}},
    /* C7 */ {"<=", KIND_OTHER, {5}},
    /* C8 */ {">=", KIND_OTHER, {5}},
    /* C9 */ {"<>", KIND_OTHER, {5}},
    /* CA */ {"LINE", KIND_OTHER, {}},
    /* CB */ {"THEN", KIND_OTHER, {}},
    /* CC */ {"TO", KIND_OTHER, {}},
    /* CD */ {"STEP", KIND_OTHER, {}},
    /* CE */ {"DEF FN", KIND_STATEMENT, {15}},
    /* CF */ {"CAT", KIND_STATEMENT, {11}},
    /* D0 */ {"FORMAT", KIND_STATEMENT, {11}},
    /* D1 */ {"MOVE", KIND_STATEMENT, {11}},
    /* D2 */ {"ERASE", KIND_STATEMENT, {11}},
    /* D3 */ {"OPEN #", KIND_STATEMENT, {11}},
    /* D4 */ {"CLOSE #", KIND_STATEMENT, {11}},
    /* D5 */ {"MERGE", KIND_STATEMENT, {11}},
    /* D6 */ {"VERIFY", KIND_STATEMENT, {11}},
    /* D7 */ {"BEEP", KIND_STATEMENT, {8}},
    /* D8 */ {"CIRCLE", KIND_STATEMENT, {9, ',', 6}},
    /* D9 */ {"INK", KIND_DUAL, {7}},
    /* DA */ {"PAPER", KIND_DUAL, {7}},
    /* DB */ {"FLASH", KIND_DUAL, {7}},
    /* DC */ {"BRIGHT", KIND_DUAL, {7}},
    /* DD */ {"INVERSE", KIND_DUAL, {7}},
    /* DE */ {"OVER", KIND_DUAL, {7}},
    /* DF */ {"OUT", KIND_STATEMENT, {8}},
    /* E0 */ {"LPRINT", KIND_STATEMENT, {5}},
    /* E1 */ {"LLIST", KIND_STATEMENT, {3}},
    /* E2 */ {"STOP", KIND_STATEMENT, {}},
    /* E3 */ {"READ", KIND_STATEMENT, {14}},
    /* E4 */ {"DATA", KIND_DUAL, {13}},
    /* E5 */ {"RESTORE", KIND_STATEMENT, {3}},
    /* E6 */ {"NEW", KIND_STATEMENT, {}},
    /* E7 */ {"BORDER", KIND_STATEMENT, {6}},
    /* E8 */ {"CONTINUE", KIND_STATEMENT, {}},
    /* E9 */ {"DIM", KIND_STATEMENT, {1, '(', 13, ')'}},
    /* EA */ {"REM", KIND_STATEMENT, {5}},
    /* EB */ {"FOR", KIND_STATEMENT, {4, '=', 6, TO_, 6, STEP_, 6}},
    /* EC */ {"GO TO", KIND_STATEMENT, {6}},
    /* ED */ {"GO SUB", KIND_STATEMENT, {6}},
    /* EE */ {"INPUT", KIND_STATEMENT, {5}},
    /* EF */ {"LOAD", KIND_STATEMENT, {11}},
    /* F0 */ {"LIST", KIND_STATEMENT, {3}},
    /* F1 */ {"LET", KIND_STATEMENT, {1, '=', 2}},
    /* F2 */ {"PAUSE", KIND_STATEMENT, {6}},
    /* F3 */ {"NEXT", KIND_STATEMENT, {4}},
    /* F4 */ {"POKE", KIND_STATEMENT, {8}},
    /* F5 */ {"PRINT", KIND_STATEMENT, {5}},
    /* F6 */ {"PLOT", KIND_STATEMENT, {9}},
    /* F7 */ {"RUN", KIND_STATEMENT, {3}},
    /* F8 */ {"SAVE", KIND_STATEMENT, {11}},
    /* F9 */ {"RANDOMIZE", KIND_STATEMENT, {3}},
    /* FA */ {"IF", KIND_STATEMENT, {6, THEN_}},
    /* FB */ {"CLS", KIND_STATEMENT, {}},
    /* FC */ {"DRAW", KIND_STATEMENT, {9, ',', 6}},
    /* FD */ {"CLEAR", KIND_STATEMENT, {3}},
    /* FE */ {"RETURN", KIND_STATEMENT, {}},
    /* FF */ {"COPY", KIND_STATEMENT, {}},
};
static_assert(std::size(kKeywords) == 256 - FIRST_KEYWORD);

// Text for every code below the keywords: the byte itself for 32-162,
// "(eoln)" for 13, and the "{XX}" escape used in messages for the rest.
struct ByteTexts {
  char text[FIRST_KEYWORD][7];
};

constexpr ByteTexts MakeByteTexts() {
  ByteTexts t{};
  constexpr char hex[] = "0123456789ABCDEF";
  for (int code = 0; code < FIRST_KEYWORD; ++code) {
    char* s = t.text[code];
    if (code == END_OF_LINE) {
      const char eoln[] = "(eoln)";
      for (int i = 0; i < 7; ++i) s[i] = eoln[i];
    } else if (code >= 32) {
      s[0] = static_cast<char>(code);
    } else {
      s[0] = '{';
      s[1] = hex[code >> 4];
      s[2] = hex[code & 15];
      s[3] = '}';
    }
  }
  return t;
}

constexpr ByteTexts kByteTexts = MakeByteTexts();

constexpr std::array<TokenEntry, 256> MakeTable() {
  std::array<TokenEntry, 256> table{};
  for (int code = 0; code < FIRST_KEYWORD; ++code) {
    bool named = code == END_OF_LINE || code >= 32;
    table[code] = {named ? kByteTexts.text[code] : nullptr,
                   code == ':' ? KIND_DUAL : KIND_OTHER,
                   {}};
  }
  for (int code = FIRST_KEYWORD; code < 256; ++code) {
    table[code] = kKeywords[code - FIRST_KEYWORD];
  }
  return table;
}

}  // namespace

constexpr std::array<TokenEntry, 256> TokenTable = MakeTable();
static_assert(TokenTable[TOKEN_PRINT].syntax[0] == CLASS_PRINT_ITEMS);
static_assert(TokenTable[':'].kind == KIND_DUAL && TokenTable['A'].name[0] == 'A');

const char* CodeName(uint8_t code) {
  const char* name = TokenTable[code].name;
  return name ? name : kByteTexts.text[code];
}
