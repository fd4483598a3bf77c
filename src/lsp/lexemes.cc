#include "lsp/lexemes.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "base/char_class.h"
#include "tokeniser/number.h"
#include "tokeniser/token_table.h"


namespace {

Lexeme Piece(uint32_t column, uint32_t length, TokenType type, uint8_t token) {
  Lexeme lexeme;
  lexeme.column = column;
  lexeme.length = length;
  lexeme.type = type;
  lexeme.token = token;
  return lexeme;
}

}  // namespace

// The pieces of one text line, read by the tokeniser: in label mode with
// its labels blanked out (they are the analysis's) and a line number put
// before it.
std::vector<Lexeme> LexLine(const OpenDocument& open, size_t index) {
  std::vector<Lexeme> lexemes;
  const std::string& written = open.document.lines[index].text;
  std::string text = written;
  size_t prefix = 0;
  if (open.analysis.labelMode) {
    size_t first = text.find_first_not_of(" \t");
    if (first != std::string::npos && text[first] == '#') {
      lexemes.push_back(Piece(static_cast<uint32_t>(first), static_cast<uint32_t>(text.size() - first),
                         COMMENT, 0));
      return lexemes;
    }
    for (const LabelInfo& label : open.analysis.labels) {
      auto blank = [&](const Span& span, bool definition) {
        if (span.line != index) return;
        size_t length = span.length + (definition && span.column + span.length < text.size() &&
                                               text[span.column + span.length] == ':' ? 1 : 0);
        text.replace(span.column, std::min(length, text.size() - span.column),
                     std::string(std::min(length, text.size() - span.column), ' '));
        lexemes.push_back(Piece(span.column, span.length, LABEL, 0));
      };
      blank(label.definition, true);
      for (const Span& use : label.uses) blank(use, false);
    }
    // A program line that keeps its number: the number is the tokeniser's.
    size_t at = text.find_first_not_of(' ');
    if (at == std::string::npos || !IsDigit(static_cast<uint8_t>(text[at]))) {
      text.insert(0, "1 ");
      prefix = 2;
    }
  } else {
    const LineCheck& check = open.document.lines[index].check;
    if (check.lineNumber >= 0 && check.numberLength > 0) {
      lexemes.push_back(Piece(check.numberColumn, check.numberLength, LABEL, 0));
    }
  }
  RunState run;
  run.settings.quiet = run.settings.holdMessages = run.settings.noWarnings = true;
  run.settings.syntaxCheck = false;
  run.settings.caseIndependent = open.analysis.settings.caseIndependent;
  LineCheckBuffers buffers;
  LineVerdict verdict;
  std::string raw = text + "\n";
  CheckTextLine(run, raw.c_str(), raw.size(), 1, buffers, verdict);
  if (verdict.lineNumber < 0) return lexemes;
  const LineBody& body = verdict.body;
  auto column = [&](size_t i) -> long {
    size_t c = ColumnOf({Spot::BODY, i, nullptr}, buffers.maps);
    return c == 0 ? -1 : static_cast<long>(c) - 1 - static_cast<long>(prefix);
  };
  auto add = [&](size_t from, size_t last, TokenType type, uint8_t token, double value) {
    long a = column(from), b = column(last);
    if (a < 0 || b < a) return;
    Lexeme lexeme;
    lexeme.column = static_cast<uint32_t>(a);
    lexeme.length = static_cast<uint32_t>(b - a + 1);
    lexeme.type = type;
    lexeme.token = token;
    lexeme.value = value;
    lexemes.push_back(std::move(lexeme));
  };
  for (size_t i = 0; i + 1 < body.size();) {
    uint8_t b = body[i];
    if (b == '"') {
      size_t j = i + 1;
      while (j + 1 < body.size() && body[j] != '"') ++j;
      add(i, j, STRING, 0, 0);
      i = j + 1;
    } else if (b == TOKEN_REM) {
      long a = column(i);
      if (a >= 0 && static_cast<size_t>(a) < written.size()) {
        lexemes.push_back(Piece(static_cast<uint32_t>(a), static_cast<uint32_t>(written.size() - a), COMMENT,
                           TOKEN_REM));
      }
      break;
    } else if (b >= FIRST_KEYWORD) {
      uint8_t kind = TokenTable[b].kind;
      TokenType type = kind == KIND_NUMERIC_FUNCTION || kind == KIND_STRING_FUNCTION ||
                               kind == KIND_PRINT_POSITION
                           ? FUNCTION
                       : (b >= TOKEN_OR && b <= TOKEN_NOT_EQUAL) ? OPERATOR
                                                                  : KEYWORD;
      long a = column(i);
      if (a >= 0) {
        lexemes.push_back(Piece(static_cast<uint32_t>(a), static_cast<uint32_t>(std::strlen(TokenTable[b].name)),
                           type, b));
      }
      ++i;
    } else if (IsDigit(b) || b == '.') {
      size_t j = i;
      while (j < body.size() && body[j] != NUMBER_MARKER) ++j;
      if (j + 6 > body.size()) break;
      add(i, j - 1, NUMBER, 0, FiveByteValue(body.data() + j + 1));
      if (!lexemes.empty() && lexemes.back().type == NUMBER) {
        std::copy(body.begin() + static_cast<std::ptrdiff_t>(j + 1),
                  body.begin() + static_cast<std::ptrdiff_t>(j + 6), lexemes.back().form);
        lexemes.back().literal.assign(body.begin() + static_cast<std::ptrdiff_t>(i),
                                      body.begin() + static_cast<std::ptrdiff_t>(j));
      }
      i = j + 6;
    } else if (IsLetter(b)) {
      size_t j = i;
      while (j + 1 < body.size() && (IsLetter(body[j + 1]) || IsDigit(body[j + 1]))) ++j;
      if (j + 1 < body.size() && body[j + 1] == '$') ++j;
      add(i, j, VARIABLE, 0, 0);
      i = j + 1;
    } else {
      i += BodyCodeWidth(b);
    }
  }
  std::sort(lexemes.begin(), lexemes.end(),
            [](const Lexeme& a, const Lexeme& b) { return a.column < b.column; });
  return lexemes;
}

