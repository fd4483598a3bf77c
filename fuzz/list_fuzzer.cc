// Lists each input as a TAP image in-process, as programs and as a whole
// tape: tapes from anywhere must never crash the lister or make it hang.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "lister/block_files.h"
#include "lister/lister.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quietStderr = std::freopen("/dev/null", "w", stdout) != nullptr;
  (void)quietStderr;
  std::string image(reinterpret_cast<const char*>(data), size);
  ListerSettings settings;
  settings.quiet = true;
  settings.noWarnings = true;
  ListerTally tally;
  // The low bits of the first block length pick --utf8, --labels and
  // --renumber.
  settings.utf8 = size > 0 && (data[0] & 1);
  settings.labels = size > 0 && (data[0] & 2);
  settings.renumber = settings.labels && (data[0] & 4);
  std::vector<ProgramListing> programs;
  ListTapImage(image, "fuzz.tap", settings, tally, programs);
  // And as a whole tape: the first program, the files and options for the
  // rest (planned only; the fuzzer writes no files).
  settings.blocks = true;
  settings.blocksDir = "out";
  programs.clear();
  ListTapImage(image, "fuzz.tap", settings, tally, programs);
  TapImage tap;
  if (ReadTapImage(image, tap)) PlanBlockFiles(tap, settings.blocksDir);
  return 0;
}
