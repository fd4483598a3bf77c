// Lists each input as a TAP image in-process: tapes from anywhere must never
// crash the lister or make it hang.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "lister/lister.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static FILE* sink = std::fopen("/dev/null", "w");
  if (!sink) std::abort();
  static bool quietStderr = std::freopen("/dev/null", "w", stdout) != nullptr;
  (void)quietStderr;
  std::string image(reinterpret_cast<const char*>(data), size);
  ListerSettings settings;
  settings.quiet = true;
  settings.noWarnings = true;
  ListerTally tally;
  ListTapImage(image, "fuzz.tap", sink, settings, tally);
  return 0;
}
