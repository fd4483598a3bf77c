#include "base/report.h"

#include <cerrno>
#include <cstdarg>
#include <cstring>

void ReportError(RunState& run, const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vfprintf(run.errorStream, format, args);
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
  std::vfprintf(run.messageStream, format, args);
  va_end(args);
}
