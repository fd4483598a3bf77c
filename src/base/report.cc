#include "base/report.h"

#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <string>

namespace {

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

__attribute__((format(printf, 3, 0)))
void WriteMessage(const RunState& run, FILE* stream, const char* format, va_list args) {
  const char* mark = run.lineOrigin ? LineReferenceEnd(format) : nullptr;
  if (!mark) {
    std::vfprintf(stream, format, args);
    return;
  }
  // The prefix's conversions are the message's first ones, so formatting it
  // from a copy of the arguments gives where the text line goes, whatever
  // the listing text in the arguments holds.
  std::string prefix(format, mark);
  va_list copy;
  va_copy(copy, args);
  int at = std::vsnprintf(nullptr, 0, prefix.c_str(), copy);
  va_end(copy);
  va_copy(copy, args);
  int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (at < 0 || length < at) {
    std::vfprintf(stream, format, args);
    return;
  }
  std::string text(static_cast<size_t>(length) + 1, '\0');
  std::vsnprintf(text.data(), text.size(), format, args);
  text.resize(static_cast<size_t>(length));
  text.insert(static_cast<size_t>(at),
              " (text line " + std::to_string(run.lineOrigin->textLine) + ")");
  std::fwrite(text.data(), 1, text.size(), stream);
}

}  // namespace

void ReportError(RunState& run, const char* format, ...) {
  va_list args;
  va_start(args, format);
  WriteMessage(run, run.errorStream, format, args);
  va_end(args);
}

void ReportSystemError(const char* text) {
  const char* reason = std::strerror(errno);
  std::fprintf(stderr, "%s: %s\n", text, reason);
}

void ReportWarning(RunState& run, const char* format, ...) {
  if (run.settings.noWarnings) return;
  va_list args;
  va_start(args, format);
  WriteMessage(run, run.messageStream, format, args);
  va_end(args);
}
