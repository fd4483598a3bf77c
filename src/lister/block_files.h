// The blocks of a whole tape behind its first program, as files and the
// tambrix options that append them again byte for byte: --screen, --code
// and --headerless where they give the same bytes, --block for the rest.
#pragma once

#include <string>
#include <vector>

#include "media/tap_reader.h"

struct BlockFile {
  std::string path;      // DIR/NAME
  std::string contents;  // what tambrix reads back from it
};

struct BlockPlan {
  std::vector<BlockFile> files;
  std::vector<std::string> options;  // shell words, in tape order
  // Each a warning's text: what the rebuilt tape will not give back.
  std::vector<std::string> problems;
};

// The first program: its header block, its data block right behind it.
// -1 when the tape holds none.
long FirstProgram(const TapImage& tap);

// A tape name as part of a file name: the blanks at the end dropped,
// anything a file name might not carry as '_' ("MY GAME!" -> "MY_GAME_").
std::string SafeNamePart(const std::string& name);

// Plans the files and options for every block of tap but the first
// program's two, under dir. The blocks before that program cannot be
// rebuilt (tambrix writes the program first) and are only reported.
BlockPlan PlanBlockFiles(const TapImage& tap, const std::string& dir);
