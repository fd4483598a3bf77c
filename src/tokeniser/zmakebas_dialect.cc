#include "tokeniser/zmakebas_dialect.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "base/char_class.h"
#include "base/report.h"
#include "tokeniser/token_table.h"
#include "tokeniser/utf8_characters.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool IsLetterAt(const std::string& text, size_t p) {
  return p < text.size() && IsLetter(static_cast<unsigned char>(text[p]));
}

bool IsDigitAt(const std::string& text, size_t p) {
  return p < text.size() && IsDigit(static_cast<unsigned char>(text[p]));
}

bool IsHexDigitAt(const std::string& text, size_t p) {
  if (p >= text.size()) return false;
  char c = static_cast<char>(text[p] | 0x20);
  return IsDigit(static_cast<unsigned char>(text[p])) || (c >= 'a' && c <= 'f');
}

unsigned char Upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 32)
                                : static_cast<unsigned char>(c);
}

struct Spelling {
  const char* text;  // in capitals
  uint8_t code;
};

// zmakebas takes the words of more than one part without their blank too,
// and the British spelling of RANDOMIZE.
constexpr Spelling kOtherSpellings[] = {
    {"GOTO", TOKEN_GO_TO}, {"GOSUB", TOKEN_GO_SUB}, {"DEFFN", TOKEN_DEF_FN},
    {"OPEN#", TOKEN_OPEN}, {"CLOSE#", TOKEN_CLOSE}, {"RANDOMISE", TOKEN_RANDOMIZE},
};

// Length of `word` at text[p] in any letter case, 0 when it is not there.
size_t MatchAnyCase(const std::string& text, size_t p, const char* word) {
  size_t n = std::strlen(word);
  if (p + n > text.size()) return 0;
  for (size_t i = 0; i < n; ++i) {
    if (Upper(text[p + i]) != static_cast<unsigned char>(word[i])) return 0;
  }
  return n;
}

// The bytes of a backslash escape at text[p] (its end when it is cut
// short), as the translation reads it.
size_t EscapeLength(const std::string& text, size_t p);

// The label name of a reference at text[p] (behind its '@'): everything up
// to a blank, a colon or the end.
size_t ReferenceLength(const std::string& text, size_t p) {
  size_t q = p;
  while (q < text.size() && !IsBlank(text[q]) && text[q] != ':') ++q;
  return q - p;
}

struct FoundKeyword {
  uint8_t code = 0;
  uint8_t length = 0;  // 0: none starts here
};

// The keywords zmakebas finds in statement text from `from` on, as it finds
// them: each keyword in turn, from the last code (COPY) down, wherever its
// name stands in any letter case, one beginning with a letter only where no
// letter stands right before or after it (a keyword found earlier is no
// letter: "chr$bin" is CHR$ BIN). Strings, escapes and label references
// are passed over, and a REM ends the statement text.
std::vector<FoundKeyword> FindZmakebasKeywords(const std::string& text, size_t from,
                                               bool labels) {
  std::vector<FoundKeyword> found(text.size() + 1);
  // 0 passed over, 1 plain text, 2 in a keyword found.
  std::vector<uint8_t> state(text.size() + 1, 0);
  size_t end = text.size();
  bool inString = false;
  for (size_t p = from; p < end;) {
    char c = text[p];
    if (c == '\\') {
      p += EscapeLength(text, p);
      continue;
    }
    if (c == '"') inString = !inString;
    if (inString || c == '"') {
      ++p;
      continue;
    }
    if (labels && c == '@' && (p == 0 || text[p - 1] != '\\')) {
      p += 1 + ReferenceLength(text, p + 1);
      continue;
    }
    if ((p == 0 || !IsLetter(static_cast<unsigned char>(text[p - 1]))) &&
        MatchAnyCase(text, p, "REM") && !IsLetterAt(text, p + 3)) {
      found[p] = {TOKEN_REM, 3};
      state[p] = state[p + 1] = state[p + 2] = 2;
      end = p;
      break;
    }
    state[p++] = 1;
  }
  auto letterAt = [&](size_t q) {
    return state[q] != 2 && IsLetter(static_cast<unsigned char>(text[q]));
  };
  auto find = [&](const char* word, uint8_t code) {
    size_t n = std::strlen(word);
    bool alphabetic = IsLetter(static_cast<unsigned char>(word[0]));
    for (size_t p = from; p + n <= end; ++p) {
      size_t i = 0;
      while (i < n && state[p + i] == 1 &&
             Upper(text[p + i]) == static_cast<unsigned char>(word[i])) {
        ++i;
      }
      if (i < n) continue;
      if (alphabetic && ((p > 0 && letterAt(p - 1)) || (p + n < text.size() && letterAt(p + n)))) {
        continue;
      }
      // zmakebas takes VAL before VAL$ comes, so VAL$ is never found: left
      // for VAL$ wherever VAL$ would be taken.
      if (code == TOKEN_VAL && p + n < text.size() && text[p + n] == '$' &&
          state[p + n] == 1 && !(p + n + 1 < text.size() && letterAt(p + n + 1))) {
        continue;
      }
      found[p] = {code, static_cast<uint8_t>(n)};
      for (size_t k = p; k < p + n; ++k) state[k] = 2;
    }
  };
  for (int code = 255; code >= FIRST_KEYWORD; --code) {
    if (code == TOKEN_REM) continue;
    find(TokenTable[code].name, static_cast<uint8_t>(code));
    for (const Spelling& spelling : kOtherSpellings) {
      if (spelling.code == code) find(spelling.text, spelling.code);
    }
  }
  return found;
}

// Whether the usual conversion, which takes keywords in capitals only, would
// find one at text[p] (a blank of a name standing for any run of blanks and
// tabs, as the translation and the pre-processing leave them).
bool UsualReadingFindsKeyword(const std::string& text, size_t p) {
  for (int c = FIRST_KEYWORD; c < 256; ++c) {
    const char* name = TokenTable[c].name;
    size_t q = p;
    const char* w = name;
    for (; *w != '\0'; ++w) {
      if (*w == ' ') {
        // A tab goes out as a blank too.
        if (q >= text.size() || !IsBlank(text[q])) break;
        while (q < text.size() && IsBlank(text[q])) ++q;
      } else {
        if (q >= text.size() || text[q] != *w) break;
        ++q;
      }
    }
    if (*w != '\0') continue;
    if (IsLetter(static_cast<unsigned char>(w[-1])) && IsLetterAt(text, q)) continue;
    return true;
  }
  return false;
}

std::string HexEscape(unsigned char c) {
  static const char kHex[] = "0123456789ABCDEF";
  return std::string{'{', kHex[c >> 4], kHex[c & 15], '}'};
}

int BlockGraphicBits(char c, bool right) {
  switch (c) {
    case ' ': return 0;
    case '\'': return right ? 1 : 2;
    case '.': return right ? 4 : 8;
    case ':': return right ? 5 : 10;
    default: return -1;
  }
}

// Writes the translation of one line, keeping the edits for its origin.
struct Translation {
  const std::string& text;
  std::string& out;
  std::vector<TextEdit>& edits;

  // `before` bytes of the text from p become s.
  void Put(size_t p, size_t before, const std::string& s) {
    if (s.size() != before) edits.push_back({p, before, s.size()});
    out += s;
  }
  void Copy(size_t p) { out += text[p]; }
  bool AfterWordCharacter() const {
    if (out.empty()) return false;
    unsigned char c = static_cast<unsigned char>(out.back());
    return IsLetter(c) || IsDigit(c) || c == '.';
  }
};

enum class Mode { STATEMENT, STRING, REM };

struct LineScan {
  RunState& run;
  const ZmakebasListing& listing;
  Translation w;
  int number;
  int statement = 1;
  Mode mode = Mode::STATEMENT;
  bool afterLetter = false;  // the character before was a letter of a name
  // The usual reading is inside a name where the translation stands: a
  // letter written as it stands, then letters and digits.
  bool usualInName = false;
  bool afterBin = false;     // only blanks since a BIN
  bool remStart = false;     // nothing of the REM text written yet
  std::vector<FoundKeyword> keywords = {};
};

// A character of a string or REM text, or an ordinary one of a statement:
// as it stands where the usual reading takes it so, else in a brace escape.
// Returns the bytes of the text it took.
size_t PutCharacter(LineScan& s, size_t p) {
  const std::string& text = s.w.text;
  unsigned char c = static_cast<unsigned char>(text[p]);
  if (c >= 0x80) {
    uint8_t code;
    int length = MatchUtf8Character(reinterpret_cast<const unsigned char*>(text.c_str() + p),
                                    code);
    if (length > 0) {
      // The usual reading takes these for the Spectrum characters they show.
      s.w.out.append(text, p, static_cast<size_t>(length));
      return static_cast<size_t>(length);
    }
  }
  if (c < 32 || c >= 127 || c == '{' || (c == ' ' && s.remStart)) {
    s.w.Put(p, 1, HexEscape(c));
  } else {
    s.w.Copy(p);
  }
  s.remStart = false;
  return 1;
}

size_t EscapeLength(const std::string& text, size_t p) {
  if (p + 1 >= text.size()) return 1;
  char e = text[p + 1];
  if (e == '{') {
    size_t close = text.find('}', p + 2);
    return close == std::string::npos ? 2 : close - p + 1;
  }
  if (BlockGraphicBits(e, false) >= 0 && p + 2 < text.size() &&
      BlockGraphicBits(text[p + 2], true) >= 0) {
    return 3;
  }
  return 2;
}

void ReportAt(LineScan& s) { SetSpot(s.run, Spot::RAW, s.w.out.size()); }

// A backslash escape at text[p]; the bytes of the text it took, 0 after an
// error message.
size_t PutEscape(LineScan& s, size_t p) {
  const std::string& text = s.w.text;
  if (p + 1 >= text.size()) {
    s.w.Copy(p);
    return 1;
  }
  char e = text[p + 1];
  unsigned char upper = Upper(e);
  std::string shown = text.substr(p, 2);
  s.remStart = false;
  if (e == '\\' || e == '@') {
    s.w.Put(p, 2, std::string(1, e));
    return 2;
  }
  if (e == '*') {
    s.w.Put(p, 2, "{(C)}");
    return 2;
  }
  if (upper >= 'A' && upper <= 'U') {
    s.w.Put(p, 2, std::string{'{', static_cast<char>(upper), '}'});
    return 2;
  }
  if (BlockGraphicBits(e, false) >= 0) {
    int right = p + 2 < text.size() ? BlockGraphicBits(text[p + 2], true) : -1;
    if (right < 0) {
      ReportAt(s);
      shown = text.substr(p, p + 2 < text.size() ? 3 : 2);
      ReportError(s.run,
                  "ERROR in line %d, statement %d - Invalid block graphics escape "
                  "\"%s\"\n",
                  s.number, s.statement, shown.c_str());
      return 0;
    }
    s.w.Put(p, 3, HexEscape(static_cast<unsigned char>(0x80 + BlockGraphicBits(e, false) + right)));
    return 3;
  }
  if (e == '{') {
    size_t close = text.find('}', p + 2);
    std::string digits = close == std::string::npos ? "" : text.substr(p + 2, close - p - 2);
    char* end = nullptr;
    errno = 0;
    // As C's strtol reads it, as zmakebas does: what follows the number is
    // passed over, no number is 0.
    long value = std::strtol(digits.c_str(), &end, 0);
    bool number = end != digits.c_str();
    while (IsBlank(*end)) ++end;
    shown = close == std::string::npos ? text.substr(p) : text.substr(p, close - p + 1);
    ReportAt(s);
    if (close == std::string::npos || errno != 0 || value < 0 || value > 255) {
      ReportError(s.run,
                  "ERROR in line %d, statement %d - Escape \"%s\" is no character code "
                  "from 0 to 255\n",
                  s.number, s.statement, shown.c_str());
      return 0;
    }
    if (!number || *end != '\0') {
      ReportWarning(s.run, "WARNING - Escape \"%s\" in line %d is read as code %ld\n",
                    shown.c_str(), s.number, value);
    }
    s.w.Put(p, close - p + 1, HexEscape(static_cast<unsigned char>(value)));
    return close - p + 1;
  }
  // zmakebas writes the character itself, and warns.
  ReportAt(s);
  ReportWarning(s.run, "WARNING - Unknown escape \"%s\" in line %d, written as \"%c\"\n",
                shown.c_str(), s.number, e);
  s.w.Put(p, 2, HexEscape(static_cast<unsigned char>(e)));
  return 2;
}

// The digits of a label's line number for a reference at text[p] ('@').
size_t PutReference(LineScan& s, size_t p) {
  const std::string& text = s.w.text;
  size_t length = ReferenceLength(text, p + 1);
  ReportAt(s);
  if (length == 0) {
    ReportError(s.run, "ERROR in line %d, statement %d - \"@\" is not followed by a label name\n",
                s.number, s.statement);
    return 0;
  }
  std::string name = text.substr(p + 1, length);
  auto at = s.listing.labels.find(name);
  if (at == s.listing.labels.end()) {
    ReportError(s.run, "ERROR in line %d, statement %d - Label \"@%s\" is not defined\n",
                s.number, s.statement, name.c_str());
    std::string hint = CloseLabelHint(s.listing.labels, name);
    if (!hint.empty()) s.run.diagnostics.errorHints.push_back(hint);
    return 0;
  }
  std::string digits = std::to_string(at->second.number);
  if (s.mode == Mode::STATEMENT && s.w.AfterWordCharacter()) digits = " " + digits;
  s.w.Put(p, 1 + length, digits);
  return 1 + length;
}

// A number as zmakebas reads one at text[p]: 0x and hex digits, binary
// digits behind BIN, or decimal digits with a point and an exponent.
size_t NumberLength(const LineScan& s, size_t p, bool& open) {
  const std::string& text = s.w.text;
  size_t q = p;
  open = false;
  if (text[q] == '0' && q + 1 < text.size() && (text[q + 1] | 0x20) == 'x') {
    // C's hex floating literal (0x1F, 0x1.8, 0x1p3); zmakebas finds the
    // keywords first, so "0x1bin" is 0x1 and BIN.
    auto hexDigit = [&](size_t i) { return IsHexDigitAt(text, i) && s.keywords[i].length == 0; };
    bool digits = false;
    for (q += 2; hexDigit(q); ++q) digits = true;
    // Behind BIN zmakebas takes the digits alone.
    if (digits && s.afterBin) return q - p;
    if (q < text.size() && text[q] == '.') {
      size_t f = q + 1;
      for (; hexDigit(f); ++f) digits = true;
      if (digits) q = f;
    }
    if (digits) {
      if (q < text.size() && (text[q] | 0x20) == 'p' && s.keywords[q].length == 0) {
        size_t e = q + 1;
        if (e < text.size() && (text[e] == '+' || text[e] == '-')) ++e;
        if (IsDigitAt(text, e)) {
          while (IsDigitAt(text, e)) ++e;
          q = e;
        }
      }
      return q - p;
    }
    q = p;
  }
  if (s.afterBin && (text[q] == '0' || text[q] == '1')) {
    while (q < text.size() && (text[q] == '0' || text[q] == '1')) ++q;
    return q - p;
  }
  while (IsDigitAt(text, q)) ++q;
  if (q < text.size() && text[q] == '.') {
    ++q;
    while (IsDigitAt(text, q)) ++q;
  }
  if (q < text.size() && (text[q] == 'e' || text[q] == 'E')) {
    size_t e = q + 1;
    if (e < text.size() && (text[e] == '+' || text[e] == '-')) ++e;
    if (IsDigitAt(text, e)) {
      while (IsDigitAt(text, e)) ++e;
      return e - p;
    }
    // The usual reading would take the letter for an exponent.
    open = true;
  }
  return q - p;
}

// One element of statement text at text[p]; the bytes taken, 0 after an
// error message.
size_t PutStatementElement(LineScan& s, size_t p) {
  const std::string& text = s.w.text;
  unsigned char c = static_cast<unsigned char>(text[p]);
  if (c == '"') {
    s.w.Copy(p);
    s.mode = Mode::STRING;
    s.afterLetter = s.afterBin = false;
    return 1;
  }
  if (c == ' ') {
    s.w.Copy(p);
    s.afterLetter = false;
    return 1;
  }
  uint8_t code = s.keywords[p].code;
  size_t length = s.keywords[p].length;
  if (length > 0) {
    std::string word = TokenTable[code].name;
    if (!s.w.out.empty() && s.w.out.back() != ' ') word = " " + word;
    // A blank behind it keeps it apart, and the usual reading starts REM
    // text only behind one.
    if (code == TOKEN_REM || (p + length < text.size() && text[p + length] != ' ')) {
      word += ' ';
    }
    s.w.Put(p, length, word);
    s.afterLetter = s.usualInName = false;
    s.afterBin = code == TOKEN_BIN;
    if (code == TOKEN_THEN) ++s.statement;
    if (code == TOKEN_REM) {
      s.mode = Mode::REM;
      s.remStart = true;
      // zmakebas drops one blank behind REM.
      if (p + length < text.size() && IsBlank(text[p + length])) {
        s.w.Put(p + length, 1, "");
        ++length;
      }
    }
    return length;
  }
  // zmakebas starts a number at the second digit of a name ("is48" is is4,
  // 8 and the 8's hidden form), which a Spectrum never stores and skips
  // when it runs: here the digits stay the name's.
  bool inName = s.usualInName && IsDigit(c);
  if (!s.afterLetter && !inName && (IsDigit(c) || (c == '.' && IsDigitAt(text, p + 1)))) {
    bool open;
    length = NumberLength(s, p, open);
    std::string number = text.substr(p, length);
    if (s.w.AfterWordCharacter()) number = " " + number;
    if (open) number += ' ';
    s.w.Put(p, length, number);
    s.afterBin = s.usualInName = false;
    // A hex number's last digit may be a letter.
    s.afterLetter = IsLetter(static_cast<unsigned char>(text[p + length - 1]));
    return length;
  }
  s.afterBin = false;
  if (IsLetter(c)) {
    // Where the usual reading would find a keyword that zmakebas does
    // not, the first letter goes in a brace escape.
    if (!s.usualInName && UsualReadingFindsKeyword(text, p)) {
      s.w.Put(p, 1, HexEscape(c));
    } else {
      s.w.Copy(p);
      s.usualInName = true;
    }
    s.afterLetter = true;
    return 1;
  }
  s.afterLetter = false;
  if (IsDigit(c)) {
    // No number for zmakebas (a letter stands before it): the usual
    // reading takes it as part of a name only inside one.
    if (s.usualInName) {
      s.w.Copy(p);
    } else {
      s.w.Put(p, 1, HexEscape(c));
    }
    return 1;
  }
  s.usualInName = false;
  if (c == ':') ++s.statement;
  if (c == '.') {
    // Not a number for zmakebas, but one for the usual reading.
    s.w.Put(p, 1, HexEscape(c));
    return 1;
  }
  return PutCharacter(s, p);
}

bool DefineLabel(RunState& run, ZmakebasListing& listing, const std::string& name,
                 const SourcePosition& where, int number) {
  auto [at, added] = listing.labels.try_emplace(name, LabelDefinition{number, where});
  if (added) return true;
  listing.fault = where;
  ReportError(run, "ERROR - Label \"@%s\" in text line %d is already defined in text line %d\n",
              name.c_str(), where.textLine, at->second.where.textLine);
  return false;
}

int LabelStep(const RunState& run) {
  return run.settings.labelStepGiven ? run.settings.labelStep : ZMAKEBAS_LABEL_STEP;
}

// The next number of label mode, taken.
int TakeNumber(const RunState& run, ZmakebasListing& listing) {
  int number = listing.nextNumber < 0 ? run.settings.labelStart : listing.nextNumber;
  listing.nextNumber = number + LabelStep(run);
  return number;
}

bool DefineWaiting(RunState& run, ZmakebasListing& listing, int number) {
  for (const auto& [name, where] : listing.waiting) {
    if (!DefineLabel(run, listing, name, where, number)) return false;
  }
  listing.waiting.clear();
  return true;
}

// A joined line is complete: in label mode its definition and number.
bool FinishLine(RunState& run, ZmakebasListing& listing, LabelledLine& line) {
  const std::string& text = line.text;
  if (run.settings.labels) {
    size_t p = 0;
    while (p < text.size() && IsBlank(text[p])) ++p;
    // One definition at most, "@name:", the name up to the first colon.
    if (p < text.size() && text[p] == '@') {
      size_t length = ReferenceLength(text, p + 1);
      size_t colon = p + 1 + length;
      if (length > 0 && colon < text.size() && text[colon] == ':') {
        listing.waiting.emplace_back(text.substr(p + 1, length), MapToSource(line.origin, p));
        p = colon + 1;
        while (p < text.size() && IsBlank(text[p])) ++p;
        if (p == text.size()) return true;
      }
    }
    line.bodyStart = p;
    line.number = TakeNumber(run, listing);
    if (line.number >= 10000) {
      listing.fault = MapToSource(line.origin, p);
      ReportError(run, "ERROR - Line number %d (text line %d) is larger than the maximum allowed\n",
                  line.number, line.origin.textLine);
      return false;
    }
    if (!DefineWaiting(run, listing, line.number)) return false;
  }
  listing.textBytes += text.size();
  listing.lines.push_back(std::move(line));
  return true;
}

bool OnlyBlanks(const char* line, size_t end) {
  for (size_t i = 0; i < end; ++i) {
    if (!IsBlank(line[i])) return false;
  }
  return true;
}

}  // namespace

bool ReadZmakebasTextLine(RunState& run, ZmakebasListing& listing, const char* line,
                          size_t length, int textLine) {
  size_t end = length;
  if (end > 0 && line[end - 1] == '\n') --end;
  if (end > 0 && line[end - 1] == '\r') --end;
  LabelledLine& open = listing.open;
  if (listing.continuing) {
    open.origin.continuations.push_back(open.text.size());
  } else {
    // Comments begin in the first column.
    if (end == 0 || line[0] == '#') return true;
    if (OnlyBlanks(line, end)) {
      // zmakebas numbers such a line in label mode (and writes it empty).
      if (run.settings.labels) return DefineWaiting(run, listing, TakeNumber(run, listing));
      return true;
    }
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

bool FinishZmakebasListing(RunState& run, ZmakebasListing& listing) {
  if (listing.continuing) {
    listing.continuing = false;
    if (!FinishLine(run, listing, listing.open)) return false;
  }
  if (!run.settings.labels) return true;
  // zmakebas gives them the number the next line would have had.
  if (!listing.waiting.empty() && !DefineWaiting(run, listing, TakeNumber(run, listing))) {
    return false;
  }
  const std::string& autostart = run.settings.autostartLabel;
  if (!autostart.empty()) {
    auto at = listing.labels.find(autostart);
    if (at == listing.labels.end()) {
      ReportError(run, "ERROR - Auto-start label \"@%s\" is not defined\n", autostart.c_str());
      std::string hint = CloseLabelHint(listing.labels, autostart);
      if (!hint.empty()) run.diagnostics.errorHints.push_back(hint);
      return false;
    }
    run.settings.autostartLine = static_cast<uint16_t>(at->second.number);
  }
  return true;
}

bool TranslateZmakebasLine(RunState& run, const ZmakebasListing& listing, LabelledLine& line,
                           std::string& out) {
  const std::string& text = line.text;
  line.origin.edits.clear();
  out.clear();
  LineScan s{run, listing, Translation{text, out, line.origin.edits}, line.number};
  size_t p = 0;
  const bool labels = run.settings.labels;
  if (run.settings.labels) {
    p = line.bodyStart;
    s.w.Put(0, p, std::to_string(line.number) + " ");
  } else {
    // The number as written; a tab is no part of the line for zmakebas.
    for (; p < text.size() && IsBlank(text[p]); ++p) {
      if (text[p] == ' ') {
        s.w.Copy(p);
      } else {
        s.w.Put(p, 1, "");
      }
    }
    s.number = 0;
    for (; IsDigitAt(text, p); ++p) {
      s.w.Copy(p);
      if (s.number < 100000) s.number = s.number * 10 + (text[p] - '0');
    }
  }
  s.keywords = FindZmakebasKeywords(text, p, labels);
  while (p < text.size()) {
    char c = text[p];
    size_t taken;
    if (c == '\t' || c == '\\' || c == '@') s.usualInName = false;
    if (c == '\t') {
      // zmakebas drops it, but in statement text it still parts two
      // things, as the blank that stands for it does.
      if (s.mode == Mode::STATEMENT) {
        s.w.Put(p, 1, " ");
        s.afterLetter = false;
      } else {
        s.w.Put(p, 1, "");
      }
      taken = 1;
    } else if (c == '\\') {
      taken = PutEscape(s, p);
      // zmakebas finds keywords and numbers in the text as written: the
      // letter of "\a" stands before what follows.
      if (s.mode == Mode::STATEMENT && taken > 0) {
        s.afterLetter = IsLetter(static_cast<unsigned char>(text[p + taken - 1]));
        s.afterBin = false;
      }
    } else if (c == '@' && labels && s.mode != Mode::REM && (p == 0 || text[p - 1] != '\\')) {
      // zmakebas takes an '@' behind a backslash, "\\@" too, for no reference.
      taken = PutReference(s, p);
      s.afterLetter = s.afterBin = false;
    } else if (s.mode == Mode::STATEMENT) {
      bool wasInName = s.usualInName;
      s.usualInName = false;
      if (IsLetter(static_cast<unsigned char>(c)) || IsDigit(static_cast<unsigned char>(c))) {
        s.usualInName = wasInName;
      }
      taken = PutStatementElement(s, p);
    } else {
      if (s.mode == Mode::STRING && c == '"') s.mode = Mode::STATEMENT;
      taken = PutCharacter(s, p);
    }
    if (taken == 0) return false;
    p += taken;
  }
  return true;
}

size_t FindZmakebasEscape(const char* line, size_t& length) {
  int braceDepth = 0;
  for (const char* p = line; *p != '\0' && *p != '\n' && *p != '\r'; ++p) {
    char c = *p;
    if (c == '{') ++braceDepth;
    if (c == '}' && braceDepth > 0) --braceDepth;
    if (c != '\\' || braceDepth > 0) continue;
    char e = p[1];
    unsigned char upper = Upper(e);
    length = 0;
    if (e == '{') {
      const char* close = std::strchr(p, '}');
      if (close) length = static_cast<size_t>(close - p + 1);
    } else if ((upper >= 'A' && upper <= 'U') || e == '*') {
      length = 2;
    } else if (BlockGraphicBits(e, false) >= 0 && p[2] != '\0' &&
               BlockGraphicBits(p[2], true) >= 0) {
      length = 3;
    }
    if (length > 0) return static_cast<size_t>(p - line);
  }
  return SIZE_MAX;
}
