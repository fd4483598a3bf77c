#include "tokeniser/labels.h"

#include <climits>
#include <string>
#include <utility>

#include "base/char_class.h"
#include "base/report.h"

namespace {

bool IsIndent(char c) { return c == ' ' || c == '\t'; }

bool IsLabelChar(unsigned char c) { return IsLetter(c) || IsDigit(c) || c == '_'; }

size_t SkipIndent(const std::string& text, size_t p) {
  while (p < text.size() && IsIndent(text[p])) ++p;
  return p;
}

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

bool EqualButCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

// One character changed, added or left out.
bool OneCharacterApart(const std::string& a, const std::string& b) {
  const std::string& longer = a.size() >= b.size() ? a : b;
  const std::string& shorter = a.size() >= b.size() ? b : a;
  if (longer.size() - shorter.size() > 1) return false;
  size_t i = 0;
  while (i < shorter.size() && shorter[i] == longer[i]) ++i;
  if (i == longer.size()) return false;  // the same name
  size_t skip = longer.size() == shorter.size() ? 1 : 0;
  return longer.compare(i + 1, std::string::npos, shorter, i + skip, std::string::npos) == 0;
}

// Where mixing numbered lines with lines that count on explains a number
// out of order: the line before had no number of its own.
void AddNumberHint(RunState& run, const LabelledListing& listing, const LabelledLine& line) {
  std::vector<std::string>& hints = run.diagnostics.errorHints;
  int step = run.settings.labelStep;
  if (line.number < 10000) {
    if (listing.lines.empty() || listing.lines.back().numbered) return;
    const LabelledLine& before = listing.lines.back();
    std::string hint = "text line " + std::to_string(before.origin.textLine) +
                       " has no number and was given " + std::to_string(before.number);
    hints.push_back(listing.lines.size() == 1
                        ? hint + ", the first number (--labels=START,STEP sets it)"
                        : hint + ", counting on in steps of " + std::to_string(step));
  } else if (!line.numbered && !listing.lines.empty()) {
    hints.push_back("the line has no number and counts on from line " +
                    std::to_string(listing.lines.back().number) + " in steps of " +
                    std::to_string(step));
  }
}

// The usual line-number messages, naming the text line through
// run.lineOrigin.
bool ReportNumberError(RunState& run, LabelledListing& listing, const LabelledLine& line,
                       int previous) {
  listing.fault = MapToSource(line.origin, line.bodyStart);
  run.lineOrigin = &line.origin;
  if (line.number >= 10000) {
    ReportError(run, "ERROR - Line number %d is larger than the maximum allowed\n",
                line.number);
  } else {
    ReportError(run, "ERROR - Line number %d is smaller than previous line number %d\n",
                line.number, previous);
  }
  AddNumberHint(run, listing, line);
  run.lineOrigin = nullptr;
  return false;
}

// A joined line is complete: its definitions, then its number.
bool FinishLine(RunState& run, LabelledListing& listing, LabelledLine& line) {
  const std::string& text = line.text;
  size_t p = SkipIndent(text, 0);
  while (p < text.size() && text[p] == '@') {
    size_t length = LabelNameLength(text.c_str() + p + 1);
    size_t colon = p + 1 + length;
    if (length == 0 || colon >= text.size() || text[colon] != ':') break;
    // Nothing is rewritten yet, so the mapping is that of the joins.
    listing.waiting.emplace_back(text.substr(p + 1, length), MapToSource(line.origin, p));
    p = SkipIndent(text, colon + 1);
  }
  // Only definitions, or only blanks: nothing of the program yet, but the
  // definitions are held until the end like any text.
  if (p == text.size()) {
    listing.textBytes += text.size();
    return true;
  }
  line.bodyStart = p;
  line.numbered = IsDigit(static_cast<unsigned char>(text[p]));
  if (line.numbered) {
    long long number = 0;
    for (; p < text.size() && IsDigit(static_cast<unsigned char>(text[p])); ++p) {
      number = number * 10 + (text[p] - '0');
      if (number > INT_MAX) number = INT_MAX;
    }
    line.number = static_cast<int>(number);
  } else {
    line.number = listing.nextNumber < 0 ? run.settings.labelStart : listing.nextNumber;
  }
  if (line.number >= 10000 ||
      (listing.previousNumber >= 0 && line.number < listing.previousNumber)) {
    return ReportNumberError(run, listing, line, listing.previousNumber);
  }
  for (const auto& [name, where] : listing.waiting) {
    auto [at, added] = listing.labels.try_emplace(name, LabelDefinition{line.number, where});
    if (!added) {
      listing.fault = where;
      ReportError(run,
                  "ERROR - Label \"@%s\" in text line %d is already defined in text "
                  "line %d\n",
                  name.c_str(), where.textLine, at->second.where.textLine);
      return false;
    }
  }
  listing.waiting.clear();
  listing.previousNumber = line.number;
  listing.nextNumber = line.number + run.settings.labelStep;
  listing.textBytes += text.size();
  listing.lines.push_back(std::move(line));
  return true;
}

// word must be given in capitals, because anyCase folds only the text. THEN is found in THEN10 but
// not in THENX.
bool StartsWord(const std::string& text, size_t p, const char* word, bool anyCase) {
  size_t i = 0;
  for (; word[i] != '\0'; ++i) {
    if (p + i >= text.size()) return false;
    char c = text[p + i];
    if (anyCase && c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    if (c != word[i]) return false;
  }
  // A keyword ending in a letter is no keyword before another letter.
  return p + i >= text.size() || !IsLetter(static_cast<unsigned char>(text[p + i]));
}

// Past a numeric literal as the tokeniser reads one: digits, a point and
// digits, then an exponent letter with an optional sign and digits.
size_t SkipNumber(const std::string& text, size_t p) {
  auto digit = [&](size_t i) { return i < text.size() && IsDigit(static_cast<unsigned char>(text[i])); };
  while (digit(p)) ++p;
  if (p < text.size() && text[p] == '.') {
    ++p;
    while (digit(p)) ++p;
  }
  if (p < text.size() && (text[p] == 'e' || text[p] == 'E')) {
    ++p;
    if (p < text.size() && (text[p] == '+' || text[p] == '-')) ++p;
    while (digit(p)) ++p;
  }
  return p;
}

}  // namespace

std::string CloseLabelHint(const LabelTable& labels, const std::string& name) {
  // Of several, the one defined first, so that the hint is the same every run.
  const LabelTable::value_type* bestCase = nullptr;
  const LabelTable::value_type* bestTypo = nullptr;
  auto earlier = [](const LabelTable::value_type* best, const LabelTable::value_type& entry) {
    const SourcePosition& at = entry.second.where;
    const SourcePosition& bestAt = best ? best->second.where : at;
    return !best || at.textLine < bestAt.textLine ||
           (at.textLine == bestAt.textLine && at.column < bestAt.column);
  };
  for (const LabelTable::value_type& entry : labels) {
    if (EqualButCase(entry.first, name)) {
      if (earlier(bestCase, entry)) bestCase = &entry;
    } else if (OneCharacterApart(entry.first, name)) {
      if (earlier(bestTypo, entry)) bestTypo = &entry;
    }
  }
  const LabelTable::value_type* best = bestCase ? bestCase : bestTypo;
  if (!best) return "";
  std::string hint = bestCase ? "label names keep their letter case: " : "";
  return hint + "\"@" + best->first + "\" is defined in text line " +
         std::to_string(best->second.where.textLine);
}

size_t LabelNameLength(const char* text) {
  unsigned char first = static_cast<unsigned char>(text[0]);
  if (!IsLetter(first) && first != '_') return 0;
  size_t length = 1;
  while (IsLabelChar(static_cast<unsigned char>(text[length]))) ++length;
  return length;
}

bool AppendProgramText(RunState& run, LabelledLine& open, bool& continuing, size_t textBytes,
                       SourcePosition& fault, const char* line, size_t end, int textLine) {
  continuing = end > 0 && line[end - 1] == '\\';
  open.text.append(line, continuing ? end - 1 : end);
  // The bound holds for a line still being continued as well.
  if (textBytes + open.text.size() > MAX_LABELLED_TEXT) {
    fault = {textLine, 0};
    ReportError(run,
                "ERROR - Text line %d: the listing holds more than %zu bytes of program "
                "text\n",
                textLine, MAX_LABELLED_TEXT);
    return false;
  }
  return true;
}

bool ReadLabelledTextLine(RunState& run, LabelledListing& listing, const char* line,
                          size_t length, int textLine) {
  size_t end = length;
  if (end > 0 && line[end - 1] == '\n') --end;
  if (end > 0 && line[end - 1] == '\r') --end;
  size_t blanks = end;
  while (blanks > 0 && IsIndent(line[blanks - 1])) --blanks;
  if (blanks < end && blanks > 0 && line[blanks - 1] == '\\') listing.blankAfterMark = textLine;
  LabelledLine& open = listing.open;
  if (listing.continuing) {
    open.origin.continuations.push_back(open.text.size());
  } else {
    size_t first = 0;
    while (first < end && IsIndent(line[first])) ++first;
    // Empty lines and comments are no part of the program.
    if (first == end || line[first] == '#') return true;
    open = LabelledLine{};
    open.origin.textLine = textLine;
  }
  if (!AppendProgramText(run, open, listing.continuing, listing.textBytes, listing.fault, line,
                         end, textLine)) {
    return false;
  }
  if (listing.continuing) return true;
  return FinishLine(run, listing, open);
}

bool FinishLabelledListing(RunState& run, LabelledListing& listing) {
  if (listing.continuing) {
    listing.continuing = false;
    if (!FinishLine(run, listing, listing.open)) return false;
  }
  if (!listing.waiting.empty()) {
    const auto& [name, where] = listing.waiting.front();
    listing.fault = where;
    ReportError(run, "ERROR - Label \"@%s\" in text line %d has no program line after it\n",
                name.c_str(), where.textLine);
    return false;
  }
  const std::string& autostart = run.settings.autostartLabel;
  if (!autostart.empty()) {
    auto at = listing.labels.find(autostart);
    if (at == listing.labels.end()) {
      ReportError(run, "ERROR - Auto-start label \"@%s\" is not defined\n",
                  autostart.c_str());
      std::string hint = CloseLabelHint(listing.labels, autostart);
      if (!hint.empty()) run.diagnostics.errorHints.push_back(hint);
      return false;
    }
    run.settings.autostartLine = static_cast<uint16_t>(at->second.number);
  }
  return true;
}

bool RewriteLabelledLine(RunState& run, const LabelledListing& listing, LabelledLine& line,
                         std::string& out) {
  const std::string& text = line.text;
  std::vector<TextEdit>& edits = line.origin.edits;
  edits.clear();
  out.clear();
  size_t p = line.bodyStart;
  if (!line.numbered) {
    out = std::to_string(line.number) + " ";
    edits.push_back({0, p, out.size()});
  } else {
    if (p > 0) edits.push_back({0, p, 0});
    while (p < text.size() && (IsDigit(static_cast<unsigned char>(text[p])) || text[p] == ' ')) {
      out += text[p++];
    }
  }
  bool anyCase = run.settings.caseIndependent;
  bool inString = false, statementStart = true;
  int statement = 1;
  while (p < text.size()) {
    char c = text[p];
    if (inString) {
      inString = c != '"';
      out += text[p++];
      continue;
    }
    // REM text is the rest of the line, and a zero byte ends the text.
    if (c == '\0' || (statementStart && StartsWord(text, p, "REM", anyCase))) {
      out.append(text, p, std::string::npos);
      break;
    }
    if (c == '@') {
      SetSpot(run, Spot::RAW, out.size());
      size_t length = LabelNameLength(text.c_str() + p + 1);
      if (length == 0) {
        ReportError(run,
                    "ERROR in line %d, statement %d - \"@\" is not followed by a label "
                    "name\n",
                    line.number, statement);
        size_t name = SkipIndent(text, p + 1);
        if (name > p + 1 && LabelNameLength(text.c_str() + name) > 0) {
          run.diagnostics.errorHints.push_back(
              "write the name right behind the @: \"@" +
              text.substr(name, LabelNameLength(text.c_str() + name)) + "\"");
        } else if (p + 1 < text.size() && IsDigit(static_cast<unsigned char>(text[p + 1]))) {
          run.diagnostics.errorHints.push_back("a label name begins with a letter or '_'");
        }
        return false;
      }
      std::string name = text.substr(p + 1, length);
      auto at = listing.labels.find(name);
      if (at == listing.labels.end()) {
        ReportError(run, "ERROR in line %d, statement %d - Label \"@%s\" is not defined\n",
                    line.number, statement, name.c_str());
        std::string hint = CloseLabelHint(listing.labels, name);
        if (!hint.empty()) run.diagnostics.errorHints.push_back(hint);
        return false;
      }
      std::string digits = std::to_string(at->second.number);
      edits.push_back({p, 1 + length, digits.size()});
      out += digits;
      p += 1 + length;
      statementStart = false;
      continue;
    }
    size_t next = p + 1;
    if (c == ':') {
      ++statement;
      statementStart = true;
    } else if (c == '{' && statementStart) {
      // Colour codes may stand before a statement's keyword.
      while (next < text.size() && text[next - 1] != '}') ++next;
    } else if (c != ' ') {
      statementStart = false;
      inString = c == '"';
      if (StartsWord(text, p, "THEN", anyCase)) {
        next = p + 4;
        ++statement;
        statementStart = true;
      } else if (IsLetter(static_cast<unsigned char>(c))) {
        // A name is read whole: no keyword begins inside it.
        while (next < text.size() && (IsLetter(static_cast<unsigned char>(text[next])) ||
                                      IsDigit(static_cast<unsigned char>(text[next])))) {
          ++next;
        }
      } else if (IsDigit(static_cast<unsigned char>(c)) || c == '.') {
        next = SkipNumber(text, p);
      }
    }
    out.append(text, p, next - p);
    p = next;
  }
  return true;
}
