#include "loader/loader_check.h"

#include <cmath>
#include <string>

#include "base/report.h"
#include "loader/statements.h"
#include "media/tap_reader.h"
#include "tokeniser/token_table.h"

namespace {

// The 48K Spectrum's memory map as BASIC leaves it.
constexpr unsigned SYSTEM_VARIABLES = 23552;
constexpr unsigned PROGRAM_START = 23755;  // PROG without microdrive maps
constexpr unsigned DEFAULT_RAMTOP = 65367;
constexpr unsigned MEMORY_END = 65536;

constexpr size_t HEADER_BYTES = 18;  // flag and 17
constexpr uint8_t DATA_FLAG = 0xFF;

// A subroutine that calls itself would grow the return stack without end; at this depth the walk
// gives up silently.
constexpr int MAX_GO_SUB_DEPTH = 64;
// Bounds the walk on any program; a loader takes a few dozen steps.
constexpr long MAX_STEPS = 100000;

// A file on the tape: a header with the block behind it, or a block alone.
struct TapeFile {
  // The header's number where there is one; the block behind it then has the next number.
  int blockNumber = 0;
  bool header = false;
  uint8_t type = 0;
  std::string name;  // ten bytes
  unsigned length = 0, start = 0;
  // Points into the caller's blocks, which must outlive the file list. Null when a header is the
  // last block on the tape.
  const TapeBlock* data = nullptr;  // behind a header; the block itself if none
};


// Groups blocks into what a LOAD sees as one file. With firstNumber 3, the blocks header, data,
// headerless give two files, numbered 3 and 5.
std::vector<TapeFile> TapeFiles(const std::vector<TapeBlock>& blocks, int firstNumber) {
  std::vector<TapeFile> files;
  for (size_t i = 0; i < blocks.size(); ++i) {
    TapeFile file;
    file.blockNumber = firstNumber + static_cast<int>(i);
    const TapeBlock& block = blocks[i];
    // The size test comes first, so that block[0] is not read from an empty block.
    if (block.size() == HEADER_BYTES && block[0] == 0) {
      file.header = true;
      file.type = block[1];
      file.name.assign(block.begin() + 2, block.begin() + 12);
      file.length = WordAt(block, 12);
      file.start = WordAt(block, 14);
      // The extra step of i takes the block behind the header with it, whatever that block looks
      // like; without it, it would be listed again as a file of its own.
      if (i + 1 < blocks.size()) file.data = &blocks[++i];
    } else {
      file.data = &block;
    }
    files.push_back(std::move(file));
  }
  return files;
}

// "block 3 "game"" or "block 5, headerless", for the end of a message.
std::string BlockName(const TapeFile& file) {
  std::string text = "block " + std::to_string(file.blockNumber);
  if (!file.header) return text + ", headerless";
  std::string name = file.name;
  while (!name.empty() && name.back() == ' ') name.pop_back();
  return text + " \"" + ShownTapeName(name) + "\"";
}

const char* TypeName(uint8_t type) {
  switch (type) {
    case 0: return "a program";
    case 1: return "a number array";
    case 2: return "a character array";
    case 3: return "CODE";
    default: return "a file of unknown type";
  }
}

bool IsCode(const Item& item, uint8_t code) {
  return item.kind == ItemKind::CODE && item.code == code;
}

// A literal operand at items[pos]: a number, or VAL "digits", of 0 to
// 65535 once rounded as the ROM rounds it. Moves pos past it.
bool ReadLiteral(const std::vector<Item>& items, size_t& pos, unsigned& value) {
  // pos and value change only on success, so a caller may read the same items in another way after
  // a failure, as UsrCall does.
  if (pos < items.size() && items[pos].kind == ItemKind::NUMBER) {
    double v = items[pos].value;
    // Stated as a negated range so that a NaN is refused too. 65535.4 still rounds to 65535, while
    // 65535.5 would round to 65536 and is out.
    if (!(v >= 0 && v < 65535.5)) return false;
    value = static_cast<unsigned>(std::floor(v + 0.5));
    ++pos;
    return true;
  }
  if (pos + 1 < items.size() && IsCode(items[pos], TOKEN_VAL) &&
      items[pos + 1].kind == ItemKind::STRING) {
    const std::string& digits = items[pos + 1].text;
    // Five digits are enough for 65535 and cannot overflow v; 99999 gets through here and is
    // refused by the range test below.
    if (digits.empty() || digits.size() > 5) return false;
    unsigned long v = 0;
    for (char c : digits) {
      if (c < '0' || c > '9') return false;
      v = v * 10 + static_cast<unsigned>(c - '0');
    }
    if (v > 65535) return false;
    value = static_cast<unsigned>(v);
    pos += 2;
    return true;
  }
  return false;
}

// items[from..] is one literal and nothing else.
bool WholeLiteral(const std::vector<Item>& items, size_t from, unsigned& value) {
  // from is a copy that ReadLiteral moves on, so reaching the end proves nothing follows. In CLEAR
  // 24999+1 the plus sign is left over and the operand is no literal.
  return ReadLiteral(items, from, value) && from == items.size();
}

// NONE means that no machine code runs, LITERAL that the address is known, UNKNOWN that code may
// run at an address the walk cannot tell.
enum class Call { NONE, LITERAL, UNKNOWN };

// What the USR at items[at] calls: nothing for USR "a" (a UDG's address).
Call UsrCall(const std::vector<Item>& items, size_t at, unsigned& address) {
  size_t pos = at + 1;
  if (pos >= items.size()) return Call::UNKNOWN;
  const Item& operand = items[pos];
  if (operand.kind == ItemKind::STRING) return Call::NONE;
  if (ReadLiteral(items, pos, address)) return Call::LITERAL;
  if (operand.kind != ItemKind::CODE) return Call::UNKNOWN;
  uint8_t code = operand.code;
  // These functions give a string, so USR takes a UDG letter from them and calls nothing.
  if (code == TOKEN_CHR || code == TOKEN_STR || code == TOKEN_VAL_STR || code == TOKEN_INKEY ||
      code == TOKEN_SCREEN) {
    return Call::NONE;
  }
  // A string variable's name ends in '$'.
  while (pos < items.size() && items[pos].kind == ItemKind::CODE) {
    uint8_t c = items[pos].code;
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) break;
    ++pos;
  }
  // USR a$ passes one letter and finds the '$'. USR a finds none: it is a number whose value the
  // walk does not track, so the call stays unknown.
  if (pos > at + 1 && pos < items.size() && IsCode(items[pos], '$')) return Call::NONE;
  return Call::UNKNOWN;
}

enum class LoadKind { PROGRAM, CODE, SCREEN, DATA };

struct Load {
  LoadKind kind = LoadKind::CODE;
  std::string name;
  // Without an address the file goes where its header says; without a length no upper limit is
  // checked for CODE.
  bool haveAddress = false, haveLength = false;
  unsigned address = 0, length = 0;
  bool stringArray = false;  // DATA a$()
};

// PROGRAM needs no word of its own: RunStatement leaves before PairLoad when a program is loaded.
const char* KindWord(LoadKind kind) {
  switch (kind) {
    case LoadKind::SCREEN: return "SCREEN$";
    case LoadKind::DATA: return "DATA";
    default: return "CODE";
  }
}

// NOT_TAPE lets the walk go on, since no tape file is used up; UNKNOWN ends it, since one might
// have been.
enum class LoadForm { TAPE, NOT_TAPE, UNKNOWN };

// LOAD's operands: a literal name, then CODE [address [, length]],
// SCREEN$, DATA x() or x$(), or nothing (a program).
LoadForm ReadLoad(const std::vector<Item>& items, Load& load) {
  if (items.empty()) return LoadForm::UNKNOWN;
  // Microdrive, disc, network and RAM disc forms.
  if (IsCode(items[0], '*') || IsCode(items[0], '!') || IsCode(items[0], '#')) {
    return LoadForm::NOT_TAPE;
  }
  if (items[0].kind != ItemKind::STRING) return LoadForm::UNKNOWN;
  load.name = items[0].text;
  if (items.size() == 1) {
    load.kind = LoadKind::PROGRAM;
    return LoadForm::TAPE;
  }
  const Item& type = items[1];
  if (IsCode(type, TOKEN_SCREEN)) {
    load.kind = LoadKind::SCREEN;
    return items.size() == 2 ? LoadForm::TAPE : LoadForm::UNKNOWN;
  }
  if (IsCode(type, TOKEN_CODE)) {
    load.kind = LoadKind::CODE;
    // For LOAD "" CODE 32768,100 the address is item 2, the comma item 3, and the length must be
    // item 4 and the last.
    size_t pos = 2;
    if (pos == items.size()) return LoadForm::TAPE;
    if (!ReadLiteral(items, pos, load.address)) return LoadForm::UNKNOWN;
    load.haveAddress = true;
    if (pos == items.size()) return LoadForm::TAPE;
    if (!IsCode(items[pos], ',')) return LoadForm::UNKNOWN;
    load.haveLength = true;
    return WholeLiteral(items, pos + 1, load.length) ? LoadForm::TAPE : LoadForm::UNKNOWN;
  }
  if (IsCode(type, TOKEN_DATA)) {
    load.kind = LoadKind::DATA;
    for (size_t i = 2; i < items.size(); ++i) {
      if (IsCode(items[i], '$')) load.stringArray = true;
    }
    return LoadForm::TAPE;
  }
  return LoadForm::UNKNOWN;
}

// Both are indexes from 0, unlike the statement numbers in messages, which count from 1 and
// include empty statements. statement may stand one past the line's last; WalkProgram then moves
// to the next line.
struct Position {
  size_t line = 0, statement = 0;
};

// What a statement did to the walk.
enum class Step {
  ON,        // go on with the next statement
  JUMPED,    // go on where `at` now points
  FINISHED,  // the program ends here: what is left on the tape is loaded by nobody
  QUIET,     // what follows is not known: say nothing more
};

// Keeps references to the lines and files, and clearsWarned points at statements within the lines,
// so neither vector may change or go away while a Walk is in use.
struct Walk {
  Walk(RunState& r, const std::vector<LoaderLine>& l, const std::vector<TapeFile>& f,
       bool first, unsigned end)
      : run(r), lines(l), files(f), firstProgram(first), programEnd(end) {}
  RunState& run;
  const std::vector<LoaderLine>& lines;
  const std::vector<TapeFile>& files;
  bool firstProgram;
  unsigned programEnd;  // the first address behind the program
  Position at;
  // Only moves forward, as the tape does; equal to files.size() once the tape is used up.
  size_t nextFile = 0;
  // Means something only while ramtopKnown holds; a CLEAR that is conditional or has a computed
  // operand ends that.
  unsigned ramtop = DEFAULT_RAMTOP;
  bool ramtopKnown = true;
  bool ramtopFromClear = false;
  std::vector<std::pair<unsigned, unsigned>> loaded;  // [start, end)
  std::vector<uint8_t> loops;                         // open FOR variables
  std::vector<Position> returns;                      // GO SUB's stack
  std::vector<const LoaderStatement*> clearsWarned;
};

// Takes the line number from w.at but the statement number from s, so w.at must still stand on the
// line of s: warn before any jump.
void Warn(Walk& w, const LoaderStatement& s, const std::string& text) {
  ReportWarning(w.run, "WARNING - Line %d, statement %d %s\n",
                w.lines[w.at.line].number, s.number, text.c_str());
}

void WarnLowClear(Walk& w, const LoaderStatement& s, unsigned value) {
  Warn(w, s, "sets RAMTOP to " + std::to_string(value) + ", below the end of the program (" +
                 std::to_string(w.programEnd) + "): a Spectrum stops with \"RAMTOP no good\"");
}

// The first line numbered n or more; lines.size() when there is none.
size_t LineAtOrAfter(const std::vector<LoaderLine>& lines, unsigned n) {
  size_t i = 0;
  while (i < lines.size() && static_cast<unsigned>(lines[i].number) < n) ++i;
  return i;
}

// Ranges exclude their end: 100 bytes at 30000 hold 30099 but not 30100, and an empty file holds
// no address.
bool InsideLoaded(const Walk& w, unsigned address) {
  for (const auto& [start, end] : w.loaded) {
    if (address >= start && address < end) return true;
  }
  return false;
}

// Where a loaded file lands; one warning for the worst place it reaches.
void CheckLanding(Walk& w, const LoaderStatement& s, const Load& load, const TapeFile& file,
                  unsigned start) {
  // Start and length can each reach 65535, so the sum may pass the end of memory. 536 bytes at
  // 65000 end at exactly 65536 and fit; 537 do not.
  unsigned long end = static_cast<unsigned long>(start) + file.length;  // exclusive
  std::string where = "loads " + std::string(KindWord(load.kind)) + " at " +
                      std::to_string(start) + ", ";
  std::string block = " (" + BlockName(file) + ")";
  // The order of the tests is the order of harm, and the first that applies is the one warning
  // given.
  if (end > MEMORY_END) {
    Warn(w, s, where + std::to_string(file.length) + " bytes that run past 65535" + block);
  } else if (start < SCREEN_START) {
    Warn(w, s, where + "into the ROM" + block);
  } else if (file.length > 0 && start < PROGRAM_START && end > SYSTEM_VARIABLES) {
    // An overlap test on half-open ranges: 1000 bytes at 23000 end at 24000, above 23552, and so
    // reach the system variables. An empty file touches nothing.
    Warn(w, s, where + "into the system variables" + block);
  } else if (file.length > 0 && start < w.programEnd && end > PROGRAM_START) {
    // programEnd is exclusive, hence the 1 taken off: with 245 bytes of program it is 24000 and
    // the message says 23755 to 23999.
    Warn(w, s, where + "over the BASIC program (" + std::to_string(PROGRAM_START) + " to " +
                   std::to_string(w.programEnd - 1) + ")" + block);
  } else if (start >= w.programEnd && w.ramtopKnown && start <= w.ramtop) {
    // RAMTOP itself still belongs to BASIC. A file at 30000 is warned about after CLEAR 30000 but
    // not after CLEAR 29999.
    std::string ramtop = "RAMTOP " + std::to_string(w.ramtop);
    if (!w.ramtopFromClear) ramtop += " (no CLEAR before it)";
    Warn(w, s, where + "at or below " + ramtop + ", where BASIC can overwrite it" + block);
  }
  // Recorded even after a warning, so that a later USR into this file is not reported as well. The
  // end is cut to real memory, which keeps the ranges within addresses that exist.
  if (end > MEMORY_END) end = MEMORY_END;
  w.loaded.push_back({start, static_cast<unsigned>(end)});
}

// Pairs a tape LOAD with the next file on the tape.
Step PairLoad(Walk& w, const LoaderStatement& s, const Load& load) {
  const char* kind = KindWord(load.kind);
  if (w.nextFile == w.files.size()) {
    Warn(w, s, std::string("loads ") + kind +
                   ", but the tape holds no further block: a Spectrum waits for ever");
    return Step::QUIET;
  }
  // The file counts as used before it is checked. Each mismatch below warns once and returns
  // QUIET: the Spectrum would search on or stop, so pairing later LOADs with later files would
  // only produce false warnings.
  const TapeFile& file = w.files[w.nextFile++];
  std::string block = " (" + BlockName(file) + ")";
  if (!file.header) {
    Warn(w, s, std::string("loads ") + kind +
                   ", but meets a headerless block, which LOAD skips while it waits" + block);
    return Step::QUIET;
  }
  // The numbers are the header types TypeName words: 1 and 2 for arrays, 3 for CODE. A SCREEN$ is
  // CODE with a fixed place and size.
  uint8_t wanted = load.kind == LoadKind::DATA ? (load.stringArray ? 2 : 1) : 3;
  if (file.type != wanted) {
    Warn(w, s, std::string("loads ") + kind + ", but meets " + TypeName(file.type) +
                   ", which it skips while it waits" + block);
    return Step::QUIET;
  }
  // LOAD "" takes whatever name comes next, so only a given name is compared.
  if (!load.name.empty()) {
    std::string padded = load.name;
    // Header names fill ten bytes with spaces, so "game" gets six before the comparison. A longer
    // name is left alone and matches no header.
    if (padded.size() < 10) padded.resize(10, ' ');
    if (padded != file.name) {
      Warn(w, s, std::string("loads ") + kind + " \"" + load.name +
                     "\", but meets another name, which it skips while it waits" + block);
      return Step::QUIET;
    }
  }
  // Has to come before the tests below, which read through file.data.
  if (!file.data) {
    Warn(w, s, std::string("loads ") + kind + ", but the tape ends behind the header" + block);
    return Step::QUIET;
  }
  // The block includes its flag byte and the header's length does not: 100 bytes of data come in a
  // block of 101.
  size_t dataLength = file.data->size() - 1;
  if ((*file.data)[0] != DATA_FLAG || dataLength != file.length) {
    Warn(w, s, std::string("loads ") + kind + ", but the block behind the header does not " +
                   "match it: a Spectrum stops with \"Tape loading error\"" + block);
    return Step::QUIET;
  }
  // load.length is 0 when none was given, so the next test must look at haveLength first. A block
  // shorter than the limit passes: CODE 30000,100 accepts 80 bytes but not 101.
  unsigned most = load.kind == LoadKind::SCREEN ? SCREEN_BYTES : load.length;
  if ((load.kind == LoadKind::SCREEN || load.haveLength) && file.length > most) {
    Warn(w, s, std::string("loads ") + kind + " of at most " + std::to_string(most) +
                   " bytes, but the block holds " + std::to_string(file.length) +
                   ": a Spectrum stops with \"Tape loading error\"" + block);
    return Step::QUIET;
  }
  // An array goes among BASIC's variables, so it has no fixed address to check or record.
  if (load.kind == LoadKind::DATA) return Step::ON;
  // An address in the statement overrides the one in the header.
  unsigned start = load.kind == LoadKind::SCREEN ? SCREEN_START
                   : load.haveAddress            ? load.address
                                                 : file.start;
  CheckLanding(w, s, load, file, start);
  return Step::ON;
}

// A target behind the last line ends the program normally, so files left on the tape are then
// reported.
Step Jump(Walk& w, unsigned target) {
  size_t line = LineAtOrAfter(w.lines, target);
  if (line == w.lines.size()) return Step::FINISHED;
  w.at = Position{line, 0};
  return Step::JUMPED;
}

Step RunStatement(Walk& w, const LoaderStatement& s) {
  const std::vector<Item>& items = s.items;
  uint8_t keyword = s.keyword;
  // Expressions in these two are not evaluated when the program passes them, so a USR inside must
  // not count as a call.
  if (keyword == TOKEN_DEF_FN || keyword == TOKEN_DATA) return Step::ON;
  // Code that runs may load the rest of the tape itself, or never return.
  for (size_t i = 0; i < items.size(); ++i) {
    if (!IsCode(items[i], TOKEN_USR)) continue;
    unsigned address = 0;
    Call call = UsrCall(items, i, address);
    if (call == Call::NONE) continue;
    // A conditional call may or may not happen, and USR 0 restarts the machine; in both cases the
    // loads that follow cannot be predicted.
    if (call == Call::UNKNOWN || s.conditional || address == 0) return Step::QUIET;
    if (address < SCREEN_START) continue;  // a ROM routine
    // Only the first program is judged, since an earlier one may have loaded the code a later one
    // calls.
    if (w.firstProgram && !InsideLoaded(w, address)) {
      Warn(w, s, "calls USR " + std::to_string(address) +
                     ", but no block loaded before it holds that address");
    }
    return Step::QUIET;
  }
  unsigned value = 0;
  switch (keyword) {
    case TOKEN_CLEAR:
      // CLEAR without an operand leaves RAMTOP where it is.
      if (items.empty()) return Step::ON;
      // A computed value hides RAMTOP but not the order of loads, so the walk goes on and only the
      // RAMTOP warning in CheckLanding falls away.
      if (!WholeLiteral(items, 0, value)) {
        w.ramtopKnown = false;
        return Step::ON;
      }
      if (value < w.programEnd) {
        WarnLowClear(w, s, value);
        // Remembered so that the last pass in CheckLoader does not report the same statement
        // again.
        w.clearsWarned.push_back(&s);
        // Unconditional, it stops the program here. Behind an IF it may not run at all, so the
        // walk goes on with RAMTOP unknown.
        if (!s.conditional) return Step::QUIET;
        w.ramtopKnown = false;
        return Step::ON;
      }
      if (s.conditional) {
        w.ramtopKnown = false;
      } else {
        w.ramtop = value;
        w.ramtopFromClear = true;
      }
      return Step::ON;
    case TOKEN_FOR:
    case TOKEN_NEXT: {
      if (s.conditional || items.empty() || items[0].kind != ItemKind::CODE) return Step::QUIET;
      uint8_t variable = items[0].code | 0x20;
      for (size_t i = 0; i < w.loops.size(); ++i) {
        if (w.loops[i] == variable) {
          // Drops this loop and those opened inside it: after FOR i and FOR j, NEXT i leaves none
          // open. A second FOR i replaces the first in the same way.
          w.loops.resize(i);
          break;
        }
      }
      if (keyword == TOKEN_FOR) w.loops.push_back(variable);
      return Step::ON;
    }
    case TOKEN_GO_TO:
    case TOKEN_GO_SUB: {
      if (s.conditional || !WholeLiteral(items, 0, value)) return Step::QUIET;
      if (keyword == TOKEN_GO_SUB) {
        if (static_cast<int>(w.returns.size()) == MAX_GO_SUB_DEPTH) return Step::QUIET;
        // The return place is the statement behind the GO SUB, noted before Jump moves w.at.
        // Unlike GO TO, GO SUB may go backwards, as it comes back.
        w.returns.push_back(Position{w.at.line, w.at.statement + 1});
        return Jump(w, value);
      }
      // Back or to itself is a loop: the order of loads is lost.
      if (LineAtOrAfter(w.lines, value) <= w.at.line) return Step::QUIET;
      return Jump(w, value);
    }
    case TOKEN_RETURN:
      if (s.conditional || w.returns.empty()) return Step::QUIET;
      w.at = w.returns.back();
      w.returns.pop_back();
      return Step::JUMPED;
    case TOKEN_STOP:
      // Behind an IF it is open whether the program ends here, so leftover files must not be
      // reported.
      return s.conditional ? Step::QUIET : Step::FINISHED;
    case TOKEN_RUN:
    case TOKEN_CONTINUE:
    case TOKEN_NEW:
      return Step::QUIET;
    case TOKEN_LOAD:
    case TOKEN_MERGE: {
      Load load;
      LoadForm form = ReadLoad(items, load);
      if (form == LoadForm::NOT_TAPE) return Step::ON;
      // A program loaded is a chain: its own blocks may come in a later run.
      if (form == LoadForm::UNKNOWN || load.kind == LoadKind::PROGRAM || keyword == TOKEN_MERGE) {
        return Step::QUIET;
      }
      // How often such a LOAD runs is unknown. A loop's body is walked just once, so pairing here
      // would use up one file where the program may take several.
      if (s.conditional || !w.loops.empty()) return Step::QUIET;
      return PairLoad(w, s, load);
    }
    default:
      return Step::ON;
  }
}

void WalkProgram(Walk& w) {
  for (long steps = 0;; ++steps) {
    if (steps == MAX_STEPS) return;  // a walk that long is no loader's
    // Running off the last line is a normal end and leads to the report on leftover files.
    if (w.at.line >= w.lines.size()) break;
    const LoaderLine& line = w.lines[w.at.line];
    // Also passes lines without statements, such as one that holds only a REM.
    if (w.at.statement >= line.statements.size()) {
      w.at = Position{w.at.line + 1, 0};
      continue;
    }
    // Kept because RunStatement may change w.at; after ON the next statement is counted from here.
    Position here = w.at;
    Step step = RunStatement(w, line.statements[here.statement]);
    // Returns past the loop below: what the rest of the program loads is unknown, so no leftover
    // file may be reported.
    if (step == Step::QUIET) return;
    if (step == Step::FINISHED) break;
    if (step == Step::ON) w.at = Position{here.line, here.statement + 1};
  }
  for (size_t i = w.nextFile; i < w.files.size(); ++i) {
    ReportWarning(w.run, "WARNING - No statement of the loader loads %s\n",
                  BlockName(w.files[i]).c_str());
  }
}

}  // namespace

void CheckLoader(RunState& run, const std::vector<uint8_t>& records,
                 const std::vector<TapeBlock>& blocks, const LoaderTape& tape) {
  std::vector<LoaderLine> lines = ScanProgram(records);
  std::vector<TapeFile> files = TapeFiles(blocks, tape.firstBlockNumber);
  // The program sits at PROG, so its end follows from its size: 245 bytes of records end at 24000.
  Walk w(run, lines, files, tape.firstProgram,
         PROGRAM_START + static_cast<unsigned>(records.size()));
  // A later program inherits RAMTOP from the one before it.
  w.ramtopKnown = tape.firstProgram;
  WalkProgram(w);
  // A CLEAR below the program fails wherever it stands, reached or not.
  for (size_t i = 0; i < lines.size(); ++i) {
    for (const LoaderStatement& s : lines[i].statements) {
      unsigned value = 0;
      if (s.keyword != TOKEN_CLEAR || !WholeLiteral(s.items, 0, value) ||
          value >= w.programEnd) {
        continue;
      }
      bool warned = false;
      // Compares addresses, not values, so a second CLEAR with the same operand elsewhere still
      // gets its own warning.
      for (const LoaderStatement* done : w.clearsWarned) warned |= done == &s;
      if (warned) continue;
      // The walk has left w.at elsewhere; Warn reads the line number from it.
      w.at = Position{i, 0};
      WarnLowClear(w, s, value);
    }
  }
}
