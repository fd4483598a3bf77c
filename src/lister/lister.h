// tambrix-list: the Program blocks of a TAP file as tambrix listings.
#pragma once

#include <cstdio>
#include <string>

struct ListerSettings {
  bool quiet = false;       // -q: no line naming each program
  bool noWarnings = false;  // -w
  bool utf8 = false;        // --utf8: pound, copyright and blocks as UTF-8
};

// What listing a whole image came to.
struct ListerTally {
  int programs = 0;
  int lines = 0;
  int exactLines = 0;
  int exactPrograms = 0;  // whose header and data block come back the same
  int utf8Refused = 0;    // lines that keep their escapes under --utf8
};

// Lists every program of the image to out; the line naming each program and
// the warnings go to standard error. False when the image is no TAP or holds
// no program (message printed, nothing written); fileName names it there.
bool ListTapImage(const std::string& image, const std::string& fileName, FILE* out,
                  const ListerSettings& settings, ListerTally& tally);

// The whole run; returns the exit status: 0 every program listed exactly,
// 3 listed with something that cannot come back the same, 1 a failure.
int ListerMain(int argc, const char* const* argv);
