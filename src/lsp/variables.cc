#include "lsp/variables.h"

#include <cstring>

#include "base/char_class.h"
#include "lsp/lexemes.h"
#include "tokeniser/token_table.h"

namespace {

std::string Lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return text;
}

std::string KeyOf(VariableUse::Kind kind, const std::string& name) {
  static const char* kPrefix[] = {"n:", "s:", "a:", "f:"};
  return kPrefix[kind] + Lower(name);
}

}  // namespace

std::vector<VariableUse> VariableUses(const OpenDocument& open) {
  std::vector<VariableUse> uses;
  for (size_t i = 0; i < open.document.lines.size(); ++i) {
    const std::string& text = open.document.lines[i].text;
    std::vector<Lexeme> lexemes = LexLine(open, i);
    uint8_t statement = 0;
    for (size_t k = 0; k < lexemes.size(); ++k) {
      const Lexeme& lexeme = lexemes[k];
      size_t previousEnd = k > 0 ? lexemes[k - 1].column + lexemes[k - 1].length : 0;
      std::string between = previousEnd <= lexeme.column ? text.substr(previousEnd, lexeme.column - previousEnd) : "";
      if (between.find(':') != std::string::npos) statement = 0;
      if (lexeme.type == KEYWORD) {
        if (lexeme.token == TOKEN_THEN) statement = 0;
        if (TokenTable[lexeme.token].kind == KIND_STATEMENT) statement = lexeme.token;
        continue;
      }
      if (lexeme.type != VARIABLE) continue;
      std::string name = text.substr(lexeme.column, lexeme.length);
      uint8_t before = k > 0 && lexemes[k - 1].type != VARIABLE && lexemes[k - 1].type != NUMBER
                           ? lexemes[k - 1].token : 0;
      size_t after = text.find_first_not_of(' ', lexeme.column + lexeme.length);
      bool bracket = after != std::string::npos && text[after] == '(';
      VariableUse use;
      use.span = {i, lexeme.column, lexeme.length, false};
      if (before == TOKEN_FN || before == TOKEN_DEF_FN) {
        use.kind = VariableUse::FUNCTION;
        use.assigns = before == TOKEN_DEF_FN;
      } else if (name.back() == '$') {
        use.kind = VariableUse::STRING;
      } else if (bracket) {
        use.kind = VariableUse::ARRAY;
      }
      bool listed = between.find(',') != std::string::npos || between.find(';') != std::string::npos ||
                    before == TOKEN_INPUT || before == TOKEN_READ || before == TOKEN_LINE;
      if (before == TOKEN_LET || before == TOKEN_FOR || before == TOKEN_DIM ||
          ((statement == TOKEN_INPUT || statement == TOKEN_READ) && listed)) {
        use.assigns = true;
      }
      use.control = before == TOKEN_FOR || before == TOKEN_NEXT;
      use.key = KeyOf(use.kind, name);
      uses.push_back(std::move(use));
    }
  }
  return uses;
}

const VariableUse* VariableAt(const std::vector<VariableUse>& uses, size_t line, size_t byte) {
  for (const VariableUse& use : uses) {
    if (use.span.line == line && byte >= use.span.column && byte <= use.span.column + use.span.length) {
      return &use;
    }
  }
  return nullptr;
}

bool ValidVariableName(const std::vector<VariableUse>& uses, const VariableUse& use,
                       const std::string& name, std::string& why) {
  bool control = false;
  for (const VariableUse& other : uses) control = control || (other.key == use.key && other.control);
  bool oneLetter = use.kind != VariableUse::NUMBER || control;
  bool dollar = use.kind == VariableUse::STRING || (use.kind == VariableUse::FUNCTION && use.key.back() == '$');
  std::string letters = dollar && !name.empty() && name.back() == '$' ? name.substr(0, name.size() - 1) : name;
  const char* what = use.kind == VariableUse::STRING ? "a string"
                     : use.kind == VariableUse::ARRAY ? "an array"
                     : use.kind == VariableUse::FUNCTION ? "a function"
                     : control ? "a FOR variable" : "a number";
  if (letters.empty() || !IsLetter(static_cast<unsigned char>(letters[0]))) {
    why = "\"" + name + "\" is no name: it must begin with a letter";
    return false;
  }
  if (oneLetter && letters.size() != 1) {
    why = std::string("the name of ") + what + " is one letter" + (dollar ? " and $" : "");
    return false;
  }
  for (char c : letters) {
    if (!IsLetter(static_cast<unsigned char>(c)) && !IsDigit(static_cast<unsigned char>(c))) {
      why = "\"" + name + "\" is no name: letters and digits only";
      return false;
    }
  }
  std::string upper = letters;
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  for (int code = FIRST_KEYWORD; code < 256; ++code) {
    if (upper == TokenTable[code].name) {
      why = "\"" + name + "\" is a keyword";
      return false;
    }
  }
  std::string key = KeyOf(use.kind, letters + (dollar ? "$" : ""));
  for (const VariableUse& other : uses) {
    if (other.key == key && key != use.key) {
      why = "\"" + letters + (dollar ? "$" : "") + "\" is taken";
      return false;
    }
  }
  return true;
}
