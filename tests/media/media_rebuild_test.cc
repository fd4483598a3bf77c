// The media tambrix --format writes list as their TAP, and --blocks gives
// the one command that writes the same medium again, byte for byte: a
// TZX, a disk or a cartridge as itself.
#include <gtest/gtest.h>

#include <string>

#include "media/media_support.h"
#include "support/run_binary.h"

namespace {

TEST(MediaRebuild, EveryFormatListsAsItsTapAndRebuildsTheSameBytes) {
  Scratch scratch;
  scratch.Write("loader.bas", "10 CLEAR 32767: LOAD \"\" CODE: RANDOMIZE USR 32768\n");
  scratch.Write("code.bin", std::string("\x01\x02\x03\xC9", 4));
  std::string out, err;
  ASSERT_EQ(0, RunInFolder(scratch.dir, TAMBRIX_BINARY,
                           {"-q", "-sloader", "loader.bas", "loader.tap", "--code=code.bin@32768"},
                           out, err))
      << err;
  Listed fromTap = ListIn(scratch, {"loader.tap"});
  for (const char* format : {"tzx", "wav", "plus3dos", "dsk", "trd", "scl", "mdr"}) {
    SCOPED_TRACE(format);
    std::string image = std::string("loader.") + format;
    bool oneFile = std::string(format) == "plus3dos";
    std::vector<std::string> args = {"-q", "-sloader", "--format=" + std::string(format),
                                     "loader.bas", image};
    if (!oneFile) args.push_back("--code=code.bin@32768");
    ASSERT_EQ(0, RunInFolder(scratch.dir, TAMBRIX_BINARY, args, out, err)) << err;
    image = oneFile ? "loader.p3d" : image;
    Listed listed = ListIn(scratch, {image});
    EXPECT_EQ(0, listed.exitStatus) << listed.err;
    EXPECT_EQ(fromTap.out, listed.out);
    if (oneFile || std::string(format) == "wav") continue;
    // The whole medium: the listing to a file, the command on stdout.
    Listed whole = ListIn(scratch, {"-q", "--blocks=rebuilt", image, "loader-listed.bas"});
    ASSERT_EQ(0, whole.exitStatus) << whole.err;
    EXPECT_NE(std::string::npos, whole.out.find(std::string(" --format=") + format + " ")) << whole.out;
    std::string command = whole.out;
    command.replace(0, 7, std::string("'") + TAMBRIX_BINARY + "' -q");
    std::string shellOut;
    ASSERT_EQ(0, scratch.Shell(command, &shellOut)) << shellOut;
    EXPECT_EQ(scratch.Read(image), scratch.Read("rebuilt/" + image)) << command;
  }
}

}  // namespace
