// Each medium's writes fail in turn (whole and halfway) over an old file:
// every failing run reports the write error with status 1 and leaves the
// old file exactly as it was, no temporary beside it; the run that fails
// nothing leaves the new image.
#include <gtest/gtest.h>
#include <dirent.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "driver/command_line.h"
#include "media/tap_writer.h"
#include "support/run_binary.h"

namespace {

int callsSoFar = 0, failAt = 0;
bool partial = false;

size_t FailingWrite(const void* data, size_t size, FILE* output) {
  if (++callsSoFar == failAt) return WriteToFile(data, partial ? size / 2 : 0, output);
  return WriteToFile(data, size, output);
}

size_t CountingWrite(const void* data, size_t size, FILE* output) {
  ++callsSoFar;
  return WriteToFile(data, size, output);
}

int EntriesIn(const std::string& dir) {
  int count = 0;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) count += e->d_name[0] != '.' || std::string(e->d_name).size() > 2;
    closedir(d);
  }
  return count;
}

TEST(MediaWriteFaults, AFailedWriteLeavesTheOldFile) {
  std::string dir = testing::TempDir() + "tbx-media-faults-" + std::to_string(getpid());
  ASSERT_EQ(0, system(("rm -rf '" + dir + "' && mkdir '" + dir + "'").c_str()));
  std::string source = dir + "/prog.bas", code = dir + "/c.bin";
  std::ofstream(source) << "10 REM one\n20 LOAD \"\" CODE\n";
  std::ofstream(code) << std::string(3000, '\x55');
  std::string option = "--code=" + code + "@32768";
  for (const char* format : {"tzx", "wav", "plus3dos", "raw", "dsk", "trd", "scl", "mdr"}) {
    SCOPED_TRACE(format);
    std::string extension = std::string(format) == "plus3dos" ? "p3d" : format;
    std::string output = dir + "/out." + extension;
    std::ofstream(output) << "the old file";
    std::string formatOption = std::string("--format=") + format;
    std::vector<const char*> argv = {"tambrix", "-q", formatOption.c_str(), source.c_str(),
                                     output.c_str()};
    bool programOnly = std::string(format) == "raw" || std::string(format) == "plus3dos";
    if (!programOnly) argv.push_back(option.c_str());
    callsSoFar = 0;
    tapWrite = CountingWrite;
    std::string scratch = dir + "/count." + extension;
    std::vector<const char*> counting = argv;
    counting[4] = scratch.c_str();
    int status = TambrixMain(static_cast<int>(counting.size()), counting.data());
    tapWrite = WriteToFile;
    ASSERT_EQ(0, status);
    int writes = callsSoFar;
    std::string whole = ReadFile(scratch);
    unlink(scratch.c_str());
    ASSERT_GT(writes, 0);
    for (bool half : {false, true}) {
      for (int n = 1; n <= writes; ++n) {
        SCOPED_TRACE(testing::Message() << "write " << n << " of " << writes << (half ? " half" : ""));
        callsSoFar = 0;
        failAt = n;
        partial = half;
        tapWrite = FailingWrite;
        testing::internal::CaptureStderr();
        status = TambrixMain(static_cast<int>(argv.size()), argv.data());
        std::string err = testing::internal::GetCapturedStderr();
        tapWrite = WriteToFile;
        EXPECT_EQ(1, status);
        EXPECT_NE(std::string::npos, err.find("ERROR - Write error")) << err;
        EXPECT_EQ("the old file", ReadFile(output));
        EXPECT_EQ(3, EntriesIn(dir));  // prog.bas, c.bin, the output and no temporary
      }
    }
    status = TambrixMain(static_cast<int>(argv.size()), argv.data());
    EXPECT_EQ(0, status);
    EXPECT_EQ(whole, ReadFile(output));
    unlink(output.c_str());
  }
  system(("rm -rf '" + dir + "'").c_str());
}

}  // namespace

namespace {

// The same over an image or recording appended to: the old one stays.
TEST(MediaWriteFaults, AFailedAppendLeavesTheOldImage) {
  std::string dir = testing::TempDir() + "tbx-media-append-" + std::to_string(getpid());
  ASSERT_EQ(0, system(("rm -rf '" + dir + "' && mkdir '" + dir + "'").c_str()));
  std::string source = dir + "/prog.bas";
  std::ofstream(source) << "10 REM two\n";
  for (const char* format : {"tzx", "wav", "dsk", "trd", "scl", "mdr"}) {
    SCOPED_TRACE(format);
    std::string output = dir + "/out." + format;
    std::string formatOption = std::string("--format=") + format;
    std::vector<const char*> make = {"tambrix", "-q", "-sone", formatOption.c_str(),
                                     source.c_str(), output.c_str()};
    ASSERT_EQ(0, TambrixMain(static_cast<int>(make.size()), make.data()));
    std::string old = ReadFile(output);
    std::vector<const char*> argv = {"tambrix", "-q", "-stwo", "--append",
                                     formatOption.c_str(), source.c_str(), output.c_str()};
    callsSoFar = 0;
    tapWrite = CountingWrite;
    std::string copy = dir + "/copy." + format;
    std::ofstream(copy, std::ios::binary) << old;
    std::vector<const char*> counting = argv;
    counting[6] = copy.c_str();
    ASSERT_EQ(0, TambrixMain(static_cast<int>(counting.size()), counting.data()));
    tapWrite = WriteToFile;
    int writes = callsSoFar;
    std::string whole = ReadFile(copy);
    unlink(copy.c_str());
    for (int n = 1; n <= writes; ++n) {
      SCOPED_TRACE(testing::Message() << "write " << n << " of " << writes);
      callsSoFar = 0;
      failAt = n;
      partial = n % 2 == 0;
      tapWrite = FailingWrite;
      testing::internal::CaptureStderr();
      int status = TambrixMain(static_cast<int>(argv.size()), argv.data());
      std::string err = testing::internal::GetCapturedStderr();
      tapWrite = WriteToFile;
      EXPECT_EQ(1, status);
      EXPECT_NE(std::string::npos, err.find("ERROR - Write error")) << err;
      EXPECT_TRUE(old == ReadFile(output));
      EXPECT_EQ(2, EntriesIn(dir));  // prog.bas and the output
    }
    EXPECT_EQ(0, TambrixMain(static_cast<int>(argv.size()), argv.data()));
    EXPECT_TRUE(whole == ReadFile(output));
    unlink(output.c_str());
  }
  system(("rm -rf '" + dir + "'").c_str());
}

}  // namespace
