#include "driver/line_loop.h"

#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "base/report.h"
#include "checker/checker.h"
#include "tokeniser/hints.h"
#include "tokeniser/labels.h"
#include "tokeniser/line.h"
#include "tokeniser/line_map.h"
#include "tokeniser/preprocess.h"
#include "tokeniser/token_table.h"
#include "tokeniser/zmakebas_dialect.h"

namespace {

constexpr size_t MAX_READ = 1024;  // one read takes at most this many chars

// Reads the source in large blocks and hands out lines the way a bounded
// line read does: at most MAX_READ characters, the line end included when it
// fits. A line ends at a LF, a CR LF, or a CR followed by anything else.
struct LineReader {
  FILE* source;
  std::vector<char> buffer = std::vector<char>(1 << 16);
  size_t pos = 0, end = 0;
  bool failed = false;
  bool atStart = true;

  // Bytes read before the loop began, taken as the source's start.
  void Prime(std::string& head) {
    if (head.empty()) return;
    if (buffer.size() < head.size()) buffer.resize(head.size());
    std::memcpy(buffer.data(), head.data(), head.size());
    pos = 0;
    end = head.size();
    if (atStart && end >= 3 && std::memcmp(buffer.data(), "\xEF\xBB\xBF", 3) == 0) pos = 3;
    atStart = false;
    head.clear();
  }

  bool Refill() {
    end = std::fread(buffer.data(), 1, buffer.size(), source);
    pos = 0;
    if (end == 0) failed = std::ferror(source) != 0;
    // fread only comes back short at the end, so a byte order mark is
    // always whole here; an editor's mark is not part of the listing.
    if (atStart && end >= 3 && std::memcmp(buffer.data(), "\xEF\xBB\xBF", 3) == 0) {
      pos = 3;
    }
    atStart = false;
    return pos < end;
  }

  // False at the end of the source (or on a read error, `failed`). The line
  // is counted in bytes as read, zero bytes included, and ends with a zero.
  bool ReadLine(std::vector<char>& line) {
    line.clear();
    bool afterCr = false;  // only a LF may still join the line
    while (line.size() < MAX_READ) {
      if (pos == end && !Refill()) break;
      const char* start = buffer.data() + pos;
      if (afterCr) {
        if (*start == '\n') {
          line.push_back('\n');
          ++pos;
        }
        break;
      }
      size_t want = MAX_READ - line.size();
      size_t avail = end - pos;
      size_t take = avail < want ? avail : want;
      const char* nl = static_cast<const char*>(std::memchr(start, '\n', take));
      size_t limit = nl ? static_cast<size_t>(nl - start) : take;
      const char* cr = static_cast<const char*>(std::memchr(start, '\r', limit));
      if (cr && cr + 1 != nl) {
        take = static_cast<size_t>(cr - start) + 1;
        afterCr = true;
      } else if (nl) {
        take = limit + 1;
      }
      line.insert(line.end(), start, start + take);
      pos += take;
      if (nl && !afterCr) break;
    }
    if (failed) return false;
    if (line.empty()) return false;
    line.push_back('\0');
    return true;
  }
};

// The text line's bytes as an editor shows them: to its line end or first
// zero byte.
std::string ShownLine(const char* line) {
  std::string shown(line);
  while (!shown.empty() && (shown.back() == '\n' || shown.back() == '\r')) {
    shown.pop_back();
  }
  return shown;
}

// Text line `textLine` of a labelled line as written, its continuation
// mark included.
std::string ShownTextLine(const LabelledLine& labelled, int textLine) {
  const std::vector<size_t>& starts = labelled.origin.continuations;
  size_t index = static_cast<size_t>(textLine - labelled.origin.textLine);
  size_t begin = index == 0 ? 0 : starts[index - 1];
  size_t end = index < starts.size() ? starts[index] : labelled.text.size();
  std::string shown = labelled.text.substr(begin, end - begin);
  if (index < starts.size()) shown += '\\';
  return ShownLine(shown.c_str());
}

// The line the messages of a conversion step belong to: the text line read,
// or in label mode the text the rewrite made and the line it came from.
struct MessagePlace {
  const char* raw;
  const LabelledLine* labelled = nullptr;
};

// Where a message held for this line belongs: its text line as written,
// the column there (0: unknown) and the text line's bytes.
struct MessageWhere {
  int textLine;
  size_t column;
  std::string shown;
};

MessageWhere WhereOf(const RunState& run, const MessagePlace& place, const LineMaps& maps,
                     const PendingMessage& message) {
  const Spot& spot = message.spot.space != Spot::NONE ? message.spot : run.diagnostics.spot;
  MessageWhere where{run.conversion.sourceLineCount, ColumnOf(spot, maps), ""};
  if (place.labelled) {
    // A column of the rewritten text, taken back to the text as written.
    const LabelledLine& labelled = *place.labelled;
    SourcePosition at = where.column > 0 ? MapToSource(labelled.origin, where.column - 1)
                                         : SourcePosition{labelled.origin.textLine, 0};
    where.textLine = at.textLine;
    where.column = static_cast<size_t>(at.column);
    where.shown = ShownTextLine(labelled, at.textLine);
  } else {
    where.shown = ShownLine(place.raw);
  }
  return where;
}

bool IsError(const PendingMessage& message) { return message.text.compare(0, 7, "WARNING") != 0; }

// Prints the messages held for this line in the gnu form, each at its spot
// (or at the spot the run stands on now, for those reported before anyone
// said where), the first error with the hints its fault suggests.
void FlushLine(RunState& run, const MessagePlace& place, const LineMaps& maps) {
  std::vector<PendingMessage> pending;
  pending.swap(run.diagnostics.pending);
  bool hinted = false;
  for (const PendingMessage& message : pending) {
    MessageWhere where = WhereOf(run, place, maps, message);
    std::vector<std::string> hints;
    if (!hinted && message.text.compare(0, 5, "ERROR") == 0) {
      hints = HintsFor(run, message.text, where.shown, where.column);
      hints.insert(hints.end(), run.diagnostics.errorHints.begin(),
                   run.diagnostics.errorHints.end());
      run.diagnostics.errorHints.clear();
      hinted = true;
    }
    PrintGnuMessage(run, message.text, where.textLine, &where.shown, where.column, hints);
  }
}

// The same in the plain form, on a terminal: each message as it stands,
// the first error followed by its hints as "Hint: TEXT" lines.
void FlushLinePlain(RunState& run, const MessagePlace& place, const LineMaps& maps) {
  std::vector<PendingMessage> pending;
  pending.swap(run.diagnostics.pending);
  bool hinted = false;
  for (const PendingMessage& message : pending) {
    FILE* stream = IsError(message) ? run.errorStream : run.messageStream;
    std::fputs(message.text.c_str(), stream);
    if (hinted || !IsError(message)) continue;
    hinted = true;
    MessageWhere where = WhereOf(run, place, maps, message);
    for (const std::string& hint : HintsFor(run, message.text, where.shown, where.column)) {
      std::fprintf(run.errorStream, "Hint: %s\n", hint.c_str());
    }
  }
}

// The buffers one line's conversion needs, kept from line to line.
struct LineBuffers {
  LineBody body, record;
  // The pre-processed text of the current line; it only ever grows.
  std::string workLine;
  std::vector<uint8_t> checkingCopy;
  LineMaps maps{&workLine, {}, {}};
  LineBuffers() {
    body.reserve(8192);
    record.reserve(8192);
  }
};

// A listing written for zmakebas reads without an error here, but not as
// its author meant (\{16} is hex 16, AT): one warning names the first of
// its escapes.
void WarnOfZmakebasEscape(RunState& run, const char* raw, int lineNumber) {
  size_t length;
  size_t at = FindZmakebasEscape(raw, length);
  if (at == SIZE_MAX) return;
  run.conversion.zmakebasEscapeSeen = true;
  std::string escape(raw + at, length);
  SetSpot(run, Spot::RAW, at);
  ReportWarning(run,
                "WARNING - Line %d holds \"%s\", an escape of zmakebas's: convert it with "
                "--dialect=zmakebas\n",
                lineNumber, escape.c_str());
}

// Where each statement of a converted line begins, for the loader check's
// messages: behind each ':' and THEN outside strings, up to a REM.
void RecordStatementPlaces(RunState& run, const MessagePlace& place, const LineMaps& maps,
                           const LineBody& body, int lineNumber) {
  StatementPlaces places{lineNumber, {}};
  auto add = [&](size_t index) {
    PendingMessage at{"", Spot{Spot::BODY, index, nullptr}};
    MessageWhere where = WhereOf(run, place, maps, at);
    places.starts.push_back({where.textLine, static_cast<int>(where.column)});
  };
  add(0);
  bool inString = false;
  for (size_t i = 0; i < body.size(); ++i) {
    uint8_t code = body[i];
    if (code == '"') inString = !inString;
    if (inString) continue;
    if (code == NUMBER_MARKER) {
      i += 5;
    } else if (code == TOKEN_REM) {
      break;
    } else if ((code == ':' || code == TOKEN_THEN) && i + 1 < body.size()) {
      add(i + 1);
    }
  }
  run.conversion.statementPlaces.push_back(std::move(places));
}

// Pre-processes, tokenises, checks and writes one raw line (appending its
// record to program, if given). False when the conversion stops (message
// printed); a skipped empty line goes on.
bool ConvertLine(RunState& run, LineBuffers& buffers, const MessagePlace& place,
                 TapWriter& writer, FILE* output, std::vector<uint8_t>* program) {
  ConversionState& state = run.conversion;
  // Only messages that name a column, or whose hints look at it, need to
  // know where bytes came from.
  const bool gnu = run.settings.gnuDiagnostics;
  const bool hints = run.diagnostics.plainHints;
  const bool track = gnu || hints;
  LineMaps& maps = buffers.maps;
  struct Holding {
    RunState& run;
    explicit Holding(RunState& r, bool on) : run(r) { run.diagnostics.holdPlain = on; }
    ~Holding() { run.diagnostics.holdPlain = false; }
  } holding(run, hints);
  auto flush = [&] {
    if (gnu) FlushLine(run, place, maps);
    if (hints) FlushLinePlain(run, place, maps);
  };
  const char* cursor = nullptr;
  int lineNumber = PreprocessLine(run, place.raw, state.sourceLineCount, buffers.workLine,
                                  cursor, track ? &maps.workToRaw : nullptr);
  flush();
  if (lineNumber == -1) return false;
  if (lineNumber < 0) return true;
  if (lineNumber >= 10000) {
    ReportError(run, "ERROR - Line number %d is larger than the maximum allowed\n",
                lineNumber);
    flush();
    return false;
  }
  if (!run.settings.quiet && !gnu) {
    std::fprintf(run.messageStream, "\rConverting line %4d -> %4d\r",
                 state.sourceLineCount, lineNumber);
    std::fflush(run.messageStream);
  }
  if (!run.settings.dialectGiven && !state.zmakebasEscapeSeen) {
    WarnOfZmakebasEscape(run, place.raw, lineNumber);
  }
  LineBody& body = buffers.body;
  body.clear();
  if (track) SetSpot(run, Spot::NONE, 0);
  bool ok = TokeniseLine(run, lineNumber, cursor, body, track ? &maps.bodyToWork : nullptr);
  body.push_back(END_OF_LINE);
  if (ok && run.settings.syntaxCheck) {
    if (track) SetSpot(run, Spot::NONE, 0);
    ok = CheckLineSyntax(run, lineNumber, body.data(), body.size(), buffers.checkingCopy);
  }
  flush();
  if (!ok) return false;
  size_t length = body.size();
  LineBody& record = buffers.record;
  record.clear();
  record.push_back(static_cast<uint8_t>(lineNumber >> 8));
  record.push_back(static_cast<uint8_t>(lineNumber & 0xFF));
  record.push_back(static_cast<uint8_t>(length & 0xFF));
  record.push_back(static_cast<uint8_t>((length >> 8) & 0xFF));
  record.insert(record.end(), body.begin(), body.end());
  if (track) SetSpot(run, Spot::RAW, 0);
  bool appended = AppendLineRecord(run, writer, output, record.data(), record.size(),
                                   lineNumber);
  flush();
  if (appended && program) program->insert(program->end(), record.begin(), record.end());
  if (appended && program && gnu) RecordStatementPlaces(run, place, maps, body, lineNumber);
  return appended;
}

void StopOnReadError(RunState& run) {
  ReportSystemError(run, "ERROR - Read error");
  run.conversion.readFailed = true;
  run.conversion.conversionOk = false;
}

// The two listings read whole before their first line is converted: label
// mode's and zmakebas's.
bool ReadTextLine(RunState& run, LabelledListing& listing, const char* line, size_t length,
                  int textLine) {
  return ReadLabelledTextLine(run, listing, line, length, textLine);
}
bool ReadTextLine(RunState& run, ZmakebasListing& listing, const char* line, size_t length,
                  int textLine) {
  return ReadZmakebasTextLine(run, listing, line, length, textLine);
}
bool FinishListing(RunState& run, LabelledListing& listing) {
  return FinishLabelledListing(run, listing);
}
bool FinishListing(RunState& run, ZmakebasListing& listing) {
  return FinishZmakebasListing(run, listing);
}
bool RewriteLine(RunState& run, const LabelledListing& listing, LabelledLine& line,
                 std::string& out) {
  return RewriteLabelledLine(run, listing, line, out);
}
bool RewriteLine(RunState& run, const ZmakebasListing& listing, LabelledLine& line,
                 std::string& out) {
  return TranslateZmakebasLine(run, listing, line, out);
}

// Every text line is read, numbered and its definitions collected before
// the first program line is converted: a label may be used before it is
// defined. An error in that first pass leaves the tape without lines.
template <typename Listing>
void ConvertWholeListing(RunState& run, FILE* source, TapWriter& writer, FILE* output,
                         std::vector<uint8_t>* program) {
  LineReader reader{source};
  reader.Prime(run.conversion.sourceHead);
  std::vector<char> line;
  line.reserve(MAX_READ + 1);
  ConversionState& state = run.conversion;
  Listing listing;
  bool ok = true;
  while (ok && reader.ReadLine(line)) {
    ++state.sourceLineCount;
    if (line.size() - 1 >= MAX_READ) {
      listing.fault = {state.sourceLineCount, static_cast<int>(MAX_READ)};
      ReportError(run, "ERROR - Text line %d too long\n", state.sourceLineCount);
      ok = false;
    } else {
      ok = ReadTextLine(run, listing, line.data(), line.size() - 1, state.sourceLineCount);
    }
  }
  if (ok && reader.failed) {
    StopOnReadError(run);
    return;
  }
  ok = ok && FinishListing(run, listing);
  // The first pass's messages belong to the place in the text it names.
  if (run.settings.gnuDiagnostics) {
    FlushMessages(run, listing.fault.textLine, static_cast<size_t>(listing.fault.column));
  }
  std::vector<std::string> hints;
  hints.swap(run.diagnostics.errorHints);
  if constexpr (std::is_same_v<Listing, LabelledListing>) {
    // A line that was meant to go on, but a blank behind its '\' ended it:
    // that is the cause, whatever else the error suggests.
    int marked = listing.blankAfterMark;
    if (!ok && marked > 0 && listing.fault.textLine == marked + 1) {
      hints = {"the blank after the final \\ of text line " + std::to_string(marked) +
               " ends the continuation; remove it"};
    }
  }
  if (!ok) {
    for (const std::string& hint : hints) {
      if (run.settings.gnuDiagnostics) {
        PrintGnuMessage(run, "Note: " + hint + "\n", listing.fault.textLine, nullptr,
                        static_cast<size_t>(listing.fault.column), {});
      } else if (run.diagnostics.plainHints) {
        std::fprintf(run.errorStream, "Hint: %s\n", hint.c_str());
      }
    }
    state.conversionOk = false;
    return;
  }
  SetTapAutostart(writer, run.settings.autostartLine);
  int textLines = state.sourceLineCount;
  LineBuffers buffers;
  std::string text;
  for (LabelledLine& labelled : listing.lines) {
    // A line that fails leaves the text lines before it as the ones done.
    state.sourceLineCount = labelled.origin.textLine;
    // Messages name the text line where the text gives no line numbers.
    if (run.settings.labels) run.lineOrigin = &labelled.origin;
    if (run.settings.gnuDiagnostics) SetSpot(run, Spot::NONE, 0);
    ok = RewriteLine(run, listing, labelled, text);
    MessagePlace place{text.c_str(), &labelled};
    if (!ok) {
      if (run.settings.gnuDiagnostics) FlushLine(run, place, buffers.maps);
      if (run.diagnostics.plainHints) {
        for (const std::string& hint : run.diagnostics.errorHints) {
          std::fprintf(run.errorStream, "Hint: %s\n", hint.c_str());
        }
      }
      run.diagnostics.errorHints.clear();
    } else {
      ok = ConvertLine(run, buffers, place, writer, output, program);
    }
    run.lineOrigin = nullptr;
    if (!ok) {
      state.conversionOk = false;
      return;
    }
  }
  state.sourceLineCount = textLines;
}

}  // namespace

void ConvertListing(RunState& run, FILE* source, TapWriter& writer, FILE* output,
                    std::vector<uint8_t>* program) {
  // Hints go to people: never into a file or a pipe, where the text stays
  // exact for scripts.
  run.diagnostics.plainHints = !run.settings.gnuDiagnostics && !run.settings.holdMessages &&
                               isatty(fileno(run.errorStream));
  if (run.settings.zmakebas) {
    ConvertWholeListing<ZmakebasListing>(run, source, writer, output, program);
    return;
  }
  if (run.settings.labels) {
    ConvertWholeListing<LabelledListing>(run, source, writer, output, program);
    return;
  }
  LineReader reader{source};
  reader.Prime(run.conversion.sourceHead);
  std::vector<char> line;
  line.reserve(MAX_READ + 1);
  LineBuffers buffers;
  ConversionState& state = run.conversion;
  const bool gnu = run.settings.gnuDiagnostics;
  while (state.conversionOk) {
    if (!reader.ReadLine(line)) {
      if (reader.failed) StopOnReadError(run);
      return;
    }
    ++state.sourceLineCount;
    if (gnu) SetSpot(run, Spot::NONE, 0);
    MessagePlace place{line.data()};
    // Every byte read counts, zero bytes too; a zero byte in a line of
    // fair length still ends its text (pre-processing stops there).
    if (line.size() - 1 >= MAX_READ) {
      SetSpot(run, Spot::RAW, MAX_READ - 1);
      ReportError(run, "ERROR - Line %d too long\n", state.sourceLineCount);
      if (gnu) FlushLine(run, place, buffers.maps);
      state.conversionOk = false;
      return;
    }
    if (!ConvertLine(run, buffers, place, writer, output, program)) {
      state.conversionOk = false;
      return;
    }
  }
}
