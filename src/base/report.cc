#include "base/report.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <string>

std::string FormatMessage(const char* format, va_list args) {
  va_list again;
  va_copy(again, args);
  int length = std::vsnprintf(nullptr, 0, format, again);
  va_end(again);
  if (length <= 0) return {};
  std::string text(static_cast<size_t>(length) + 1, '\0');
  std::vsnprintf(text.data(), text.size(), format, args);
  text.pop_back();
  return text;
}

bool ParseDiagnosticsValue(const char* value, bool& gnu) {
  if (std::strcmp(value, "gnu") != 0 && std::strcmp(value, "plain") != 0) return false;
  gnu = value[0] == 'g';
  return true;
}

namespace {

void Hold(RunState& run, std::string text) {
  run.diagnostics.pending.push_back({std::move(text), run.diagnostics.spot});
}

bool StartsWith(const std::string& text, const char* prefix, size_t& length) {
  length = std::strlen(prefix);
  return text.compare(0, length, prefix) == 0;
}

// The end of the format's first "line %d" (or "line number %d"): the
// program line a message names, which label mode follows with the text
// line. Null when the format names none.
const char* LineReferenceEnd(const char* format) {
  for (const char* p = std::strstr(format, "ine "); p; p = std::strstr(p + 1, "ine ")) {
    const char* q = p + 4;
    if (std::strncmp(q, "number ", 7) == 0) q += 7;
    if (std::strncmp(q, "%d", 2) == 0) return q + 2;
  }
  return nullptr;
}

// The message as the plain form prints it.
__attribute__((format(printf, 2, 0)))
std::string PlainMessage(const RunState& run, const char* format, va_list args) {
  const char* mark = run.lineOrigin ? LineReferenceEnd(format) : nullptr;
  if (!mark) return FormatMessage(format, args);
  // The prefix's conversions are the message's first ones, so formatting it
  // from a copy of the arguments gives where the text line goes, whatever
  // the listing text in the arguments holds.
  std::string prefix(format, mark);
  va_list copy;
  va_copy(copy, args);
  int at = std::vsnprintf(nullptr, 0, prefix.c_str(), copy);
  va_end(copy);
  std::string text = FormatMessage(format, args);
  if (at < 0) return text;
  text.insert(std::min(static_cast<size_t>(at), text.size()),
              " (text line " + std::to_string(run.lineOrigin->textLine) + ")");
  return text;
}

}  // namespace

void TranslateMessage(const std::string& plain, const char*& kind, std::string& text) {
  size_t skip = 0;
  kind = "error";
  text = plain;
  int line = 0, statement = 0, used = 0;
  if (std::sscanf(plain.c_str(), "ERROR in line %d, statement %d - %n", &line,
                  &statement, &used) == 2 &&
      used > 0) {
    text = "line ";
    text.append(std::to_string(line)).append(", statement ");
    text.append(std::to_string(statement)).append(": ");
    text.append(plain, static_cast<size_t>(used), std::string::npos);
  } else if (StartsWith(plain, "ERROR - ", skip)) {
    text = plain.substr(skip);
  } else if (StartsWith(plain, "WARNING - ", skip)) {
    kind = "warning";
    text = plain.substr(skip);
  } else if (StartsWith(plain, "Note: ", skip)) {
    kind = "note";
    text = plain.substr(skip);
  }
  while (!text.empty() && text.back() == '\n') text.pop_back();
  for (char& c : text) {
    if (c == '\n') c = ' ';
  }
}

namespace {

// Below the line, blanks up to the column, but a tab where the line has one,
// and one blank for each whole UTF-8 character, so the caret stands under
// its character in a terminal.
std::string CaretLine(const std::string& line, size_t column) {
  std::string caret;
  for (size_t i = 0; i + 1 < column && i < line.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(line[i]);
    if ((c & 0xC0) == 0x80) continue;
    caret += c == '\t' ? '\t' : ' ';
  }
  return caret + "^";
}

// Printed at once in the plain form, held for the line loop in the gnu one
// or for a caller that reads them.
void Emit(RunState& run, FILE* plainStream, const char* format, va_list args) {
  if (run.settings.gnuDiagnostics || run.settings.holdMessages) {
    Hold(run, FormatMessage(format, args));
  } else if (run.diagnostics.holdPlain) {
    Hold(run, PlainMessage(run, format, args));
  } else {
    std::string text = PlainMessage(run, format, args);
    std::fwrite(text.data(), 1, text.size(), plainStream);
  }
}

}  // namespace

void ReportError(RunState& run, const char* format, ...) {
  va_list args;
  va_start(args, format);
  Emit(run, run.errorStream, format, args);
  va_end(args);
}

void ReportSystemError(const char* text) {
  const char* reason = std::strerror(errno);
  std::fprintf(stderr, "%s: %s\n", text, reason);
}

void ReportSystemError(RunState& run, const char* text, const char* file) {
  if (!run.settings.gnuDiagnostics) {
    ReportSystemError(text);
    return;
  }
  std::string plain = std::string(text) + ": " + std::strerror(errno) + "\n";
  PrintFileMessage(file ? file : run.diagnostics.fileName, plain);
}

void PrintFileMessage(const std::string& file, const std::string& plainText) {
  const char* kind;
  std::string text;
  TranslateMessage(plainText, kind, text);
  std::fprintf(stderr, "%s: %s: %s\n", file.c_str(), kind, text.c_str());
}

void ReportWarning(RunState& run, const char* format, ...) {
  if (run.settings.noWarnings) return;
  ++run.diagnostics.warnings;
  va_list args;
  va_start(args, format);
  Emit(run, run.messageStream, format, args);
  va_end(args);
}

void PrintGnuMessage(RunState& run, const std::string& plainText, int textLine,
                     const std::string* rawLine, size_t column,
                     const std::vector<std::string>& hints) {
  const char* kind;
  std::string text;
  TranslateMessage(plainText, kind, text);
  std::string where = run.diagnostics.fileName;
  if (textLine > 0) {
    where.append(":").append(std::to_string(textLine));
    if (column > 0) where.append(":").append(std::to_string(column));
  }
  std::fprintf(stderr, "%s: %s: %s\n", where.c_str(), kind, text.c_str());
  if (rawLine && column > 0 && std::strcmp(kind, "error") == 0) {
    std::fprintf(stderr, " %s\n %s\n", rawLine->c_str(), CaretLine(*rawLine, column).c_str());
  }
  for (const std::string& hint : hints) {
    std::fprintf(stderr, "%s: note: %s\n", where.c_str(), hint.c_str());
  }
}

void FlushMessages(RunState& run, int textLine, size_t column) {
  for (const PendingMessage& message : run.diagnostics.pending) {
    int line = 0, statement = 0;
    const StatementPlaces* at = nullptr;
    // A message about a statement of the program, made after its line was
    // converted, belongs where the statement begins.
    if (textLine == 0 &&
        std::sscanf(message.text.c_str(), "WARNING - Line %d, statement %d", &line,
                    &statement) == 2) {
      for (const StatementPlaces& places : run.conversion.statementPlaces) {
        if (places.lineNumber == line) at = &places;
      }
    }
    if (at && statement >= 1 && static_cast<size_t>(statement) <= at->starts.size()) {
      const SourcePosition& start = at->starts[static_cast<size_t>(statement) - 1];
      PrintGnuMessage(run, message.text, start.textLine, nullptr,
                      static_cast<size_t>(start.column), {});
    } else {
      PrintGnuMessage(run, message.text, textLine, nullptr, column, {});
    }
  }
  run.diagnostics.pending.clear();
}

void ReportFileNote(RunState& run, const char* text) {
  PrintFileMessage(run.diagnostics.fileName, std::string("Note: ") + text);
}

std::vector<std::string> RequirementNotes(const ProgramRequirements& needs) {
  std::vector<std::string> notes;
  if (needs.machineMode == 0 || needs.machineMode == 1) {
    notes.push_back(std::string("this program can only be used in ") +
                    (needs.machineMode == 0 ? "128" : "48") + "K mode");
  }
  switch (needs.deviceRequirement) {
    case 0: notes.push_back("this program requires Interface 1 or Opus Discovery"); break;
    case 1: notes.push_back("this program requires Interface 1"); break;
    case 2: notes.push_back("this program requires an Opus Discovery"); break;
    default: break;
  }
  return notes;
}
