// Every medium read by tools nobody on the team wrote: tzxlist and tapeconv
// (TZX), bas2txt of npm's txt2bas (+3DOS), cpmtools and libdsk's dskid (+3
// disk), scl2trd (SCL against TRD) and libspectrum through a small C
// program (Microdrive). A missing tool skips its test, unless
// TAMBRIX_MEDIA_TESTS=required (as CI sets it) makes it a failure.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "media/plus3dos_header.h"
#include "support/run_binary.h"

namespace {

bool ToolsRequired() {
  const char* value = std::getenv("TAMBRIX_MEDIA_TESTS");
  return value && std::strcmp(value, "required") == 0;
}

bool Have(const std::string& tool) {
  return std::system(("command -v '" + tool + "' >/dev/null 2>&1").c_str()) == 0;
}

#define REQUIRE_TOOL(available, name)                                       \
  do {                                                                      \
    if (!(available)) {                                                     \
      if (ToolsRequired()) FAIL() << (name) << " is missing (required)";   \
      GTEST_SKIP() << (name) << " is not installed";                       \
    }                                                                       \
  } while (0)

// A scratch folder of its own for each test, removed at the end.
struct Scratch {
  std::string path;
  Scratch() {
    char pattern[] = "/tmp/tbxmedia-XXXXXX";
    path = mkdtemp(pattern) ? pattern : "";
  }
  ~Scratch() { std::system(("rm -rf '" + path + "'").c_str()); }
  std::string Write(const std::string& name, const std::string& bytes) const {
    std::string file = path + "/" + name;
    if (FILE* f = std::fopen(file.c_str(), "wb")) {
      std::fwrite(bytes.data(), 1, bytes.size(), f);
      std::fclose(f);
    }
    return file;
  }
};

// Runs a shell command; its standard output and error together.
int Shell(const std::string& command, std::string& output) {
  output.clear();
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return -1;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  int status = pclose(pipe);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

// A whole tape: a program with its autostart and name, a CODE file and a
// screen behind it.
const char* kLoader =
    "10 BORDER 1: PRINT \"HELLO\"\n"
    "20 LOAD \"\" SCREEN$: LOAD \"\" CODE: RANDOMIZE USR 32768\n";
std::map<std::string, std::string> BlockFiles() {
  return {{"game.bin", std::string("\x3E\x02\xD3\xFE\xC9", 5)},
          {"title.scr", std::string(6912, '\x55')}};
}
const std::vector<std::string> kWholeTape = {"--screen=title.scr", "--code=game.bin@32768:code"};

std::vector<std::string> With(std::vector<std::string> args, const std::vector<std::string>& more) {
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

std::map<std::string, std::string> With2(std::map<std::string, std::string> files,
                                         const std::string& name, const std::string& bytes) {
  files[name] = bytes;
  return files;
}

// The program's bytes in a TAP: its data block's contents.
std::string ProgramOf(const std::string& tap) {
  size_t length = static_cast<uint8_t>(tap[14]) | static_cast<size_t>(static_cast<uint8_t>(tap[15])) << 8;
  return tap.substr(24, length);
}

RunOutcome Make(const std::string& format, const std::vector<std::string>& extra = {}) {
  return RunTambrix(kLoader, With({"-q", "-a10", "-sgame", "--format=" + format, "prog.bas"},
                                  With(kWholeTape, extra)),
                    "prog.bas", BlockFiles());
}

TEST(MediaTools, TzxlistPassesEveryBlockAndTapeconvGivesBackTheTap) {
  REQUIRE_TOOL(Have("tzxlist") && Have("tapeconv"), "tzxlist or tapeconv (fuse-emulator-utils)");
  RunOutcome tap = Make("tap");
  ASSERT_EQ(0, tap.exitStatus) << tap.err;
  for (const std::vector<std::string>& info :
       {std::vector<std::string>{}, {"--title=Game", "--author=Me", "--year=2027"}}) {
    RunOutcome tzx = Make("tzx", info);
    ASSERT_EQ(0, tzx.exitStatus) << tzx.err;
    ASSERT_EQ(1u, tzx.files.count("prog.tzx"));
    Scratch scratch;
    std::string file = scratch.Write("prog.tzx", tzx.files["prog.tzx"]);
    std::string listing;
    ASSERT_EQ(0, Shell("tzxlist '" + file + "'", listing));
    EXPECT_EQ(std::string::npos, listing.find("FAIL")) << listing;
    size_t passes = 0;
    for (size_t at = listing.find("(PASS)"); at != std::string::npos;
         at = listing.find("(PASS)", at + 1)) {
      ++passes;
    }
    EXPECT_EQ(6u, passes) << listing;
    EXPECT_NE(std::string::npos, listing.find("Program: \"game      \" LINE 10")) << listing;
    if (!info.empty()) {
      EXPECT_NE(std::string::npos, listing.find("Game")) << listing;
      EXPECT_NE(std::string::npos, listing.find("2027")) << listing;
    }
    std::string output;
    ASSERT_EQ(0, Shell("tapeconv '" + file + "' '" + scratch.path + "/back.tap'", output)) << output;
    EXPECT_EQ(ToHex(tap.Tap()), ToHex(ReadFile(scratch.path + "/back.tap")));
  }
}

TEST(MediaTools, AnAppendedTzxGivesBackTheAppendedTap) {
  REQUIRE_TOOL(Have("tapeconv"), "tapeconv (fuse-emulator-utils)");
  std::map<std::string, std::string> tapes;
  for (const char* format : {"tap", "tzx"}) {
    std::string out = std::string("out.") + format;
    RunOutcome first = RunTambrix(kLoader, {"-q", "-sfirst", std::string("--format=") + format,
                                            "prog.bas", out});
    ASSERT_EQ(0, first.exitStatus) << first.err;
    RunOutcome second = RunTambrix(
        kLoader, With({"-q", "-ssecond", std::string("--format=") + format, "--append",
                       "prog.bas", out}, kWholeTape),
        "prog.bas", With2(BlockFiles(), out, first.files[out]));
    ASSERT_EQ(0, second.exitStatus) << second.err;
    tapes[format] = second.files[out];
  }
  Scratch scratch;
  std::string file = scratch.Write("out.tzx", tapes["tzx"]);
  std::string output;
  ASSERT_EQ(0, Shell("tapeconv '" + file + "' '" + scratch.path + "/back.tap'", output)) << output;
  EXPECT_EQ(ToHex(tapes["tap"]), ToHex(ReadFile(scratch.path + "/back.tap")));
}

TEST(MediaTools, Bas2txtListsThePlus3DosFile) {
  std::string bas2txt = TAMBRIX_SOURCE_DIR "/tests/readers/plus3dos/node_modules/.bin/bas2txt";
  REQUIRE_TOOL(Have("node") && access(bas2txt.c_str(), X_OK) == 0,
               "bas2txt (npm ci in tests/readers/plus3dos)");
  RunOutcome made = RunTambrix(kLoader, {"-q", "-a10", "-sgame", "--format=plus3dos", "prog.bas"});
  ASSERT_EQ(0, made.exitStatus) << made.err;
  const std::string& file = made.files["prog.p3d"];
  RunOutcome tap = RunTambrix(kLoader, {"-q", "-a10", "-sgame", "prog.bas"});
  std::string program = ProgramOf(tap.Tap());
  ASSERT_EQ(PLUS3DOS_HEADER_BYTES + program.size(), file.size());
  EXPECT_EQ(program, file.substr(PLUS3DOS_HEADER_BYTES));
  Plus3DosHeader header;
  ASSERT_TRUE(ReadPlus3DosHeader(reinterpret_cast<const uint8_t*>(file.data()), file.size(), header));
  EXPECT_EQ(file.size(), header.fileLength);
  EXPECT_EQ(0, header.type);
  EXPECT_EQ(program.size(), header.length);
  EXPECT_EQ(10, header.param1);
  EXPECT_EQ(program.size(), header.param2);
  Scratch scratch;
  std::string path = scratch.Write("prog.p3d", file);
  std::string listing;
  ASSERT_EQ(0, Shell("'" + bas2txt + "' -i '" + path + "'", listing)) << listing;
  EXPECT_EQ(
      "#autostart 10\n"
      "10 BORDER 1: PRINT \"HELLO\"\n"
      "20 LOAD \"\" SCREEN$ : LOAD \"\" CODE : RANDOMIZE USR 32768\n",
      listing);
}

TEST(MediaTools, CpmtoolsListAndCopyTheFilesOfThePlus3Disk) {
  REQUIRE_TOOL(Have("cpmls") && Have("cpmcp") && Have("dskid"), "cpmtools or dskid (libdsk-utils)");
  RunOutcome made = Make("dsk");
  ASSERT_EQ(0, made.exitStatus) << made.err;
  Scratch scratch;
  std::string disk = scratch.Write("prog.dsk", made.files["prog.dsk"]);
  std::string output;
  ASSERT_EQ(0, Shell("dskid '" + disk + "'", output)) << output;
  EXPECT_NE(std::string::npos, output.find("Cylinders:     40")) << output;
  EXPECT_NE(std::string::npos, output.find("Sectors:        9")) << output;
  EXPECT_NE(std::string::npos, output.find("Sector size:  512")) << output;
  EXPECT_NE(std::string::npos, output.find("CP/M:DSM:      0xae")) << output;
  // libdsk calls the extended container "edsk" ("dsk" is the first one).
  ASSERT_EQ(0, Shell("cpmls -f pcw -T edsk '" + disk + "'", output)) << output;
  EXPECT_EQ("0:\ncode\ngame\ntitle\n", output);
}

TEST(MediaTools, CpmcpCopiesEachFileOutWithItsHeader) {
  REQUIRE_TOOL(Have("cpmls") && Have("cpmcp"), "cpmtools");
  RunOutcome made = RunTambrix(
      kLoader, {"-q", "-a10", "-sgame.bas", "--format=dsk", "prog.bas", "--screen=title.scr",
                "--code=game.bin@32768:game.bin"},
      "prog.bas", BlockFiles());
  ASSERT_EQ(0, made.exitStatus) << made.err;
  Scratch scratch;
  std::string disk = scratch.Write("prog.dsk", made.files["prog.dsk"]);
  std::string output;
  ASSERT_EQ(0, Shell("cpmls -f pcw -T edsk '" + disk + "'", output)) << output;
  EXPECT_EQ("0:\ngame.bas\ngame.bin\ntitle\n", output);
  mkdir((scratch.path + "/out").c_str(), 0755);
  ASSERT_EQ(0, Shell("cd '" + scratch.path + "' && cpmcp -f pcw -T edsk prog.dsk 0:GAME.BAS "
                     "0:GAME.BIN 0:TITLE out/", output)) << output;
  RunOutcome tap = RunTambrix(kLoader, {"-q", "-a10", "-sgame.bas", "prog.bas"});
  std::string program = ProgramOf(tap.Tap());
  struct Expected {
    const char* name;
    uint8_t type;
    std::string data;
    unsigned param1, param2;
  } expected[] = {
      {"game.bas", 0, program, 10, static_cast<unsigned>(program.size())},
      {"game.bin", 3, BlockFiles()["game.bin"], 32768, 32768},
      {"title", 3, BlockFiles()["title.scr"], 16384, 32768},
  };
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.name);
    std::string copied = ReadFile(scratch.path + "/out/" + e.name);
    Plus3DosHeader header;
    ASSERT_TRUE(ReadPlus3DosHeader(reinterpret_cast<const uint8_t*>(copied.data()),
                                   copied.size(), header));
    EXPECT_EQ(PLUS3DOS_HEADER_BYTES + e.data.size(), header.fileLength);
    EXPECT_EQ(e.type, header.type);
    EXPECT_EQ(e.data.size(), header.length);
    EXPECT_EQ(e.param1, header.param1);
    EXPECT_EQ(e.param2, header.param2);
    // CP/M keeps whole records of 128 bytes; the header says where the file ends.
    EXPECT_EQ(0u, copied.size() % 128);
    EXPECT_EQ(e.data, copied.substr(PLUS3DOS_HEADER_BYTES, e.data.size()));
  }
}

TEST(MediaTools, Scl2trdMakesTheTrdOfTheSameCommand) {
  REQUIRE_TOOL(Have("scl2trd"), "scl2trd (fuse-emulator-utils)");
  RunOutcome scl = Make("scl");
  RunOutcome trd = Make("trd");
  ASSERT_EQ(0, scl.exitStatus) << scl.err;
  ASSERT_EQ(0, trd.exitStatus) << trd.err;
  Scratch scratch;
  std::string file = scratch.Write("prog.scl", scl.files["prog.scl"]);
  std::string output;
  ASSERT_EQ(0, Shell("scl2trd '" + file + "' '" + scratch.path + "/prog.trd'", output)) << output;
  std::string made = ReadFile(scratch.path + "/prog.trd");
  std::string ours = trd.files["prog.trd"];
  ASSERT_EQ(ours.size(), made.size());
  // scl2trd labels its disks itself and marks the sector behind the disk
  // information; the catalogue, the rest of the disk information and every
  // file are ours byte for byte.
  for (size_t at = 0x8F5; at < 0x8FD; ++at) made[at] = ours[at];
  for (size_t at = 0x900; at < 0xA00; ++at) made[at] = ours[at];
  EXPECT_EQ(ToHex(ours.substr(0, 0x900)), ToHex(made.substr(0, 0x900)));
  EXPECT_TRUE(ours == made);
}

TEST(MediaTools, LibspectrumReadsTheCartridgeWithEveryChecksumRight) {
#ifndef TAMBRIX_MDR_CHECK_BINARY
  REQUIRE_TOOL(false, "libspectrum (libspectrum-dev, for the cartridge check)");
#else
  RunOutcome made = Make("mdr");
  ASSERT_EQ(0, made.exitStatus) << made.err;
  Scratch scratch;
  std::string file = scratch.Write("prog.mdr", made.files["prog.mdr"]);
  std::string output;
  ASSERT_EQ(0, Shell(std::string(TAMBRIX_MDR_CHECK_BINARY) + " '" + file + "'", output)) << output;
  RunOutcome tap = Make("tap");
  std::string program = ProgramOf(tap.Tap());
  // Each file as the Interface 1's SAVE writes it: type, length, start,
  // program length, autostart; then the data.
  auto word = [](unsigned v) { return ToHex(std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}); };
  std::string expected =
      "cartridge \"game      \": 254 sectors, every checksum right, not write-protected\n"
      "file \"game      \": 1 records: 00 " + word(static_cast<unsigned>(program.size())) + " 05 5D " +
      word(static_cast<unsigned>(program.size())) + " 0A 00 " + ToHex(program) + "\n"
      "file \"title     \": 14 records: 03 00 1B 00 40 FF FF FF FF " +
      ToHex(BlockFiles()["title.scr"]) + "\n"
      "file \"code      \": 1 records: 03 05 00 00 80 FF FF FF FF 3E 02 D3 FE C9\n";
  EXPECT_EQ(expected, output);
#endif
}

}  // namespace
