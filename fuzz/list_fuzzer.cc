// Lists each input in-process, as programs and as a whole tape: tapes,
// disks and recordings from anywhere must never crash the lister or make it
// hang.
// The first byte picks the options, the rest is the image: bit 0 --utf8,
// 1 --labels, 2 --renumber, 3 --split, 4 --diagnostics=gnu, 5 the line
// naming each program and the warnings printed (-q and -w otherwise),
// 6 --blocks in place of the plain listing, 7 --damaged. The image may be
// of any medium the lister reads.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "lister/block_files.h"
#include "lister/lister.h"
#include "media/tap_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t options = data[0];
  std::string image(reinterpret_cast<const char*>(data + 1), size - 1);
  ListerSettings settings;
  settings.utf8 = options & 0x01;
  settings.labels = options & 0x06;
  settings.renumber = options & 0x04;
  settings.split = options & 0x08;
  settings.splitStem = "fuzz";
  settings.splitExtension = ".bas";
  settings.gnuDiagnostics = options & 0x10;
  settings.quiet = !(options & 0x20);
  settings.noWarnings = !(options & 0x20);
  settings.tapName = "fuzz.tap";
  settings.damaged = options & 0x80;
  ListerTally tally;
  std::vector<ProgramListing> programs;
  double start = ThreadCpuMilliseconds();
  {
    QuietStderr quiet;
    if (options & 0x40) {
      // A whole tape: the first program, the files and options for the
      // rest (planned only; the fuzzer writes no files).
      settings.blocks = true;
      settings.blocksDir = "out";
      settings.split = false;
      ListTapImage(image, "fuzz.tap", settings, tally, programs);
      TapImage tap;
      if (ReadTapImage(image, tap)) PlanBlockFiles(tap, settings.blocksDir);
    } else {
      ListTapImage(image, "fuzz.tap", settings, tally, programs);
    }
    // UTF-8 characters change how a line is written, never whether it
    // comes back, but where they are shorter than the escapes (a line of
    // 1,025 characters with escapes may fit with them): the listing with
    // them must be at least as exact as the one without.
    if (settings.utf8) {
      ListerSettings escapes = settings;
      escapes.utf8 = false;
      ListerTally plain;
      std::vector<ProgramListing> again;
      ListTapImage(image, "fuzz.tap", escapes, plain, again);
      if (tally.exactLines < plain.exactLines || tally.exactPrograms < plain.exactPrograms) {
        std::fprintf(quiet.saved_, "--utf8 lists %d lines and %d programs exactly, "
                     "without it %d and %d\n", tally.exactLines, tally.exactPrograms,
                     plain.exactLines, plain.exactPrograms);
        std::abort();
      }
    }
  }
  // Each line is read back once for every step of the search for its
  // escapes, which is quadratic in the line's length up to the 1,022
  // characters tambrix reads: 8 KiB of lines of letters that each need an
  // escape take some 17 s under the sanitizers. A line longer than that is
  // searched a few steps only, so that nothing grows faster than this.
  CheckCpuTime(start, size, 1000, 4000);
  return 0;
}
