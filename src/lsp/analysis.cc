#include "lsp/analysis.h"

#include <algorithm>
#include <cstring>

#include "base/report.h"
#include "media/tap_writer.h"
#include "tokeniser/hints.h"
#include "tokeniser/labels.h"
#include "tokeniser/number.h"
#include "tokeniser/token_table.h"

namespace {

bool IsDigitChar(char c) { return c >= '0' && c <= '9'; }
bool IsNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || IsDigitChar(c) || c == '_';
}

RunState MakeRun(const CheckSettings& settings, bool labelMode) {
  RunState run;
  run.settings.quiet = true;
  run.settings.holdMessages = true;
  run.settings.caseIndependent = settings.caseIndependent;
  run.settings.noWarnings = settings.noWarnings;
  run.settings.syntaxCheck = settings.syntaxCheck;
  run.settings.labels = labelMode;
  run.settings.labelStart = settings.labelStart;
  run.settings.labelStep = settings.labelStep;
  return run;
}

bool IsTargetKeyword(uint8_t code) {
  return code == TOKEN_GO_TO || code == TOKEN_GO_SUB || code == TOKEN_RESTORE ||
         code == TOKEN_RUN || code == TOKEN_LIST || code == TOKEN_LLIST || code == TOKEN_LINE;
}

// The literal line numbers of a body, at their 0-based columns in the text
// the body was made from.
void ScanReferences(const LineBody& body, const LineMaps& maps,
                    std::vector<LineReference>& references) {
  bool inString = false;
  for (size_t i = 0; i < body.size(); i += inString ? 1 : BodyCodeWidth(body[i])) {
    uint8_t code = body[i];
    if (code == '"') inString = !inString;
    if (inString) continue;
    if (code == TOKEN_REM) return;
    if (!IsTargetKeyword(code)) continue;
    size_t j = i + 1;
    while (j < body.size() && body[j] == ' ') ++j;
    size_t k = j;
    while (k < body.size() && (IsDigitChar(static_cast<char>(body[k])) || body[k] == '.')) ++k;
    if (k == j || k + 6 > body.size() || body[k] != NUMBER_MARKER) continue;
    size_t after = k + 6;
    while (after < body.size() && body[after] == ' ') ++after;
    if (after < body.size() && body[after] != ':' && body[after] != END_OF_LINE) continue;
    double value = FiveByteValue(body.data() + k + 1);
    if (value < 0 || value > 65535 || value != static_cast<int>(value)) continue;
    size_t first = ColumnOf({Spot::BODY, j, nullptr}, maps);
    size_t last = ColumnOf({Spot::BODY, k - 1, nullptr}, maps);
    if (first == 0 || last < first) continue;
    references.push_back({code, static_cast<int>(value), static_cast<uint32_t>(first - 1),
                          static_cast<uint32_t>(last - first + 1)});
  }
}

void NumberSpan(const std::string& text, LineCheck& check) {
  size_t at = 0;
  while (at < text.size() && text[at] == ' ') ++at;
  size_t end = at;
  while (end < text.size() && IsDigitChar(text[end])) ++end;
  check.numberColumn = static_cast<uint32_t>(at);
  check.numberLength = static_cast<uint32_t>(end - at);
}

const char kBom[] = "\xEF\xBB\xBF";

bool IsEndOfText(const Document& document, size_t index) {
  const TextLine& line = document.lines[index];
  return index + 1 == document.lines.size() && line.text.empty() &&
         line.ending == Ending::NONE;
}

void CheckNumberedLine(RunState& run, TextLine& line, size_t index, const Carry& in,
                       LineCheckBuffers& buffers, LineVerdict& verdict) {
  std::string raw = line.text;
  raw += EndingText(line.ending);
  size_t skip = index == 0 && raw.compare(0, 3, kBom) == 0 ? 3 : 0;
  run.requirements = {in.machineMode, in.deviceRequirement};
  run.conversion = ConversionState{};
  run.conversion.previousLineNumber = in.previousLineNumber;
  run.conversion.sourceLineCount = static_cast<int>(index + 1);
  CheckTextLine(run, raw.c_str() + skip, raw.size() - skip, static_cast<int>(index + 1), buffers,
                verdict);
  LineCheck& check = line.check;
  check.valid = true;
  check.in = in;
  check.out = {run.requirements.machineMode, run.requirements.deviceRequirement,
               run.conversion.previousLineNumber};
  check.textLine = static_cast<int>(index + 1);
  check.lineNumber = verdict.lineNumber;
  check.ok = verdict.ok;
  check.recordBytes = verdict.ok ? static_cast<uint32_t>(verdict.body.size() + 4) : 0;
  check.messages = std::move(verdict.messages);
  for (LineMessage& message : check.messages) {
    if (message.column > 0) message.column += skip;
  }
  NumberSpan(line.text, check);
  check.references.clear();
  if (verdict.lineNumber >= 0) {
    ScanReferences(verdict.body, buffers.maps, check.references);
    for (LineReference& reference : check.references) reference.column += static_cast<uint32_t>(skip);
  }
  check.references.shrink_to_fit();
  check.messages.shrink_to_fit();
}

// "Object file too large" where the program passes its limit, in the
// tape writer's own words.
void CheckProgramSize(RunState& run, Document& document, Analysis& analysis) {
  long total = 0;
  for (size_t i = 0; i < document.lines.size(); ++i) {
    const LineCheck& check = document.lines[i].check;
    if (!check.ok) continue;
    if (total + check.recordBytes > MAX_PROGRAM_BYTES) {
      TapWriter writer;
      writer.programBytes = total;
      std::vector<uint8_t> record(check.recordBytes);
      run.diagnostics.pending.clear();
      AppendLineRecord(run, writer, nullptr, record.data(), record.size(), check.lineNumber);
      for (const PendingMessage& message : run.diagnostics.pending) {
        const char* kind;
        std::string text;
        TranslateMessage(message.text, kind, text);
        Diagnostic d;
        d.span = {i, check.numberColumn, check.numberLength, false};
        d.code = "program-too-large";
        d.message = text;
        analysis.documentLevel.push_back(std::move(d));
      }
      run.diagnostics.pending.clear();
      return;
    }
    total += check.recordBytes;
  }
}

void RecheckNumbered(Document& document, Analysis& analysis, bool everything) {
  RunState run = MakeRun(analysis.settings, false);
  LineCheckBuffers buffers;
  LineVerdict verdict;
  Carry carry;
  for (size_t i = 0; i < document.lines.size(); ++i) {
    TextLine& line = document.lines[i];
    const LineCheck& check = line.check;
    // What follows the last line end is no line for the converter.
    if (IsEndOfText(document, i)) {
      line.check = LineCheck{};
      line.check.valid = true;
      line.check.in = line.check.out = carry;
      continue;
    }
    // A line's messages may name its text line; without any, where it
    // stands does not matter.
    if (!everything && check.valid && check.in == carry &&
        (check.textLine == static_cast<int>(i + 1) || check.messages.empty())) {
      carry = check.out;
      continue;
    }
    CheckNumberedLine(run, line, i, carry, buffers, verdict);
    carry = line.check.out;
  }
  analysis.final = carry;
  analysis.documentLevel.clear();
  analysis.labels.clear();
  analysis.programNumberOfLine.clear();
  CheckProgramSize(run, document, analysis);
}

size_t LineOf(const Document& document, int textLine) {
  size_t index = textLine > 0 ? static_cast<size_t>(textLine - 1) : 0;
  return std::min(index, document.lines.size() - 1);
}

// What the conversion of label mode's program lines shares.
struct LabelledRun {
  RunState run;
  LineCheckBuffers buffers;
  LineVerdict verdict;
  std::string text;
};

// Converts one program line of label mode, the run handing its state on,
// and puts its messages and literal targets on its text lines; with
// `labelUses`, also the labels it uses.
void ConvertLabelledLine(Document& document, Analysis& analysis, LabelledLine& labelled,
                         LabelledRun& r, bool labelUses) {
  RunState& run = r.run;
  size_t first = LineOf(document, labelled.origin.textLine);
  analysis.programNumberOfLine[first] = labelled.number;
  run.lineOrigin = &labelled.origin;
  run.conversion.sourceLineCount = labelled.origin.textLine;
  SetSpot(run, Spot::NONE, 0);
  bool rewritten = RewriteLabelledLine(run, analysis.listing, labelled, r.text);
  auto place = [&](size_t column) -> SourcePosition {
    return column > 0 ? MapToSource(labelled.origin, column - 1)
                      : SourcePosition{labelled.origin.textLine, 0};
  };
  LineCheck& head = document.lines[first].check;
  head.lineNumber = labelled.number;
  if (!rewritten) {
    for (PendingMessage& message : run.diagnostics.pending) {
      size_t column = message.spot.space == Spot::RAW ? message.spot.index + 1 : 0;
      SourcePosition at = place(column);
      document.lines[LineOf(document, at.textLine)].check.messages.push_back(
          {std::move(message.text), static_cast<size_t>(at.column), {}});
    }
    run.diagnostics.pending.clear();
    run.lineOrigin = nullptr;
    head.out = {run.requirements.machineMode, run.requirements.deviceRequirement,
                run.conversion.previousLineNumber};
    head.ok = false;
    head.recordBytes = 0;
    return;
  }
  CheckTextLine(run, r.text.c_str(), r.text.size(), labelled.origin.textLine, r.buffers,
                r.verdict);
  LabelledVerdict found;
  found.out = {run.requirements.machineMode, run.requirements.deviceRequirement,
               run.conversion.previousLineNumber};
  found.ok = r.verdict.ok;
  found.recordBytes = r.verdict.ok ? static_cast<uint32_t>(r.verdict.body.size() + 4) : 0;
  found.messages = std::move(r.verdict.messages);
  if (r.verdict.lineNumber >= 0) ScanReferences(r.verdict.body, r.buffers.maps, found.references);
  run.lineOrigin = nullptr;
  head.out = found.out;
  head.ok = found.ok;
  head.recordBytes = found.recordBytes;
  bool hinted = false;
  for (LineMessage message : found.messages) {
    SourcePosition at = place(message.column);
    TextLine& target = document.lines[LineOf(document, at.textLine)];
    message.column = static_cast<size_t>(at.column);
    if (!hinted && message.plain.compare(0, 5, "ERROR") == 0) {
      message.hints = HintsFor(run, message.plain, target.text, message.column);
      hinted = true;
    }
    target.check.messages.push_back(std::move(message));
  }
  for (LineReference reference : found.references) {
    SourcePosition at = place(reference.column + 1);
    size_t index = LineOf(document, at.textLine);
    const std::string& written = document.lines[index].text;
    size_t column = at.column > 0 ? static_cast<size_t>(at.column - 1) : 0;
    // A label used as a target is the label's, not a literal's.
    if (column < written.size() && written[column] == '@') continue;
    reference.column = static_cast<uint32_t>(column);
    document.lines[index].check.references.push_back(reference);
  }
  if (!labelUses) {
    std::vector<TextEdit>().swap(labelled.origin.edits);
    return;
  }
  // The labels this line uses, at the '@' as written.
  for (const TextEdit& edit : labelled.origin.edits) {
    if (edit.before < 2 || edit.position >= labelled.text.size() ||
        labelled.text[edit.position] != '@') {
      continue;
    }
    std::string name = labelled.text.substr(edit.position + 1, edit.before - 1);
    auto info = std::lower_bound(
        analysis.labels.begin(), analysis.labels.end(), name,
        [](const LabelInfo& a, const std::string& n) { return a.name < n; });
    if (info == analysis.labels.end() || info->name != name) continue;
    // The edit's position is in the joined text; its text line is where
    // the rewrite's first byte for it maps.
    SourcePosition at{labelled.origin.textLine, static_cast<int>(edit.position + 1)};
    for (size_t k = 0; k < labelled.origin.continuations.size(); ++k) {
      if (edit.position >= labelled.origin.continuations[k]) {
        at = {labelled.origin.textLine + static_cast<int>(k) + 1,
              static_cast<int>(edit.position - labelled.origin.continuations[k] + 1)};
      }
    }
    info->uses.push_back({LineOf(document, at.textLine), static_cast<uint32_t>(at.column - 1),
                          static_cast<uint32_t>(edit.before), false});
  }
  // The rewrite is made again when the line is converted again.
  std::vector<TextEdit>().swap(labelled.origin.edits);
}

// A text line that the first pass reads as one whole program line of its
// own, numbered by its place: no label, continuation, comment, own number
// or zero byte, and not blank.
bool PlainProgramText(const std::string& text) {
  size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return false;
  char c = text[first];
  if (c == '#' || IsDigitChar(c)) return false;
  return text.find_first_of(std::string("@\\\0", 3)) == std::string::npos &&
         text.size() + 2 <= MAX_TEXT_LINE;
}

// Label mode reads the listing as a whole: its numbering, its labels and
// its continued lines reach across lines.
void RecheckLabelled(Document& document, Analysis& analysis) {
  LabelledRun r{MakeRun(analysis.settings, true), {}, {}, {}};
  RunState& run = r.run;
  analysis.documentLevel.clear();
  analysis.labels.clear();
  analysis.labelledWhole = false;
  analysis.programNumberOfLine.assign(document.lines.size(), -1);
  for (TextLine& line : document.lines) {
    line.check = LineCheck{};
    line.check.valid = true;
  }
  auto hold = [&](int textLine, size_t column) {
    for (PendingMessage& message : run.diagnostics.pending) {
      document.lines[LineOf(document, textLine)].check.messages.push_back(
          {std::move(message.text), column, {}});
    }
    run.diagnostics.pending.clear();
  };
  LabelledListing& listing = analysis.listing;
  listing = LabelledListing{};
  bool ok = true;
  std::string raw;
  for (size_t i = 0; ok && i < document.lines.size(); ++i) {
    if (IsEndOfText(document, i)) break;
    raw = document.lines[i].text;
    raw += EndingText(document.lines[i].ending);
    size_t skip = i == 0 && raw.compare(0, 3, kBom) == 0 ? 3 : 0;
    if (raw.size() - skip > MAX_TEXT_LINE) {
      listing.fault = {static_cast<int>(i + 1), static_cast<int>(MAX_TEXT_LINE + 1)};
      ReportError(run, "ERROR - Text line %d too long\n", static_cast<int>(i + 1));
      ok = false;
    } else {
      ok = ReadLabelledTextLine(run, listing, raw.data() + skip, raw.size() - skip,
                                static_cast<int>(i + 1));
      if (!ok && skip && listing.fault.column > 0) listing.fault.column += 3;
    }
  }
  ok = ok && FinishLabelledListing(run, listing);
  if (!ok) {
    hold(listing.fault.textLine, static_cast<size_t>(listing.fault.column));
    return;
  }
  // The edits of single lines can take the fast way only when the first
  // pass had nothing to say.
  bool quiet = run.diagnostics.pending.empty();
  hold(0, 0);
  for (const auto& [name, definition] : listing.labels) {
    LabelInfo info;
    info.name = name;
    info.number = definition.number;
    info.definition = {LineOf(document, definition.where.textLine),
                       static_cast<uint32_t>(definition.where.column > 0 ? definition.where.column - 1 : 0),
                       static_cast<uint32_t>(name.size() + 1), false};
    analysis.labels.push_back(std::move(info));
  }
  std::sort(analysis.labels.begin(), analysis.labels.end(),
            [](const LabelInfo& a, const LabelInfo& b) { return a.name < b.name; });
  analysis.carryIn.clear();
  analysis.ownerOfLine.assign(document.lines.size(), -1);
  for (size_t k = 0; k < listing.lines.size(); ++k) {
    LabelledLine& labelled = listing.lines[k];
    analysis.carryIn.push_back({run.requirements.machineMode, run.requirements.deviceRequirement,
                                run.conversion.previousLineNumber});
    ConvertLabelledLine(document, analysis, labelled, r, true);
    // A plain line alone on its text line is read from the document when
    // it is converted again; its copy goes.
    if (labelled.origin.continuations.empty() && PlainProgramText(labelled.text)) {
      analysis.ownerOfLine[LineOf(document, labelled.origin.textLine)] = static_cast<int>(k);
      std::string().swap(labelled.text);
    }
  }
  run.diagnostics.pending.clear();
  analysis.final = {run.requirements.machineMode, run.requirements.deviceRequirement,
                    run.conversion.previousLineNumber};
  analysis.labelledWhole = quiet;
  CheckProgramSize(run, document, analysis);
}

// Label mode after edits inside single plain program lines: the numbering
// and the labels stay, so only those lines, and the lines behind them
// that are handed another state, are converted again. False when the
// edits need the whole listing read again.
bool RecheckLabelledEdits(Document& document, Analysis& analysis) {
  if (!analysis.labelledWhole || document.reshaped || document.edited.empty() ||
      analysis.ownerOfLine.size() != document.lines.size()) {
    return false;
  }
  LabelledListing& listing = analysis.listing;
  // Near the bound of the program text, the first pass decides.
  if (document.bytes + 4096 > MAX_LABELLED_TEXT) return false;
  std::vector<size_t> owners;
  for (size_t line : document.edited) {
    if (line >= document.lines.size() || (line == 0 && document.lines[0].text.compare(0, 3, kBom) == 0)) {
      return false;
    }
    // Its line was plain at the last reading, and still is.
    int owner = analysis.ownerOfLine[line];
    if (owner < 0 || !PlainProgramText(document.lines[line].text)) return false;
    owners.push_back(static_cast<size_t>(owner));
  }
  for (size_t line : document.edited) {
    LabelledLine& labelled = listing.lines[static_cast<size_t>(analysis.ownerOfLine[line])];
    labelled.bodyStart = document.lines[line].text.find_first_not_of(" \t");
  }
  std::sort(owners.begin(), owners.end());
  owners.erase(std::unique(owners.begin(), owners.end()), owners.end());
  LabelledRun r{MakeRun(analysis.settings, true), {}, {}, {}};
  RunState& run = r.run;
  size_t next = 0;
  size_t k = owners.front();
  const Carry& start = analysis.carryIn[k];
  run.requirements = {start.machineMode, start.deviceRequirement};
  run.conversion.previousLineNumber = start.previousLineNumber;
  for (; k < listing.lines.size(); ++k) {
    LabelledLine& labelled = listing.lines[k];
    Carry in{run.requirements.machineMode, run.requirements.deviceRequirement,
             run.conversion.previousLineNumber};
    bool edited = next < owners.size() && owners[next] == k;
    if (edited) ++next;
    size_t first = LineOf(document, labelled.origin.textLine);
    if (!edited && in == analysis.carryIn[k]) {
      if (next == owners.size()) break;  // the rest is as it was
      const Carry& out = document.lines[first].check.out;
      run.requirements = {out.machineMode, out.deviceRequirement};
      run.conversion.previousLineNumber = out.previousLineNumber;
      continue;
    }
    analysis.carryIn[k] = in;
    for (size_t i = first; i <= first + labelled.origin.continuations.size() && i < document.lines.size(); ++i) {
      document.lines[i].check.messages.clear();
      document.lines[i].check.references.clear();
    }
    // Its label uses stay: an edited line has none, and the others' text
    // is as it was.
    bool borrowed = labelled.text.empty();
    if (borrowed) labelled.text = document.lines[first].text;
    ConvertLabelledLine(document, analysis, labelled, r, false);
    if (borrowed) std::string().swap(labelled.text);
  }
  if (k == listing.lines.size()) {
    analysis.final = {run.requirements.machineMode, run.requirements.deviceRequirement,
                      run.conversion.previousLineNumber};
  }
  analysis.documentLevel.clear();
  CheckProgramSize(run, document, analysis);
  return true;
}

// A code for each family of messages, for editors to filter on.
const char* FamilyOf(const std::string& plain) {
  struct Family {
    const char* text;
    const char* code;
  };
  static constexpr Family kFamilies[] = {
      {"bad character", "bad-character"},
      {"misses terminating quote", "missing-quote"},
      {"contains no statements", "no-statements"},
      {"too many statements", "too-many-statements"},
      {"too long", "line-too-long"},
      {"larger than the maximum", "line-number-range"},
      {"smaller than previous line number", "line-number-order"},
      {"Missing line number", "missing-line-number"},
      {"Number too big", "number-too-big"},
      {"Object file too large", "program-too-large"},
      {"Duplicate use of line number", "duplicate-line-number"},
      {"Skipping empty", "empty-line"},
      {"Unexpandable sequence", "escape"},
      {"Label", "label"},
      {"label", "label"},
      {"Auto-start", "label"},
  };
  for (const Family& family : kFamilies) {
    if (plain.find(family.text) != std::string::npos) return family.code;
  }
  if (plain.compare(0, 13, "ERROR in line") == 0) return "syntax";
  return "tambrix";
}

// The nearest line before `index` that has a line number.
size_t PreviousNumbered(const Document& document, size_t index) {
  while (index-- > 0) {
    if (document.lines[index].check.lineNumber >= 0) return index;
  }
  return SIZE_MAX;
}

Span LineNumberSpan(const Document& document, size_t index) {
  const LineCheck& check = document.lines[index].check;
  if (check.numberLength == 0) return {index, 0, 0, true};
  return {index, check.numberColumn, check.numberLength, false};
}

}  // namespace

uint32_t TokenLength(const std::string& line, size_t column) {
  if (column >= line.size()) return 0;
  char c = line[column];
  size_t end = column + 1;
  if (IsNameChar(c)) {
    bool number = IsDigitChar(c);
    while (end < line.size() &&
           (number ? (IsDigitChar(line[end]) || line[end] == '.') : IsNameChar(line[end]))) {
      ++end;
    }
    if (!number && end < line.size() && line[end] == '$') ++end;
  } else if (c == '"') {
    while (end < line.size() && line[end] != '"') ++end;
    if (end < line.size()) ++end;
  } else if (c == '{') {
    while (end < line.size() && line[end - 1] != '}') ++end;
  } else if (c == '@') {
    while (end < line.size() && IsNameChar(line[end])) ++end;
  } else {
    while (end < line.size() && (static_cast<unsigned char>(line[end]) & 0xC0) == 0x80) ++end;
  }
  return static_cast<uint32_t>(end - column);
}

bool UsesLabelMode(const Document& document, const CheckSettings& settings) {
  if (settings.labels != CheckSettings::Labels::AUTO) {
    return settings.labels == CheckSettings::Labels::ON;
  }
  bool first = true;
  for (size_t i = 0; i < document.lines.size(); ++i) {
    const std::string& text = document.lines[i].text;
    size_t at = i == 0 && text.compare(0, 3, kBom) == 0 ? 3 : 0;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
    if (at == text.size()) continue;
    if (first && !IsDigitChar(text[at])) return true;
    first = false;
    // A label defined at the start of a line: the listing has labels,
    // whatever line numbers it keeps.
    if (text[at] == '@' && LabelNameLength(text.c_str() + at + 1) > 0) return true;
  }
  return false;
}

void Recheck(Document& document, Analysis& analysis, const CheckSettings& settings) {
  bool labelMode = UsesLabelMode(document, settings);
  bool everything = !analysis.settingsKnown || !(analysis.settings == settings) ||
                    labelMode != analysis.labelMode || settings.wholeDocument;
  analysis.settings = settings;
  analysis.settingsKnown = true;
  analysis.labelMode = labelMode;
  if (labelMode) {
    if (everything || !RecheckLabelledEdits(document, analysis)) RecheckLabelled(document, analysis);
  } else {
    RecheckNumbered(document, analysis, everything);
  }
  document.edited.clear();
  document.reshaped = false;
}

std::vector<Diagnostic> Diagnostics(const Document& document, const Analysis& analysis) {
  std::vector<Diagnostic> out;
  size_t firstMachine = SIZE_MAX, firstDevice = SIZE_MAX;
  const Carry& last = analysis.final;
  // Line numbers in order of the text, for the targets no line has.
  std::vector<int> numbers;
  numbers.reserve(document.lines.size());
  for (size_t i = 0; i < document.lines.size(); ++i) {
    const LineCheck& check = document.lines[i].check;
    int number = analysis.labelMode ? analysis.programNumberOfLine[i] : check.lineNumber;
    if (number >= 0) numbers.push_back(number);
  }
  if (!std::is_sorted(numbers.begin(), numbers.end())) std::sort(numbers.begin(), numbers.end());
  for (size_t i = 0; i < document.lines.size(); ++i) {
    const TextLine& line = document.lines[i];
    const LineCheck& check = line.check;
    if (firstMachine == SIZE_MAX && check.out.machineMode != -1) firstMachine = i;
    if (firstDevice == SIZE_MAX && check.out.deviceRequirement != -1) firstDevice = i;
    for (const LineMessage& message : check.messages) {
      Diagnostic d;
      const char* kind;
      TranslateMessage(message.plain, kind, d.message);
      d.severity = kind[0] == 'e'   ? Severity::ERROR
                   : kind[0] == 'w' ? Severity::WARNING
                                    : Severity::INFORMATION;
      d.code = FamilyOf(message.plain);
      if (message.column > 0) {
        d.span = {i, static_cast<uint32_t>(message.column - 1),
                  TokenLength(line.text, message.column - 1), false};
        if (d.span.length == 0) d.span.length = 1;
      } else {
        d.span = {i, 0, 0, true};
      }
      for (const std::string& hint : message.hints) d.related.push_back({d.span, hint});
      if (d.code == "duplicate-line-number" || d.code == "line-number-order") {
        size_t other = PreviousNumbered(document, i);
        if (other != SIZE_MAX) {
          d.related.push_back({LineNumberSpan(document, other),
                               "line " + std::to_string(document.lines[other].check.lineNumber) +
                                   " comes before it here"});
        }
      }
      out.push_back(std::move(d));
    }
    for (const LineReference& reference : check.references) {
      if (std::binary_search(numbers.begin(), numbers.end(), reference.line)) continue;
      auto next = std::upper_bound(numbers.begin(), numbers.end(), reference.line);
      Diagnostic d;
      d.span = {i, reference.column, reference.length, false};
      d.severity = Severity::HINT;
      d.code = "missing-target";
      d.message = std::string("No line ") + std::to_string(reference.line) + ": " +
                  TokenTable[reference.keyword].name +
                  (next == numbers.end() ? " goes past the end of the program"
                                         : " goes on at line " + std::to_string(*next));
      out.push_back(std::move(d));
    }
  }
  {
    std::vector<std::string> notes =
        RequirementNotes({last.machineMode, last.deviceRequirement});
    size_t k = last.machineMode == 0 || last.machineMode == 1 ? 1 : 0;
    if (k == 1 && firstMachine != SIZE_MAX) {
      Diagnostic d;
      d.span = {firstMachine, 0, 0, true};
      d.severity = Severity::INFORMATION;
      d.code = "machine";
      d.message = notes[0];
      out.push_back(std::move(d));
    }
    if (k < notes.size() && firstDevice != SIZE_MAX) {
      Diagnostic d;
      d.span = {firstDevice, 0, 0, true};
      d.severity = Severity::INFORMATION;
      d.code = "interface";
      d.message = notes[k];
      out.push_back(std::move(d));
    }
  }
  for (const LabelInfo& label : analysis.labels) {
    if (!label.uses.empty()) continue;
    Diagnostic d;
    d.span = label.definition;
    d.severity = Severity::HINT;
    d.code = "unused-label";
    d.message = "Label \"@" + label.name + "\" is never used";
    out.push_back(std::move(d));
  }
  for (const Diagnostic& d : analysis.documentLevel) out.push_back(d);
  return out;
}
