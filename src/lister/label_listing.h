// tambrix-list --labels: a program as a listing for tambrix --labels. Every
// line that a literal GO TO, GO SUB, RESTORE, RUN, LIST, LLIST or SAVE's
// LINE names gets a label, @l<number>:, and the literal becomes that label;
// a line keeps its number where the numbering by tens would not give it
// back. With renumber no line keeps its number, so the rebuild numbers the
// program afresh and every literal follows.
#pragma once

#include <string>
#include <vector>

#include "lister/line_render.h"

struct ProgramLine {
  int number = 0;
  LineListing listing;  // listed with forLabels
  std::string body;     // as stored
};

struct LabelledProgram {
  std::string text;  // the lines, each with its line end
  // The label for -a, or "" when the auto-start line stays a number.
  std::string autostartLabel;
  // Warnings in full ("WARNING - ...\n"): literals that cannot be followed,
  // lines that label mode would read differently.
  std::vector<std::string> warnings;
  // Something will not come back as asked: without renumber, a line that
  // was exact but is not through label mode; with renumber, also a line
  // number the renumbered program cannot follow.
  bool lost = false;
};

// autostart: the header's auto-start line (above 9999: none); shownName
// names the program in warnings.
LabelledProgram ListWithLabels(const std::vector<ProgramLine>& lines, unsigned autostart,
                               bool renumber, const std::string& shownName);
