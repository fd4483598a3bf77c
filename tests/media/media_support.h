// Media for the lister's tests: a scratch folder in which the project's
// listings become TAPs and third-party tools turn them into other media,
// and writers of the few media no installed tool writes (their readers in
// those tools check them where they can).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

// Whether a third-party tool is on the PATH; CI (TAMBRIX_MEDIA_TESTS=required)
// wants every one, elsewhere a test without its tool is skipped.
bool HaveTool(const char* tool);
bool ToolsRequired();
#define NEED_TOOL(tool)                                                   \
  if (!HaveTool(tool)) {                                                  \
    if (ToolsRequired()) FAIL() << tool << " is missing (required)";     \
    GTEST_SKIP() << tool << " is not installed";                          \
  }

struct Scratch {
  std::filesystem::path dir;
  Scratch();
  ~Scratch();
  std::string Path(const std::string& name) const { return (dir / name).string(); }
  void Write(const std::string& name, const std::string& bytes) const;
  std::string Read(const std::string& name) const;
  // bash -c command in the folder; its exit status.
  int Shell(const std::string& command, std::string* out = nullptr) const;
};

struct Listed {
  int exitStatus = -1;
  std::string out, err;
};

// tambrix-list with args in the folder.
Listed ListIn(const Scratch& scratch, const std::vector<std::string>& args);

// The listings the tests turn into media: name -> listing, each of which
// tambrix converts without switches.
std::vector<std::pair<std::string, std::string>> TestListings();

// tambrix -q on listing into NAME.tap in the folder; the tape's bytes.
std::string MakeTap(const Scratch& scratch, const std::string& name, const std::string& listing);

// The blocks of a TAP: flag, contents, checksum each.
std::vector<std::string> TapBlocks(const std::string& tap);

// A PZX tape of the TAP's blocks at the ROM's timings.
std::string PzxOf(const std::string& tap);

// The 48K memory image from 16384 with the first program of the TAP in
// place and the system variables pointing at it (VARS area empty, or
// holding `variables` before its end marker).
std::string MemoryWith(const std::string& tap, const std::string& variables = "");
std::string Sna48Of(const std::string& memory);
std::string Sna128Of(const std::string& memory);  // bank 0 paged
// .z80 version 1 (compressed or not) and version 2 (compressed pages).
std::string Z80v1Of(const std::string& memory, bool compressed);
std::string Z80v2Of(const std::string& memory);

// A +3DOS file of the TAP's first header and data block.
std::string Plus3dosOf(const std::string& header, const std::string& data);

// An SCL archive of TR-DOS files: entries of 14 bytes with their data.
std::string SclOf(const std::vector<std::pair<std::string, std::string>>& files);
// A TR-DOS BASIC file's entry (name of 8) and data: the program, its
// variables, and the autostart behind them.
std::pair<std::string, std::string> TrdosBasic(const std::string& name, const std::string& data,
                                               unsigned programLength, unsigned autostart);
