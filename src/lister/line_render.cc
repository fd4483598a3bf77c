#include "lister/line_render.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <vector>

#include "lister/rebuild.h"
#include "base/char_class.h"
#include "tokeniser/number.h"
#include "tokeniser/token_table.h"
#include "tokeniser/utf8_characters.h"

namespace {

// What the converter does with the text at a piece: statement text,
// string contents or REM text.
enum class Context : uint8_t { STATEMENT, STRING, REM };

enum class PieceKind : uint8_t {
  KEYWORD,      // a token, written by its name
  COLON,        // the statement separator
  CONTROL,      // a colour or position code with its operands
  NUMBER,       // a literal's text; the converter adds the hidden form
  PLACEHOLDER,  // a DEF FN parameter's form, written by the converter
  QUOTE_OPEN,
  QUOTE_CLOSE,
  NAME,         // letters and digits, which the converter copies as one run
  BYTE,         // any other single byte
};

// One stretch of the line. `bytes` is what the converter has to write for
// it; `level` picks how it is written, 0 plainest, up to maxLevel (every
// level gives the same bytes where the context allows it).
struct Piece {
  PieceKind kind = PieceKind::BYTE;
  Context context = Context::STATEMENT;
  std::string bytes;
  std::string text;  // NUMBER: the literal as stored
  int level = 0;
  int maxLevel = 0;
  bool fixed = false;  // the search leaves its level alone
  bool hiddenDiffers = false;  // NUMBER: the stored form is not its text's
};

// NAME levels escape its last character (so that a keyword may follow),
// its first (so that it reads as no keyword or exponent), both, or all.
constexpr int NAME_LAST = 1, NAME_FIRST = 2, NAME_ALL = 4;
constexpr int kNameMasks[] = {0, NAME_LAST, NAME_FIRST, NAME_FIRST | NAME_LAST,
                              NAME_ALL};

struct Form {
  std::string text;
  bool endsWithEscape = false;
};

bool IsBlank(const Piece& p) { return p.kind == PieceKind::BYTE && p.bytes == " "; }

std::string Hex(uint8_t b) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "{%02X}", b);
  return buf;
}

std::string HexBytes(const std::string& bytes) {
  std::string text;
  for (char c : bytes) text += Hex(static_cast<uint8_t>(c));
  return text;
}

// "00 00 63 00 00"
std::string SpacedHex(const std::string& bytes) {
  std::string text;
  char buf[4];
  for (char c : bytes) {
    std::snprintf(buf, sizeof buf, "%02X", static_cast<uint8_t>(c));
    if (!text.empty()) text += ' ';
    text += buf;
  }
  return text;
}

std::string ControlWord(const std::string& bytes) {
  static const char* const kWords[] = {"INK", "PAPER", "FLASH", "BRIGHT",
                                       "INVERSE", "OVER", "AT", "TAB"};
  uint8_t code = static_cast<uint8_t>(bytes[0]);
  std::string text = "{";
  text += kWords[code - 16];
  text += ' ';
  text += std::to_string(static_cast<uint8_t>(bytes[1]));
  if (bytes.size() == 3) {
    text += ',';
    text += std::to_string(static_cast<uint8_t>(bytes[2]));
  }
  text += '}';
  return text;
}

// The plainest text for a byte that is no keyword, number or name.
std::string NaturalByte(uint8_t b) {
  if (b >= 32 && b < 127 && b != '{') return std::string(1, static_cast<char>(b));
  if (b == 127) return "{(C)}";
  if (b >= 0x80 && b <= 0x87) return "{-" + std::to_string(b == 0x80 ? 8 : b - 0x80) + "}";
  if (b >= 0x88 && b <= 0x8F) {
    int d = (b - 0x88) ^ 7;  // {+d} is 0x88 + ((d mod 8) XOR 7)
    return "{+" + std::to_string(d == 0 ? 8 : d) + "}";
  }
  // UDGs T and U would mark the program 48K; their codes are written in hex.
  if (b >= 0x90 && b <= 0xA2) return std::string("{") + static_cast<char>('A' + b - 0x90) + "}";
  return Hex(b);
}

Form RenderPiece(const Piece& p) {
  uint8_t first = static_cast<uint8_t>(p.bytes[0]);
  switch (p.kind) {
    case PieceKind::KEYWORD:
      if (p.level == 0) return {TokenTable[first].name, false};
      return {Hex(first), true};
    case PieceKind::COLON:
      if (p.level == 0) return {":", false};
      return {Hex(first), true};
    case PieceKind::CONTROL:
      return {p.level == 0 ? ControlWord(p.bytes) : HexBytes(p.bytes), true};
    case PieceKind::NUMBER:
      return {p.text, false};
    case PieceKind::PLACEHOLDER:
      return {"", false};
    case PieceKind::QUOTE_OPEN:
    case PieceKind::QUOTE_CLOSE:
      return {"\"", false};
    case PieceKind::NAME: {
      int mask = kNameMasks[p.level];
      std::string text;
      size_t n = p.bytes.size();
      for (size_t k = 0; k < n; ++k) {
        uint8_t c = static_cast<uint8_t>(p.bytes[k]);
        bool escape = (mask & NAME_ALL) || (k == 0 && (mask & NAME_FIRST)) ||
                      (k == n - 1 && (mask & NAME_LAST));
        text += escape ? Hex(c) : std::string(1, static_cast<char>(c));
      }
      return {text, text.back() == '}'};
    }
    case PieceKind::BYTE: {
      std::string text = p.level == 0 ? NaturalByte(first) : Hex(first);
      return {text, text[0] == '{'};
    }
  }
  return {};
}

// The UTF-8 character tambrix reads as this piece's plainest form, or "".
// Only where that form is '`', {(C)} or a block escape: tambrix reads each
// character with the rules of the escape it stands for (blanks behind it
// skipped in statement text, kept in strings and REM), so every choice made
// for the escape holds for the character too.
std::string Utf8Form(const Piece& p) {
  if (p.kind != PieceKind::BYTE || p.level != 0) return "";
  return Utf8CharacterFor(static_cast<uint8_t>(p.bytes[0]));
}

// Whether to write a blank between two pieces where the converter skips
// blanks anyway: the letter guard needs one after a keyword, REM mode
// needs one on both sides of REM, and the rest is for the eye.
bool WantsBlank(const Piece& prev, const Form& prevForm, const Piece& next,
                const Form& nextForm) {
  char n = nextForm.text[0];
  bool nextIsKeyword = next.kind == PieceKind::KEYWORD && next.level == 0;
  if (nextIsKeyword && static_cast<uint8_t>(next.bytes[0]) == TOKEN_REM) return true;
  if (prev.kind == PieceKind::KEYWORD && prev.level == 0) {
    uint8_t token = static_cast<uint8_t>(prev.bytes[0]);
    if (token == TOKEN_REM) return true;
    std::string name = TokenTable[token].name;
    char last = name.back();
    if (IsLetter(static_cast<uint8_t>(last))) {
      return n != ':' && n != ')' && n != ',' && n != ';';
    }
    if (last == '$') {
      return IsLetter(static_cast<uint8_t>(n)) || IsDigit(static_cast<uint8_t>(n)) ||
             n == '"' || n == '(' || n == '.' || n == '{';
    }
    return false;
  }
  if (prev.kind == PieceKind::COLON && prev.level == 0) return n != ':';
  bool quoteOrEscape = prev.kind == PieceKind::QUOTE_CLOSE ||
                       (prev.context == Context::STATEMENT && prevForm.endsWithEscape);
  return quoteOrEscape && nextIsKeyword && IsLetter(static_cast<uint8_t>(n));
}

// Whether the converter skips the blanks behind this piece.
bool EatsBlanks(const Piece& p, const Form& f) {
  if (p.kind == PieceKind::QUOTE_CLOSE) return true;
  if (p.context != Context::STATEMENT) return false;
  if ((p.kind == PieceKind::KEYWORD || p.kind == PieceKind::COLON) && p.level == 0) {
    return true;
  }
  return f.endsWithEscape;
}

// The statement text of the line, behind "N ". The blanks are chosen for
// the escapes even where utf8 writes their characters instead.
// offsets, if given, gets where each piece's text begins.
std::string JoinPieces(const std::vector<Piece>& pieces, bool utf8 = false,
                       std::vector<size_t>* offsets = nullptr) {
  std::string text;
  if (offsets) offsets->assign(pieces.size(), 0);
  bool eats = true;  // after the line number the converter skips blanks
  bool prevBlank = true;
  const Piece* prev = nullptr;
  Form prevForm;
  size_t lastShown = pieces.size();
  for (size_t i = 0; i < pieces.size(); ++i) {
    if (pieces[i].kind != PieceKind::PLACEHOLDER) lastShown = i;
  }
  for (size_t i = 0; i < pieces.size(); ++i) {
    const Piece& p = pieces[i];
    if (p.kind == PieceKind::PLACEHOLDER) continue;
    Form f = RenderPiece(p);
    if (IsBlank(p) && p.level == 0) {
      // A plain blank survives only where it is neither skipped, nor shrunk
      // into the one before, nor lost as trailing white space.
      bool plain = p.context == Context::STRING ||
                   (!eats && !(p.context == Context::STATEMENT && prevBlank) &&
                    i != lastShown);
      if (!plain) f = {"{20}", true};
    }
    if (prev && eats && !prevBlank && WantsBlank(*prev, prevForm, p, f)) text += ' ';
    std::string character = utf8 ? Utf8Form(p) : "";
    if (offsets) (*offsets)[i] = text.size();
    text += character.empty() ? f.text : character;
    prevBlank = f.text.back() == ' ';
    eats = EatsBlanks(p, f);
    prev = &p;
    prevForm = f;
  }
  return text;
}

// The value a five-byte form holds.
double FormValue(const std::string& f) {
  return FiveByteValue(reinterpret_cast<const uint8_t*>(f.data()));
}

std::string FormatValue(double v) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.10g", v);
  return buf;
}

struct LineParse {
  int lineNumber = 0;
  const uint8_t* body = nullptr;
  size_t end = 0;  // the bytes before the final 13
  std::vector<Piece> pieces;
  std::vector<std::string> reasons;
};

size_t AddPiece(LineParse& lp, PieceKind kind, Context context, std::string bytes,
                int maxLevel) {
  Piece p;
  p.kind = kind;
  p.context = context;
  p.bytes = std::move(bytes);
  p.maxLevel = maxLevel;
  lp.pieces.push_back(std::move(p));
  return lp.pieces.size() - 1;
}

void Force(Piece& p) {
  p.level = p.maxLevel;
  p.fixed = true;
}

// A byte written by its plainest form, or only in hex when forced.
size_t AddByte(LineParse& lp, uint8_t c, Context context, bool forced = false) {
  bool hexOnly = NaturalByte(c) == Hex(c);
  size_t at = AddPiece(lp, PieceKind::BYTE, context, std::string(1, static_cast<char>(c)),
                       hexOnly ? 0 : 1);
  if (forced) Force(lp.pieces[at]);
  return at;
}

// At a colour or position code: true when its operands are there (inside a
// string a quote is taken to end the string, not to be an operand).
bool AddControl(LineParse& lp, size_t& i, Context context) {
  int operands = ControlOperands(lp.body[i]);
  if (operands < 0 || i + 1 + static_cast<size_t>(operands) > lp.end) return false;
  for (int k = 1; k <= operands; ++k) {
    if (context == Context::STRING && lp.body[i + static_cast<size_t>(k)] == '"') return false;
  }
  size_t n = 1 + static_cast<size_t>(operands);
  AddPiece(lp, PieceKind::CONTROL, context,
           std::string(reinterpret_cast<const char*>(lp.body + i), n), 1);
  i += n;
  return true;
}

// At a digit or '.': a literal followed by its hidden form is a NUMBER;
// characters the converter would take for a literal but that have no hidden
// form behind them on the tape are escaped one by one.
void AddNumber(LineParse& lp, size_t& i) {
  std::string rest(reinterpret_cast<const char*>(lp.body + i), lp.end - i);
  const char* cursor = rest.c_str();
  LineBody scratch;  // the byte before, for BIN
  if (!lp.pieces.empty()) scratch.push_back(static_cast<uint8_t>(lp.pieces.back().bytes.back()));
  size_t context = scratch.size();
  // A colour or position control's operand of 196 is no BIN token.
  bool afterBin = context > 0 && scratch.back() == TOKEN_BIN &&
                  lp.pieces.back().kind != PieceKind::CONTROL;
  RunState quiet = QuietRun();
  int r = EncodeNumber(quiet, lp.lineNumber, cursor, scratch, afterBin);
  size_t n = static_cast<size_t>(cursor - rest.c_str());
  if (n == 0) n = 1;
  size_t marker = i + n;
  if (r == 1 && marker + 6 <= lp.end && lp.body[marker] == NUMBER_MARKER) {
    std::string stored(reinterpret_cast<const char*>(lp.body + marker + 1), 5);
    std::string made(scratch.begin() + static_cast<long>(context + n) + 1, scratch.end());
    size_t at = AddPiece(lp, PieceKind::NUMBER, Context::STATEMENT,
                         std::string(scratch.begin() + static_cast<long>(context), scratch.end()),
                         0);
    lp.pieces[at].text = rest.substr(0, n);
    lp.pieces[at].hiddenDiffers = stored != made;
    if (stored != made) {
      std::string hidden = FormatValue(FormValue(stored));
      std::string shown = FormatValue(FormValue(made));
      if (hidden != shown) {
        lp.reasons.push_back("the number " + rest.substr(0, n) + " has the hidden value " +
                             hidden + ", not " + shown);
      } else {
        lp.reasons.push_back("the number " + rest.substr(0, n) + " has the hidden form " +
                             SpacedHex(stored) + ", not " + SpacedHex(made));
      }
    }
    i = marker + 6;
    return;
  }
  for (size_t k = 0; k < n; ++k) AddByte(lp, lp.body[i + k], Context::STATEMENT, true);
  i += n;
}

// The converter writes a placeholder behind each parameter: before the ','
// or ')', or before a blank it copied there.
void AddPlaceholder(LineParse& lp) {
  Piece p;
  p.kind = PieceKind::PLACEHOLDER;
  p.context = Context::STATEMENT;
  p.bytes = std::string(1, NUMBER_MARKER) + std::string(5, '\0');
  p.fixed = true;
  std::vector<Piece>& pieces = lp.pieces;
  size_t n = pieces.size();
  bool copiedBlank = n >= 1 && IsBlank(pieces[n - 1]) && !(n >= 2 && IsBlank(pieces[n - 2]));
  pieces.insert(copiedBlank ? pieces.end() - 1 : pieces.end(), std::move(p));
}

struct DefFnList {
  size_t bodyStart = 0;   // the '(' in the body
  size_t pieceStart = 0;  // its piece
  size_t reasonStart = 0;
  int storedForms = 0;
  bool nonZero = false;
};

// A list still open at the end of its statement: its '(' goes in hex, so
// that the converter opens no list and writes no placeholders. The list is
// read again from there as plain statement text.
void ReopenDefFnList(LineParse& lp, const DefFnList& list, size_t& i,
                     std::vector<size_t>& open) {
  lp.pieces.resize(list.pieceStart);
  lp.reasons.resize(list.reasonStart);
  while (!open.empty() && open.back() >= list.pieceStart) open.pop_back();
  AddByte(lp, '(', Context::STATEMENT, true);
  i = list.bodyStart + 1;
}

// Compares the list as stored with the list the converter will write.
void FinishDefFnList(LineParse& lp, const DefFnList& list, size_t bodyEnd) {
  std::string stored(reinterpret_cast<const char*>(lp.body + list.bodyStart),
                     bodyEnd - list.bodyStart);
  std::string made;
  for (size_t k = list.pieceStart; k < lp.pieces.size(); ++k) made += lp.pieces[k].bytes;
  if (stored == made) return;
  if (list.storedForms == 0) {
    lp.reasons.push_back("its DEF FN parameters have no placeholders");
  } else if (list.nonZero) {
    lp.reasons.push_back("a DEF FN placeholder is not six bytes of zeros");
  } else {
    lp.reasons.push_back("its DEF FN placeholders are not where tambrix writes them");
  }
}

void CloseStatement(LineParse& lp, std::vector<size_t>& open) {
  // Brackets left open would stop the converter: they go in hex.
  for (size_t at : open) Force(lp.pieces[at]);
  open.clear();
}

void ParseBody(LineParse& lp) {
  const uint8_t* b = lp.body;
  size_t i = 0;
  bool start = true;
  Context mode = Context::STATEMENT;
  uint8_t statementKeyword = 0;
  int defFn = 0;  // 1: DEF FN seen; 2: inside its parameter list; 3: list done
  DefFnList list;
  std::vector<size_t> open;  // the '(' pieces of this statement not yet closed
  // The separator that ended the last statement, then any ':' or colour code
  // since: the pieces at the current statement start.
  size_t startRun = SIZE_MAX;
  int defFnBeforeRun = 0;
  while (true) {
    if (i >= lp.end) {
      if (defFn != 2) break;
      ReopenDefFnList(lp, list, i, open);
      defFn = 3;
      continue;
    }
    uint8_t c = b[i];
    if (mode == Context::REM) {
      if (AddControl(lp, i, Context::REM)) continue;
      AddByte(lp, c, Context::REM);
      ++i;
      continue;
    }
    if (mode == Context::STRING) {
      if (c == '"') {
        AddPiece(lp, PieceKind::QUOTE_CLOSE, Context::STATEMENT, "\"", 0);
        mode = Context::STATEMENT;
        ++i;
        continue;
      }
      if (AddControl(lp, i, Context::STRING)) continue;
      AddByte(lp, c, Context::STRING);
      ++i;
      continue;
    }
    if (start) {
      if (c == ':') {
        AddPiece(lp, PieceKind::COLON, Context::STATEMENT, ":", 1);
        ++i;
        continue;
      }
      if (AddControl(lp, i, Context::STATEMENT)) continue;
      if (c >= FIRST_KEYWORD) {
        AddPiece(lp, PieceKind::KEYWORD, Context::STATEMENT, std::string(1, static_cast<char>(c)), 1);
        start = false;
        statementKeyword = c;
        if (c == TOKEN_DEF_FN) defFn = 1;
        if (c == TOKEN_REM) mode = Context::REM;
        ++i;
        continue;
      }
      // No statement can begin here. Written in hex, the separators before
      // it begin none, and the statement before goes on.
      if (startRun != SIZE_MAX) {
        for (size_t k = startRun; k < lp.pieces.size(); ++k) {
          Piece& p = lp.pieces[k];
          if (p.kind == PieceKind::COLON || p.kind == PieceKind::KEYWORD) Force(p);
        }
        defFn = defFnBeforeRun;
      } else {
        lp.reasons.push_back("it begins with code " + SpacedHex(std::string(1, static_cast<char>(c))) +
                             ", not with a keyword");
      }
      start = false;
      continue;
    }
    if (c == '"') {
      bool closed = false;
      for (size_t k = i + 1; k < lp.end && !closed; ++k) closed = b[k] == '"';
      if (!closed) {
        // The converter refuses an open string: all of it goes in hex.
        for (; i < lp.end; ++i) AddByte(lp, b[i], Context::STATEMENT, true);
        continue;
      }
      AddPiece(lp, PieceKind::QUOTE_OPEN, Context::STATEMENT, "\"", 0);
      mode = Context::STRING;
      ++i;
      continue;
    }
    if (c == ':' || c == TOKEN_THEN) {
      if (defFn == 2) {
        ReopenDefFnList(lp, list, i, open);
        defFn = 3;
        continue;
      }
      CloseStatement(lp, open);
      defFnBeforeRun = defFn;
      startRun = c == ':' ? AddPiece(lp, PieceKind::COLON, Context::STATEMENT, ":", 1)
                          : AddPiece(lp, PieceKind::KEYWORD, Context::STATEMENT,
                                     std::string(1, static_cast<char>(c)), 1);
      start = true;
      defFn = 0;
      ++i;
      continue;
    }
    if (c >= FIRST_KEYWORD) {
      size_t at = AddPiece(lp, PieceKind::KEYWORD, Context::STATEMENT,
                           std::string(1, static_cast<char>(c)), 1);
      // A command inside a statement stops the converter; OPEN # takes OUT.
      bool command = TokenTable[c].kind == KIND_STATEMENT &&
                     !(c == TOKEN_OUT && statementKeyword == TOKEN_OPEN);
      if (command) Force(lp.pieces[at]);
      ++i;
      continue;
    }
    if (c == NUMBER_MARKER) {
      size_t n = std::min<size_t>(6, lp.end - i);
      if (defFn == 2) {
        // A parameter's form: the converter writes its own.
        ++list.storedForms;
        for (size_t k = 1; k < n; ++k) list.nonZero |= b[i + k] != 0;
      } else {
        // A hidden form with no literal before it: bytes like any other.
        for (size_t k = 0; k < n; ++k) AddByte(lp, b[i + k], Context::STATEMENT, true);
      }
      i += n;
      continue;
    }
    if (IsDigit(c) || c == '.') {
      AddNumber(lp, i);
      continue;
    }
    if (IsLetter(c)) {
      size_t k = i;
      while (k < lp.end && (IsLetter(b[k]) || IsDigit(b[k]))) ++k;
      size_t n = k - i;
      size_t at = AddPiece(lp, PieceKind::NAME, Context::STATEMENT,
                           std::string(reinterpret_cast<const char*>(b + i), n),
                           n == 1 ? 1 : n == 2 ? 3 : 4);
      if (defFn == 2) lp.pieces[at].fixed = true;
      i = k;
      continue;
    }
    if (c == '(') {
      size_t at = AddByte(lp, c, Context::STATEMENT);
      open.push_back(at);
      if (defFn == 1) {
        defFn = 2;
        lp.pieces[at].fixed = true;
        list = DefFnList{i, at, lp.reasons.size()};
      }
      ++i;
      continue;
    }
    if (c == ')') {
      if (defFn == 2) {
        AddPlaceholder(lp);
        lp.pieces[AddByte(lp, c, Context::STATEMENT)].fixed = true;
        if (!open.empty()) open.pop_back();
        FinishDefFnList(lp, list, i + 1);
        defFn = 3;
      } else if (open.empty()) {
        AddByte(lp, c, Context::STATEMENT, true);
      } else {
        open.pop_back();
        AddByte(lp, c, Context::STATEMENT);
      }
      ++i;
      continue;
    }
    if (c == ',' && defFn == 2) {
      AddPlaceholder(lp);
      lp.pieces[AddByte(lp, c, Context::STATEMENT)].fixed = true;
      ++i;
      continue;
    }
    if (AddControl(lp, i, Context::STATEMENT)) continue;
    size_t at = AddByte(lp, c, Context::STATEMENT);
    if (defFn == 2) lp.pieces[at].fixed = true;
    ++i;
  }
  CloseStatement(lp, open);
}

int NameLevel(int mask) {
  for (int level = 0; level < 5; ++level) {
    if (kNameMasks[level] == mask) return level;
  }
  return 4;
}

// Escapes that the plainest text is known to need: a keyword right behind a
// name would be read as part of the name, and an E behind a number as its
// exponent.
void PlanEscapes(std::vector<Piece>& pieces) {
  for (size_t i = 1; i < pieces.size(); ++i) {
    Piece& prev = pieces[i - 1];
    Piece& p = pieces[i];
    bool keyword = p.kind == PieceKind::KEYWORD && p.level == 0;
    char first = keyword ? TokenTable[static_cast<uint8_t>(p.bytes[0])].name[0] : p.bytes[0];
    bool startsWithE = first == 'e' || first == 'E';
    if (prev.kind == PieceKind::NAME && !prev.fixed && keyword &&
        IsLetter(static_cast<uint8_t>(first))) {
      prev.level = NameLevel(kNameMasks[prev.level] | NAME_LAST);
      if (prev.level > prev.maxLevel) prev.level = prev.maxLevel;
    }
    if (prev.kind == PieceKind::NUMBER && startsWithE && !p.fixed) {
      if (p.kind == PieceKind::NAME) {
        p.level = std::min(NameLevel(kNameMasks[p.level] | NAME_FIRST), p.maxLevel);
      } else if (keyword) {
        p.level = 1;
      }
    }
  }
}

// In a listing for label mode an '@' in statement text begins a label, and
// a backslash at the end of a line joins the next one.
void GuardForLabels(std::vector<Piece>& pieces) {
  Piece* last = nullptr;
  for (Piece& p : pieces) {
    if (p.kind == PieceKind::PLACEHOLDER) continue;
    if (p.kind == PieceKind::BYTE && p.context == Context::STATEMENT && p.bytes == "@") {
      Force(p);
    }
    last = &p;
  }
  if (last && last->kind == PieceKind::BYTE && last->bytes == "\\") Force(*last);
}

bool IsTargetStatement(uint8_t token) {
  return token == TOKEN_GO_TO || token == TOKEN_GO_SUB || token == TOKEN_RESTORE ||
         token == TOKEN_RUN || token == TOKEN_LIST || token == TOKEN_LLIST;
}

// The digits of a line number as tambrix writes them back: no sign, no
// leading zero, at most 9999.
bool IsPlainLineNumber(const std::string& text) {
  if (text.empty() || text.size() > 4 || (text[0] == '0' && text.size() > 1)) return false;
  for (char c : text) {
    if (!IsDigit(static_cast<uint8_t>(c))) return false;
  }
  return true;
}

// The line numbers the statements name; offsets: where each piece's text
// begins in the text behind the prefix.
std::vector<LineTarget> FindTargets(const std::vector<Piece>& pieces,
                                    const std::vector<size_t>& offsets, size_t prefix) {
  std::vector<LineTarget> targets;
  auto skip = [&](size_t i) {
    while (i < pieces.size() && (pieces[i].kind == PieceKind::PLACEHOLDER || IsBlank(pieces[i]))) ++i;
    return i;
  };
  auto endsStatement = [&](size_t i) {
    return i >= pieces.size() || pieces[i].kind == PieceKind::COLON;
  };
  bool start = true;
  uint8_t statement = 0;
  for (size_t i = 0; i < pieces.size(); ++i) {
    const Piece& p = pieces[i];
    if (p.context != Context::STATEMENT || p.kind == PieceKind::PLACEHOLDER || IsBlank(p)) {
      continue;
    }
    uint8_t token = static_cast<uint8_t>(p.bytes[0]);
    if (p.kind == PieceKind::COLON || (p.kind == PieceKind::KEYWORD && token == TOKEN_THEN)) {
      start = true;
      continue;
    }
    bool atStart = start;
    if (p.kind != PieceKind::CONTROL) start = false;
    if (p.kind != PieceKind::KEYWORD) continue;
    if (atStart) statement = token;
    bool names = (atStart && IsTargetStatement(token)) ||
                 (token == TOKEN_LINE && statement == TOKEN_SAVE);
    if (!names) continue;
    size_t operand = skip(i + 1);
    if (endsStatement(operand)) continue;  // RUN, LIST, RESTORE alone
    LineTarget target;
    target.keyword = token;
    const Piece& q = pieces[operand];
    if (q.kind == PieceKind::NUMBER && endsStatement(skip(operand + 1))) {
      if (!IsPlainLineNumber(q.text) || q.hiddenDiffers) {
        target.line = LineTarget::AS_WRITTEN;
      } else {
        target.line = std::stoi(q.text);
        target.at = prefix + offsets[operand];
        target.length = q.text.size();
      }
    }
    targets.push_back(target);
  }
  return targets;
}

struct Attempt {
  std::string text;
  RebuiltLine rebuilt;
  size_t score = 0;  // bytes right from the start; SIZE_MAX when all are
};

Attempt Evaluate(const std::vector<Piece>& pieces, const std::string& numberText,
                 const std::string& target) {
  Attempt a;
  a.text = JoinPieces(pieces);
  a.rebuilt = RebuildLine(a.text.empty() ? numberText : numberText + " " + a.text);
  const LineBody& made = a.rebuilt.body;
  size_t n = std::min(made.size(), target.size());
  size_t k = 0;
  while (k < n && made[k] == static_cast<uint8_t>(target[k])) ++k;
  bool same = a.rebuilt.ok && made.size() == target.size() && k == n;
  a.score = same ? SIZE_MAX : k;
  return a;
}

size_t PieceAt(const std::vector<Piece>& pieces, size_t offset) {
  size_t at = 0;
  for (size_t i = 0; i < pieces.size(); ++i) {
    at += pieces[i].bytes.size();
    if (offset < at) return i;
  }
  return pieces.empty() ? 0 : pieces.size() - 1;
}

// tambrix reads at most 1023 characters of a line, its line end included.
bool TooLongToRead(size_t listingLineLength) { return listingLineLength + 1 >= 1024; }

// A line longer than tambrix reads never comes back, and each step of the
// search reads all of it back: on a line that fills a tape's block, one
// step for each piece would take hours. After this many steps the rest of
// such a line is escaped at once.
constexpr int kStepsOnAnOverlongLine = 16;

// Every piece from `from` on at its most escaped level.
void EscapeTheRest(std::vector<Piece>& pieces, size_t from) {
  for (size_t i = from; i < pieces.size(); ++i) {
    if (!pieces[i].fixed) pieces[i].level = pieces[i].maxLevel;
  }
}

// Escapes more, one piece at a time, as long as that gets more of the line
// right; each step must move the first difference on, so this ends.
Attempt Search(std::vector<Piece>& pieces, const std::string& numberText,
               const std::string& target) {
  Attempt best = Evaluate(pieces, numberText, target);
  // Escapes only lengthen the text.
  const bool overlong = TooLongToRead(numberText.size() + 1 + best.text.size());
  int steps = 0;
  while (best.score != SIZE_MAX && !pieces.empty()) {
    if (overlong && ++steps > kStepsOnAnOverlongLine) {
      std::vector<int> levels;
      for (const Piece& p : pieces) levels.push_back(p.level);
      EscapeTheRest(pieces, PieceAt(pieces, best.score));
      Attempt escaped = Evaluate(pieces, numberText, target);
      if (escaped.score > best.score) return escaped;
      for (size_t i = 0; i < pieces.size(); ++i) pieces[i].level = levels[i];
      return best;
    }
    long at = static_cast<long>(PieceAt(pieces, best.score));
    // The piece at the difference, then its neighbours: a name can swallow
    // the keyword behind it, a number the letter behind it.
    const long kOrder[] = {0, -1, 1, -2, 2, -3};
    Attempt move;
    long movePiece = -1;
    int moveLevel = 0;
    for (long d : kOrder) {
      long c = at + d;
      if (c < 0 || c >= static_cast<long>(pieces.size())) continue;
      Piece& p = pieces[static_cast<size_t>(c)];
      if (p.fixed) continue;
      int was = p.level;
      for (int level = was + 1; level <= p.maxLevel; ++level) {
        p.level = level;
        Attempt a = Evaluate(pieces, numberText, target);
        if (a.score > best.score && (movePiece < 0 || a.score > move.score)) {
          move = std::move(a);
          movePiece = c;
          moveLevel = level;
        }
        if (movePiece >= 0 && move.score == SIZE_MAX) break;
      }
      p.level = was;
      if (movePiece >= 0 && move.score == SIZE_MAX) break;
    }
    if (movePiece < 0) break;
    pieces[static_cast<size_t>(movePiece)].level = moveLevel;
    best = std::move(move);
  }
  return best;
}

}  // namespace

LineListing ListLine(int lineNumber, const uint8_t* body, size_t size, bool utf8,
                     bool forLabels) {
  LineParse lp;
  lp.lineNumber = lineNumber;
  lp.body = body;
  lp.end = size;
  if (size == 0 || body[size - 1] != END_OF_LINE) {
    lp.reasons.push_back("it does not end with code 0D");
  } else {
    lp.end = size - 1;
  }
  ParseBody(lp);
  PlanEscapes(lp.pieces);
  if (forLabels) GuardForLabels(lp.pieces);

  std::string target;
  for (const Piece& p : lp.pieces) target += p.bytes;
  target += static_cast<char>(END_OF_LINE);
  // The line number only names the line in messages; one out of range
  // still lets the rest be checked.
  std::string numberText = std::to_string(lineNumber);
  std::string checkNumber = lineNumber <= 9999 ? numberText : "9999";
  Attempt best = Search(lp.pieces, checkNumber, target);

  LineListing listing;
  listing.text = best.text.empty() ? numberText : numberText + " " + best.text;
  // The text holds UTF-8 characters: the targets' offsets are those of
  // that text.
  bool characters = false;
  auto tooLong = [](const std::string& text) { return TooLongToRead(text.size()); };
  if (utf8 && best.rebuilt.ok) {
    // The characters are read back all the same: a tambrix that reads no
    // UTF-8, or a line that '£' (two bytes for one) pushes over the limit,
    // keeps the escapes.
    std::string withCharacters = JoinPieces(lp.pieces, true);
    if (withCharacters != best.text) {
      RebuiltLine rebuilt = RebuildLine(checkNumber + " " + withCharacters);
      std::string text = numberText + " " + withCharacters;
      bool fits = !tooLong(text) || tooLong(listing.text);
      if (rebuilt.ok && rebuilt.body == best.rebuilt.body && fits) {
        listing.text = text;
        characters = true;
      } else {
        listing.utf8Refused = true;
      }
    }
  }
  std::vector<size_t> offsets;
  JoinPieces(lp.pieces, characters, &offsets);
  listing.targets = FindTargets(lp.pieces, offsets, numberText.size() + 1);
  std::vector<std::string> reasons = lp.reasons;
  if (lineNumber > 9999) reasons.push_back("its number is above 9999");
  if (tooLong(listing.text)) {
    reasons.push_back("its listing line would be " + std::to_string(listing.text.size()) +
                      " characters long, more than the 1022 tambrix reads");
  }
  const LineBody& made = best.rebuilt.body;
  bool same = best.rebuilt.ok && made.size() == size &&
              std::equal(made.begin(), made.end(), body);
  listing.exact = same && reasons.empty();
  listing.readBack = best.rebuilt.ok;
  if (best.score != SIZE_MAX) {
    if (!best.rebuilt.ok) {
      reasons.push_back("tambrix rejects it (" + best.rebuilt.error + ")");
    } else {
      size_t k = best.score;
      std::string was = k < target.size() ? SpacedHex(target.substr(k, 1)) : "nothing";
      std::string now = k < made.size() ? SpacedHex(std::string(1, static_cast<char>(made[k]))) : "nothing";
      reasons.push_back("byte " + std::to_string(k) + " of its body comes back as " + now +
                        ", not " + was);
    }
  }
  if (!listing.exact && reasons.empty()) reasons.push_back("it does not come back the same");
  for (const std::string& r : reasons) {
    if (!listing.reasons.empty()) listing.reasons += "; ";
    listing.reasons += r;
  }
  return listing;
}
