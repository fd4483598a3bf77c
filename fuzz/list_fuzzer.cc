// Lists each input as a TAP image in-process: tapes from anywhere must never
// crash the lister or make it hang.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "lister/lister.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quietStderr = std::freopen("/dev/null", "w", stdout) != nullptr;
  (void)quietStderr;
  std::string image(reinterpret_cast<const char*>(data), size);
  ListerSettings settings;
  settings.quiet = true;
  settings.noWarnings = true;
  ListerTally tally;
  // The low bit of the first block length picks --utf8.
  settings.utf8 = size > 0 && (data[0] & 1);
  std::vector<ProgramListing> programs;
  ListTapImage(image, "fuzz.tap", settings, tally, programs);
  return 0;
}
