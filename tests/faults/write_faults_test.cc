// The writer's writes fail at every position of a small conversion in turn:
// each run must either finish a sound TAP with status 0 or report the write
// error with status 1, never succeed with a broken file.
#include <gtest/gtest.h>
#include <dirent.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/output_file.h"
#include "driver/command_line.h"
#include "support/run_binary.h"
#include "media/tap_writer.h"

namespace {

int callsSoFar = 0, failAt = 0;
bool partial = false;

size_t FailingWrite(const void* data, size_t size, FILE* output) {
  if (++callsSoFar == failAt) {
    size_t some = partial ? size / 2 : 0;
    return WriteToFile(data, some, output);
  }
  return WriteToFile(data, size, output);
}

// Runs tambrix with argv once for each of its `writes` writes failing (whole
// and halfway), then once more with all of them going through: a failed
// write must end with the write error and status 1; the run that fails no
// write ends with status 0 and a tape that `sound` judges.
template <typename Sound>
void FailEachWriteInTurn(const std::vector<const char*>& argv, const std::string& output,
                         int writes, Sound sound) {
  for (bool half : {false, true}) {
    for (int n = 1; n <= writes + 1; ++n) {
      SCOPED_TRACE(testing::Message() << "write " << n << (half ? " half" : ""));
      callsSoFar = 0;
      failAt = n;
      partial = half;
      tapWrite = FailingWrite;
      testing::internal::CaptureStderr();
      int status = TambrixMain(static_cast<int>(argv.size()), argv.data());
      std::string err = testing::internal::GetCapturedStderr();
      tapWrite = WriteToFile;
      std::string tap = ReadFile(output);
      if (n <= writes) {
        EXPECT_EQ(1, status);
        EXPECT_NE(std::string::npos, err.find("ERROR - Write error")) << err;
      } else {
        EXPECT_EQ(0, status);
        sound(tap, err);
      }
    }
  }
}

TEST(WriteFaults, EveryWriteFailsInTurn) {
  std::string dir = testing::TempDir() + "tbx-faults-" + std::to_string(getpid());
  std::string source = dir + ".bas", output = dir + ".tap";
  std::ofstream(source) << "10 REM one\n20 REM two\n30 STOP\n";
  // Header, three records, checksum byte, rewritten header: six writes.
  FailEachWriteInTurn({"tambrix", "-q", source.c_str(), output.c_str()}, output, 6,
                      [](const std::string& tap, const std::string&) {
                        EXPECT_EQ("", ValidateTap(tap));
                        EXPECT_EQ(3u, TapBodies(tap).size());
                      });
  unlink(source.c_str());
  unlink(output.c_str());
}

// The blocks behind the program go out in one more write, before the
// header is rewritten; standard output takes everything in a single one.
TEST(WriteFaults, WholeTapeEveryWriteFailsInTurn) {
  std::string dir = testing::TempDir() + "tbx-faults-whole-" + std::to_string(getpid());
  std::string source = dir + ".bas", output = dir + ".tap", code = dir + ".bin";
  std::ofstream(source) << "10 CLEAR 32767: LOAD \"\" CODE: RANDOMIZE USR 32768\n";
  std::ofstream(code) << "\xC9";
  std::string option = "--code=" + code + "@32768";
  // Header, one record, checksum byte, blocks, rewritten header: five writes.
  FailEachWriteInTurn({"tambrix", "-q", source.c_str(), output.c_str(), option.c_str()},
                      output, 5, [](const std::string& tap, const std::string& err) {
                        EXPECT_EQ("", err);
                        EXPECT_EQ("", ValidateWholeTape(tap));
                        EXPECT_EQ(24u + 36 + 1 + 21 + 5, tap.size());  // a record of 36 bytes
                      });
  unlink(source.c_str());
  unlink(output.c_str());
  unlink(code.c_str());
}

// Appended, the program and its blocks go out in one write behind a copy
// of the old tape: whether it fails whole or halfway, the tape must stay
// exactly as it was, with no temporary file beside it.
TEST(WriteFaults, AFailedAppendLeavesTheTape) {
  std::string dir = testing::TempDir() + "tbx-faults-append-" + std::to_string(getpid());
  std::string source = dir + ".bas", output = dir + ".tap";
  std::ofstream(source) << "10 REM one\n20 STOP\n";
  std::vector<const char*> argv = {"tambrix", "-q", source.c_str(), output.c_str()};
  testing::internal::CaptureStderr();
  ASSERT_EQ(0, TambrixMain(static_cast<int>(argv.size()), argv.data()));
  testing::internal::GetCapturedStderr();
  const std::string old = ReadFile(output);
  argv = {"tambrix", "-q", "--append", source.c_str(), output.c_str()};
  for (bool half : {false, true}) {
    SCOPED_TRACE(half ? "half" : "whole");
    callsSoFar = 0;
    failAt = 1;
    partial = half;
    tapWrite = FailingWrite;
    testing::internal::CaptureStderr();
    int status = TambrixMain(static_cast<int>(argv.size()), argv.data());
    std::string err = testing::internal::GetCapturedStderr();
    tapWrite = WriteToFile;
    EXPECT_EQ(1, status);
    EXPECT_NE(std::string::npos, err.find("ERROR - Write error")) << err;
    EXPECT_EQ(ToHex(old), ToHex(ReadFile(output)));
    std::string prefix = TemporaryPrefix(output);
    std::string folder = prefix.substr(0, prefix.rfind('/'));
    std::string left = prefix.substr(folder.size() + 1);
    if (DIR* d = opendir(folder.c_str())) {
      while (dirent* e = readdir(d)) EXPECT_NE(0, std::string(e->d_name).rfind(left, 0));
      closedir(d);
    }
  }
  testing::internal::CaptureStderr();
  EXPECT_EQ(0, TambrixMain(static_cast<int>(argv.size()), argv.data()));
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(ToHex(old + old), ToHex(ReadFile(output)));
  unlink(source.c_str());
  unlink(output.c_str());
}

}  // namespace
