// tambrix-list: the Program blocks of a TAP file as tambrix listings.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "media/medium_image.h"

struct ListerSettings {
  bool quiet = false;       // -q: no line naming each program
  bool noWarnings = false;  // -w
  bool utf8 = false;        // --utf8: pound, copyright and blocks as UTF-8
  // --split: each program into a file of its own, named splitStem + "-N-"
  // + its header name + splitExtension.
  bool split = false;
  std::string splitStem, splitExtension;
  // --labels: a listing for tambrix --labels; --renumber: with no line
  // numbers kept, so that its rebuild numbers the program afresh.
  bool labels = false;
  bool renumber = false;
  // --diagnostics=gnu: every message one line "FILE: KIND: TEXT" on stderr,
  // FILE being tapName for the messages about the image.
  bool gnuDiagnostics = false;
  std::string tapName;  // as given, "<stdin>" for '-'
  // --blocks=DIR: the first program only; every block behind it goes into
  // DIR as a file, for the tambrix command that rebuilds the whole tape.
  bool blocks = false;
  std::string blocksDir;
  // --damaged: a program whose blocks were misread from a recording is
  // still listed, each line that may be wrong with a warning.
  bool damaged = false;
  // --switch-line (and always with --labels): the listing begins with a
  // line "#!tambrix SWITCHES", which tambrix reads, so that it carries its
  // autostart, name and mode through a pipe.
  bool switchLine = false;
  // --readable: the lines as the Spectrum's LIST shows them, not exact.
  bool readable = false;
  // Messages kept back instead of printed (file and text), for --split to
  // print each program's once its file is written.
  std::vector<std::pair<std::string, std::string>>* deferred = nullptr;
};

// One program's listing.
struct ProgramListing {
  std::string text;  // its lines, each with its line end
  std::string file;  // under --split, where it goes
  std::string switches;  // the tambrix switches that rebuild it, " -a10 -sNAME"
  size_t messagesEnd = 0;  // with settings.deferred: its messages end there
};

// What listing a whole image came to.
struct ListerTally {
  int programs = 0;
  int lines = 0;
  int exactLines = 0;
  int exactPrograms = 0;  // whose header and data block come back the same
  int utf8Refused = 0;    // lines that keep their escapes under --utf8
  int unread = 0;         // programs left out: misread from a recording
};

// Lists every program of the image into programs; the line naming each
// program and the warnings go to standard error. False when the image is no
// medium that is read or holds no program (message printed); fileName names
// it there. The image may be of any kind ReadMedium knows.
bool ListTapImage(const std::string& image, const std::string& fileName,
                  const ListerSettings& settings, ListerTally& tally,
                  std::vector<ProgramListing>& programs);

// The same for a medium already read.
bool ListMedium(const Medium& medium, const std::string& fileName, const ListerSettings& settings,
                ListerTally& tally, std::vector<ProgramListing>& programs);

// The whole run; returns the exit status: 0 every program listed exactly,
// 3 listed with something that cannot come back the same, 1 a failure.
int ListerMain(int argc, const char* const* argv);
