// Runs the real tambrix-list on a TAP image and builds TAP images by hand.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

struct ListOutcome {
  int exitStatus = -1;
  std::string out, err;
  std::string listing;  // out.bas, when the run named it as FileOut
  // Every file left in the folder but prog.tap; folders by their names
  // with "/" on the end (their files as "folder/name").
  std::map<std::string, std::string> files;
};

// Writes image to prog.tap in a fresh folder and runs tambrix-list there
// with args (which name prog.tap, and out.bas to get `listing`). With
// imageOnStdin, standard input is prog.tap instead of /dev/null; more: other
// files to put in the folder first, by name.
ListOutcome RunLister(const std::string& image, const std::vector<std::string>& args,
                      bool imageOnStdin = false,
                      const std::map<std::string, std::string>& more = {});

// One TAP block: length, flag, contents, checksum.
std::string TapBlockOf(int flag, const std::string& contents);

// A program header block (file type 0) and its data block.
std::string ProgramTap(const std::string& data, const std::string& name = "          ",
                       unsigned autostart = 32768, int programLength = -1);

// A LineRecord: number big-endian, length little-endian, body.
std::string Record(int number, const std::string& body);

// The tambrix switches from the line naming the first program on stderr,
// shell quoting undone.
std::vector<std::string> PrintedSwitches(const std::string& err);

// The same for every program, in order: one list of words per line.
std::vector<std::vector<std::string>> AllPrintedSwitches(const std::string& err);
