// Runs the real tambrix binary on a listing in a fresh temporary folder and
// collects everything it did: streams, exit status and the files it left.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct RunOutcome {
  int exitStatus = -1;
  std::string out, err;
  std::map<std::string, std::string> files;  // every file left in the folder
  std::string Tap(const std::string& name = "prog.tap") const;
};

// Every TAP file a run writes is checked by ValidateTap (ValidateWholeTape
// when the args add blocks or append) and, where it is installed, by
// tzxlist (a reader nobody on the team wrote), unless the run reported a
// write error; a problem fails the calling test.
//
// Writes listing to prog.bas (unless args name another source, in which case
// `source` gives its name) and each of `files` (name -> contents) beside it,
// runs tambrix with args in that folder.
RunOutcome RunTambrix(const std::string& listing,
                      const std::vector<std::string>& args,
                      const std::string& source = "prog.bas",
                      const std::map<std::string, std::string>& files = {});

// Runs binary with args in dir, standard input from /dev/null; returns the
// exit status (128 + signal when killed) and fills out and err.
int RunInFolder(const std::string& dir, const std::string& binary,
                const std::vector<std::string>& args, std::string& out,
                std::string& err);

// The whole content of a file, as bytes ("" when it cannot be read).
std::string ReadFile(const std::string& path);

// The program bodies (without heads) of a TAP file's data block.
std::vector<std::string> TapBodies(const std::string& tap);

// "0E 00 01" -> bytes; "??"-free, blanks ignored.
std::string FromHex(const std::string& hex);
std::string ToHex(const std::string& bytes);

// Problems of a TAP image as a reader sees them (block lengths, flags,
// checksums, header lengths against the data block); empty when sound.
std::string ValidateTap(const std::string& tap);

// Problems of a tape of any number of blocks: every block's length must
// fit and its checksum be right; where the tape begins with a program
// header, its data block must be as ValidateTap wants it. Empty when sound.
std::string ValidateWholeTape(const std::string& tap);

// "" when sound, else what tzxlist finds wrong with any block of the file.
std::string TzxlistChecksumProblems(const std::string& path);

// The same judged by tzxlist on a file: its exit status, "(FAIL)" checksum
// marks, and the header's length against the data block. Empty when sound
// or when tzxlist is not installed.
std::string TzxlistProblems(const std::string& path);

// How a run's standard input or output is connected.
enum class Stream {
  NONE,  // input from /dev/null; output to a file (the default)
  FILE,  // a regular file holding, or receiving, the bytes
  PIPE,  // a pipe, fed or drained by a thread while the run lasts
  FULL,  // output only: /dev/full
};

// A folder prepared for one run: everything is made, in this order, before
// tambrix starts, with paths relative to the folder.
struct RunSetup {
  std::vector<std::string> folders;  // parents first
  std::vector<std::pair<std::string, std::string>> files;  // name, bytes
  std::vector<std::pair<std::string, std::string>> links;  // name, target
  // FIFOs, each drained by a thread of its own while the run lasts.
  std::vector<std::string> fifos;
  std::string workFolder;  // where tambrix runs; "" for the folder itself
  Stream input = Stream::NONE;
  std::string inputBytes;  // standard input for FILE and PIPE
  Stream output = Stream::NONE;
};

struct SetupOutcome {
  int exitStatus = -1;
  std::string out, err;
  // Every entry left, by relative path: a regular file's bytes, "<folder>"
  // for a folder (its entries follow as "folder/name"), "<not a regular
  // file>" for anything else.
  std::map<std::string, std::string> files;
  std::map<std::string, std::string> fifoBytes;  // what each FIFO delivered
};

// Runs tambrix with args in a fresh folder made as setup says. Every TAP
// file left behind is checked as RunTambrix does (unless the run reported a
// write error); what came out of the standard output or a FIFO is the
// caller's to judge (TapProblems).
SetupOutcome RunTambrixIn(const RunSetup& setup, const std::vector<std::string>& args);

// ValidateTap and TzxlistProblems of bytes that did not come from a file.
std::string TapProblems(const std::string& tap);
