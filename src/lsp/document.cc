#include "lsp/document.h"

#include <algorithm>

namespace {

void Split(const std::string& text, std::vector<TextLine>& out) {
  size_t at = 0;
  for (;;) {
    size_t stop = text.find_first_of("\r\n", at);
    TextLine line;
    if (stop == std::string::npos) {
      line.text = text.substr(at);
      out.push_back(std::move(line));
      return;
    }
    line.text = text.substr(at, stop - at);
    if (text[stop] == '\n') {
      line.ending = Ending::LF;
      at = stop + 1;
    } else if (stop + 1 < text.size() && text[stop + 1] == '\n') {
      line.ending = Ending::CRLF;
      at = stop + 2;
    } else {
      line.ending = Ending::CR;
      at = stop + 1;
    }
    out.push_back(std::move(line));
  }
}

size_t LineBytes(const TextLine& line) {
  return line.text.size() + std::char_traits<char>::length(EndingText(line.ending));
}

// Bytes in a UTF-8 sequence that starts with c; 1 for a stray byte, which
// counts as one character of one code unit.
size_t SequenceLength(unsigned char c) {
  if (c >= 0xF0 && c <= 0xF4) return 4;
  if (c >= 0xE0 && c <= 0xEF) return 3;
  if (c >= 0xC2 && c <= 0xDF) return 2;
  return 1;
}

size_t WholeSequence(const std::string& line, size_t at) {
  size_t n = SequenceLength(static_cast<unsigned char>(line[at]));
  if (at + n > line.size()) return 1;
  for (size_t k = 1; k < n; ++k) {
    if ((static_cast<unsigned char>(line[at + k]) & 0xC0) != 0x80) return 1;
  }
  return n;
}

}  // namespace

const char* EndingText(Ending ending) {
  switch (ending) {
    case Ending::LF: return "\n";
    case Ending::CRLF: return "\r\n";
    case Ending::CR: return "\r";
    case Ending::NONE: break;
  }
  return "";
}

void SetText(Document& document, const std::string& text) {
  document.reshaped = true;
  document.lines.clear();
  Split(text, document.lines);
  document.bytes = text.size();
}

std::string GetText(const Document& document) {
  std::string text;
  text.reserve(document.bytes);
  for (const TextLine& line : document.lines) text.append(line.text).append(EndingText(line.ending));
  return text;
}

size_t ByteOffset(const std::string& line, int64_t character, bool utf8) {
  if (character <= 0) return 0;
  size_t at = 0;
  int64_t units = 0;
  while (at < line.size()) {
    size_t n = WholeSequence(line, at);
    int64_t width = utf8 ? static_cast<int64_t>(n) : (n == 4 ? 2 : 1);
    if (units + width > character) return at;
    units += width;
    at += n;
    if (units == character) return at;
  }
  return line.size();
}

int64_t CharacterOf(const std::string& line, size_t offset, bool utf8) {
  if (utf8) return static_cast<int64_t>(std::min(offset, line.size()));
  int64_t units = 0;
  size_t at = 0;
  while (at < line.size() && at < offset) {
    size_t n = WholeSequence(line, at);
    units += n == 4 ? 2 : 1;
    at += n;
  }
  return units;
}

size_t ApplyEdit(Document& document, Position start, Position end, const std::string& text,
                 bool utf8) {
  std::vector<TextLine>& lines = document.lines;
  auto place = [&](Position p, size_t& line, size_t& offset) {
    if (p.line < 0) p = {0, 0};
    if (static_cast<uint64_t>(p.line) >= lines.size()) {
      line = lines.size() - 1;
      offset = lines[line].text.size();
      return;
    }
    line = static_cast<size_t>(p.line);
    offset = ByteOffset(lines[line].text, p.character, utf8);
  };
  size_t l1, b1, l2, b2;
  place(start, l1, b1);
  place(end, l2, b2);
  if (l2 < l1 || (l2 == l1 && b2 < b1)) {
    std::swap(l1, l2);
    std::swap(b1, b2);
  }
  // A lone CR before the edit may meet a LF that the edit brings.
  size_t first = l1;
  size_t prefixFrom = 0;
  if (first > 0 && lines[first - 1].ending == Ending::CR) {
    --first;
    prefixFrom = lines[first].text.size() + 1;
  }
  std::string joined;
  for (size_t i = first; i <= l2; ++i) {
    joined.append(lines[i].text).append(EndingText(lines[i].ending));
  }
  size_t from = (l1 == first ? 0 : prefixFrom) + b1;
  size_t to = 0;
  for (size_t i = first; i < l2; ++i) to += LineBytes(lines[i]);
  to += b2;
  size_t removed = joined.size();
  joined.replace(from, to - from, text);
  size_t last = l2;
  // And a CR at its end may meet the LF of an empty line behind it.
  if (!joined.empty() && joined.back() == '\r' && last + 1 < lines.size() &&
      lines[last + 1].text.empty() && lines[last + 1].ending == Ending::LF) {
    ++last;
    joined += '\n';
    removed += 1;
  }
  document.bytes = document.bytes - removed + joined.size();
  std::vector<TextLine> fresh;
  Split(joined, fresh);
  // The joined text always ended with the ending of its last line, or at
  // the end of the document; a split of it adds an empty line behind a
  // final line end that is not the document's last line.
  if (last + 1 < lines.size() && fresh.size() > 1 && fresh.back().text.empty() &&
      fresh.back().ending == Ending::NONE) {
    fresh.pop_back();
  }
  size_t oldCount = last - first + 1;
  if (oldCount == 1 && fresh.size() == 1 && document.edited.size() < 64) {
    document.edited.push_back(first);
  } else {
    document.reshaped = true;
  }
  size_t common = std::min(oldCount, fresh.size());
  for (size_t k = 0; k < common; ++k) lines[first + k] = std::move(fresh[k]);
  if (fresh.size() > oldCount) {
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(first + oldCount),
                 std::make_move_iterator(fresh.begin() + static_cast<std::ptrdiff_t>(oldCount)),
                 std::make_move_iterator(fresh.end()));
  } else if (fresh.size() < oldCount) {
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(first + fresh.size()),
                lines.begin() + static_cast<std::ptrdiff_t>(first + oldCount));
  }
  if (lines.empty()) lines.emplace_back();
  return first;
}
