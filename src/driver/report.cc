/*
 * Formats messages onto the run's current streams: errors unconditionally, warnings only when
 * enabled, system errors to stderr.
 */
#include "driver/report.h"

#include <cerrno>
#include <cstdarg>
#include <cstring>

#include "driver/run_state.h"

void ReportError(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vfprintf(errorStream, format, args);
  va_end(args);
}

void ReportSystemError(const char* text) {
  // The reason is fetched before printing, which could itself change errno.
  const char* reason = std::strerror(errno);
  std::fprintf(stderr, "%s: %s\n", text, reason);
}

void ReportWarning(const char* format, ...) {
  if (runSettings.noWarnings) return;
  va_list args;
  va_start(args, format);
  std::vfprintf(messageStream, format, args);
  va_end(args);
}
