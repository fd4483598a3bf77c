#include "loader/statements.h"

#include "tokeniser/number.h"
#include "tokeniser/token_table.h"

namespace {

bool IsAlphanumeric(uint8_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Characters a literal's text is made of, its exponent included.
bool IsLiteralCharacter(uint8_t c) {
  return (c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-';
}

// The items of a whole line; REM ends it, its text is no item.
std::vector<Item> LineItems(const uint8_t* body, size_t length) {
  std::vector<Item> items;
  // Where the text of the literal being read began: the marker behind it
  // replaces that text with one NUMBER item.
  long literalStart = -1;
  size_t i = 0;
  while (i < length && body[i] != END_OF_LINE) {
    uint8_t c = body[i];
    if (c == '"') {
      Item item;
      item.kind = ItemKind::STRING;
      size_t j = i + 1;
      while (j < length && body[j] != END_OF_LINE) {
        if (body[j] == '"') {
          if (j + 1 < length && body[j + 1] == '"') {
            item.text += '"';
            j += 2;
            continue;
          }
          break;
        }
        size_t width = BodyCodeWidth(body[j]);
        if (width > length - j) width = length - j;
        item.text.append(reinterpret_cast<const char*>(body + j), width);
        j += width;
      }
      items.push_back(std::move(item));
      literalStart = -1;
      i = j + 1;
      continue;
    }
    if (c == NUMBER_MARKER) {
      Item item;
      item.kind = ItemKind::NUMBER;
      if (length - i > 5) item.value = FiveByteValue(body + i + 1);
      if (literalStart >= 0) items.resize(static_cast<size_t>(literalStart));
      items.push_back(item);
      literalStart = -1;
      i = length - i > 6 ? i + 6 : length;
      continue;
    }
    if (c <= ' ') {
      size_t width = BodyCodeWidth(c);
      i = length - i > width ? i + width : length;
      continue;
    }
    if (literalStart >= 0 && !IsLiteralCharacter(c)) literalStart = -1;
    bool afterName = !items.empty() && items.back().kind == ItemKind::CODE &&
                     IsAlphanumeric(items.back().code);
    if (literalStart < 0 && ((c >= '0' && c <= '9') || c == '.') && !afterName) {
      literalStart = static_cast<long>(items.size());
    }
    Item item;
    item.code = c;
    items.push_back(item);
    ++i;
    if (c == TOKEN_REM) break;
  }
  return items;
}

bool IsCode(const Item& item, uint8_t code) {
  return item.kind == ItemKind::CODE && item.code == code;
}

}  // namespace

// line -> statement { ':' { ':' } statement }, IF ... THEN ending a
// statement without a ':'; a ':' where a keyword belongs is an empty
// statement. The numbers follow the checker's count.
LoaderLine ScanLine(int lineNumber, const uint8_t* body, size_t length) {
  LoaderLine line;
  line.number = lineNumber;
  std::vector<Item> items = LineItems(body, length);
  size_t pos = 0;
  int number = 0;
  bool conditional = false;
  while (pos < items.size()) {
    const Item& keyword = items[pos++];
    ++number;
    if (IsCode(keyword, TOKEN_REM)) break;
    if (!IsCode(keyword, ':')) {
      LoaderStatement statement;
      statement.number = number;
      statement.keyword = keyword.code;
      statement.conditional = conditional;
      bool isIf = IsCode(keyword, TOKEN_IF);
      while (pos < items.size() && !IsCode(items[pos], ':') &&
             !(isIf && IsCode(items[pos], TOKEN_THEN))) {
        statement.items.push_back(items[pos++]);
      }
      line.statements.push_back(std::move(statement));
      if (isIf) {
        conditional = true;
        ++pos;  // THEN
        // As in the checker, every ':' directly behind THEN is an empty
        // statement of its own.
        while (pos < items.size() && IsCode(items[pos], ':')) {
          ++pos;
          ++number;
        }
        continue;
      }
    }
    if (pos < items.size() && IsCode(items[pos], ':')) {
      ++pos;
      while (pos < items.size() && IsCode(items[pos], ':')) {
        ++pos;
        ++number;
      }
    }
  }
  return line;
}

std::vector<LoaderLine> ScanProgram(const std::vector<uint8_t>& records) {
  std::vector<LoaderLine> lines;
  size_t pos = 0;
  while (records.size() - pos >= 4) {
    int number = records[pos] << 8 | records[pos + 1];
    size_t length = records[pos + 2] | static_cast<size_t>(records[pos + 3]) << 8;
    pos += 4;
    if (length > records.size() - pos) length = records.size() - pos;
    lines.push_back(ScanLine(number, records.data() + pos, length));
    pos += length;
  }
  return lines;
}
