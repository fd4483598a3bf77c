#include "media/tap_writer.h"

#include <gtest/gtest.h>
#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "driver/command_line.h"
#include "base/run_state.h"
#include "support/run_binary.h"

namespace {

const std::string kSpaces = "20 20 20 20 20 20 20 20 20 20";
const std::string kStopRecord = "00 0A 02 00 E2 0D";

// Checks a TAP that holds one complete program of programBytes bytes: both
// lengths, both checksums and the overall size.
void ExpectCompleteTap(const std::string& tap, size_t programBytes) {
  ASSERT_EQ(programBytes + 25, tap.size());
  auto byte = [&](size_t i) { return static_cast<uint8_t>(tap[i]); };
  auto word = [&](size_t i) { return static_cast<size_t>(byte(i) | byte(i + 1) << 8); };
  EXPECT_EQ(19u, word(0));
  EXPECT_EQ(0, byte(2));
  EXPECT_EQ(0, byte(3));
  EXPECT_EQ(programBytes, word(14));
  EXPECT_EQ(programBytes, word(18));
  uint8_t sum = 0;
  for (size_t i = 2; i < 20; ++i) sum ^= byte(i);
  EXPECT_EQ(sum, byte(20));
  EXPECT_EQ(programBytes + 2, word(21));
  EXPECT_EQ(0xFF, byte(23));
  sum = 0;
  for (size_t i = 23; i < tap.size() - 1; ++i) sum ^= byte(i);
  EXPECT_EQ(sum, byte(tap.size() - 1));
}

struct TapCase {
  const char* listing;
  std::vector<std::string> args;
  int exitStatus;
  std::string tap;  // hex of the whole file
};

const TapCase kTapCases[] = {
    {"", {}, 0, "13 00 00 00 " + kSpaces + " 00 00 00 80 00 00 80 02 00 FF FF"},
    {"10 STOP\n", {}, 0,
     "13 00 00 00 " + kSpaces + " 06 00 00 80 06 00 80 08 00 FF " + kStopRecord +
         " 18"},
    {"10 STOP\n", {"-a10", "-sMYPROG"}, 0,
     "13 00 00 00 4D 59 50 52 4F 47 20 20 20 20 06 00 0A 00 06 00 14 08 00 FF " +
         kStopRecord + " 18"},
    {"10 STOP\n", {"-a0"}, 0,
     "13 00 00 00 " + kSpaces + " 06 00 00 00 06 00 00 08 00 FF " + kStopRecord +
         " 18"},
    {"10 STOP\n", {"-a9999", "-A5", "-a9999"}, 0,
     "13 00 00 00 " + kSpaces + " 06 00 0F 27 06 00 28 08 00 FF " + kStopRecord +
         " 18"},
    // -a without digits is refused, and no tape is written.
    {"10 STOP\n", {"-a"}, 1, ""},
    {"10 STOP\n", {"-sABCDEFGH", "-sXY"}, 0,
     "13 00 00 00 58 59 43 44 45 46 47 48 20 20 06 00 00 80 06 00 8A 08 00 FF " +
         kStopRecord + " 18"},
    {"10 STOP\n", {"-SABCDEFGHIJ"}, 0,
     "13 00 00 00 41 42 43 44 45 46 47 48 49 4A 06 00 00 80 06 00 8B 08 00 FF " +
         kStopRecord + " 18"},
    {"10 STOP\n", {"-s"}, 0,
     "13 00 00 00 " + kSpaces + " 06 00 00 80 06 00 80 08 00 FF " + kStopRecord +
         " 18"},
    // The line number is big-endian in the record.
    {"9999 STOP\n", {}, 0,
     "13 00 00 00 " + kSpaces + " 06 00 00 80 06 00 80 08 00 FF 27 0F 02 00 E2 0D 3A"},
    // A stopped conversion still leaves a complete TAP of the lines before.
    {"10 STOP\n20 x=1\n", {}, 1,
     "13 00 00 00 " + kSpaces + " 06 00 00 80 06 00 80 08 00 FF " + kStopRecord +
         " 18"},
    {"10 x=1\n", {}, 1, "13 00 00 00 " + kSpaces + " 00 00 00 80 00 00 80 02 00 FF FF"},
};

TEST(TapFile, ByteExamples) {
  for (const TapCase& c : kTapCases) {
    std::vector<std::string> args = c.args;
    args.insert(args.begin(), {"-q", "-n"});
    args.push_back("prog.bas");
    SCOPED_TRACE(testing::Message() << c.listing << " " << testing::PrintToString(c.args));
    RunOutcome r = RunTambrix(c.listing, args);
    EXPECT_EQ(c.exitStatus, r.exitStatus);
    EXPECT_EQ(c.tap, ToHex(r.Tap()));
  }
}

// Lines of REM text whose records are exactly `size` bytes.
std::string RemLine(int number, size_t size) {
  return std::to_string(number) + " REM " + std::string(size - 6, 'x') + "\n";
}

std::string FullProgram(size_t lastRecord) {
  std::string listing;
  for (int i = 1; i <= 41; ++i) listing += RemLine(i * 10, 1000);
  return listing + RemLine(420, lastRecord);
}

TEST(TapFile, ProgramCap) {
  RunOutcome exact = RunTambrix(FullProgram(500), {"-q", "-n", "prog.bas"});
  EXPECT_EQ(0, exact.exitStatus);
  EXPECT_EQ("", exact.err);
  ExpectCompleteTap(exact.Tap(), 41500);
  EXPECT_EQ(42u, TapBodies(exact.Tap()).size());

  RunOutcome over = RunTambrix(FullProgram(501), {"-q", "-n", "prog.bas"});
  EXPECT_EQ(1, over.exitStatus);
  EXPECT_EQ("ERROR - Object file too large at line 420!\n", over.err);
  ExpectCompleteTap(over.Tap(), 41000);

  RunOutcome after = RunTambrix(FullProgram(500) + "430 STOP\n", {"-n", "prog.bas"});
  EXPECT_EQ(1, after.exitStatus);
  EXPECT_EQ("ERROR - Object file too large at line 430!\n", after.err);
  EXPECT_NE(std::string::npos,
            after.out.find("Listing as far as done contains 42 lines.\n"));
  EXPECT_EQ(exact.Tap(), after.Tap());
}

// The writer's hook, with a budget of bytes it lets through; past it the
// write comes up short as on a full disk.
long writeBudget = 0;

size_t BudgetWrite(const void* data, size_t size, FILE* output) {
  size_t allowed = writeBudget < 0 ? size
                   : static_cast<size_t>(writeBudget) < size
                       ? static_cast<size_t>(writeBudget)
                       : size;
  size_t written = std::fwrite(data, 1, allowed, output);
  if (writeBudget >= 0) writeBudget -= static_cast<long>(written);
  if (written < size) errno = ENOSPC;
  return written;
}

struct HookGuard {
  explicit HookGuard(long budget) {
    writeBudget = budget;
    tapWrite = BudgetWrite;
  }
  ~HookGuard() { tapWrite = WriteToFile; }
};

std::string Contents(FILE* file) {
  std::fflush(file);
  std::rewind(file);
  std::string all;
  char buffer[256];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) all.append(buffer, n);
  return all;
}

const uint8_t kStop[] = {0x00, 0x0A, 0x02, 0x00, 0xE2, 0x0D};
const std::string kProvisional =
    "13 00 00 00 " + kSpaces + " 00 00 00 80 00 00 00 00 00 FF";

struct FailureCase {
  const char* what;
  long budget;  // bytes that get through
  bool recordOk;
  FinishResult finish;
  std::string file;  // hex of what the file holds afterwards
};

// The file: 24 header bytes, the 6-byte record of 10 STOP, the checksum.
const FailureCase kFailureCases[] = {
    {"short record", 27, false, FinishResult::EARLY_FAILURE,
     kProvisional + " 00 0A 02"},
    {"checksum byte", 30, true, FinishResult::FAILED, kProvisional + " " + kStopRecord},
    {"header rewrite", 31 + 16, true, FinishResult::FAILED,
     "13 00 00 00 " + kSpaces + " 06 00 00 80 00 00 00 00 00 FF " + kStopRecord +
         " 18"},
};

TEST(TapWriter, ShortWrites) {
  for (const FailureCase& c : kFailureCases) {
    SCOPED_TRACE(c.what);
    RunState run;
    TapWriter writer;
    FILE* file = std::tmpfile();
    ASSERT_NE(nullptr, file);
    {
      HookGuard hook(c.budget);
      BeginTapFile(run, writer, file);
      EXPECT_FALSE(writer.writeFailed);
      EXPECT_EQ(c.recordOk, AppendLineRecord(run, writer, file, kStop, sizeof kStop, 10));
      testing::internal::CaptureStderr();
      EXPECT_EQ(c.finish, FinishTapFile(run, writer, file));
      EXPECT_EQ("ERROR - Write error: No space left on device\n",
                testing::internal::GetCapturedStderr());
    }
    EXPECT_EQ(c.file, ToHex(Contents(file)));
    std::fclose(file);
  }
}

TEST(TapWriter, ShortProvisionalHeader) {
  RunState run;
  TapWriter writer;
  FILE* file = std::tmpfile();
  ASSERT_NE(nullptr, file);
  HookGuard hook(10);
  BeginTapFile(run, writer, file);
  EXPECT_TRUE(writer.writeFailed);
  testing::internal::CaptureStderr();
  EXPECT_EQ(FinishResult::EARLY_FAILURE, FinishTapFile(run, writer, file));
  EXPECT_EQ("ERROR - Write error: No space left on device\n",
            testing::internal::GetCapturedStderr());
  EXPECT_EQ(10u, Contents(file).size());
  std::fclose(file);
}

TEST(TapWriter, RefusedRecordIsNeitherCountedNorWritten) {
  RunState run;
  TapWriter writer;
  FILE* file = std::tmpfile();
  ASSERT_NE(nullptr, file);
  std::vector<uint8_t> big(MAX_PROGRAM_BYTES - 5, 0x20);
  BeginTapFile(run, writer, file);
  EXPECT_TRUE(AppendLineRecord(run, writer, file, big.data(), big.size(), 10));
  testing::internal::CaptureStderr();
  EXPECT_FALSE(AppendLineRecord(run, writer, file, kStop, sizeof kStop, 20));
  EXPECT_EQ("ERROR - Object file too large at line 20!\n",
            testing::internal::GetCapturedStderr());
  EXPECT_TRUE(AppendLineRecord(run, writer, file, kStop, 5, 30));  // exactly full
  EXPECT_EQ(FinishResult::COMPLETE, FinishTapFile(run, writer, file));
  std::string tap = Contents(file);
  ExpectCompleteTap(tap, MAX_PROGRAM_BYTES);
  std::fclose(file);
}

// A pipe cannot be rewound to rewrite the header.
TEST(TapWriter, OutputThatCannotBeRewound) {
  RunState run;
  TapWriter writer;
  int fds[2];
  ASSERT_EQ(0, pipe(fds));
  FILE* output = fdopen(fds[1], "wb");
  ASSERT_NE(nullptr, output);
  BeginTapFile(run, writer, output);
  EXPECT_TRUE(AppendLineRecord(run, writer, output, kStop, sizeof kStop, 10));
  testing::internal::CaptureStderr();
  EXPECT_EQ(FinishResult::FAILED, FinishTapFile(run, writer, output));
  EXPECT_EQ("ERROR - Write error: Illegal seek\n", testing::internal::GetCapturedStderr());
  std::fclose(output);
  close(fds[0]);
}

// The whole run in this process, with the hook failing part-way.
struct TempDir {
  std::string path;
  TempDir() {
    char pattern[] = "/tmp/tbxtap-XXXXXX";
    path = mkdtemp(pattern);
  }
  ~TempDir() { std::system(("rm -rf '" + path + "'").c_str()); }
};

struct MainRun {
  int status;
  std::string out, err, tap;
  std::vector<std::string> entries;  // what the folder holds afterwards
};

// oldTape: what prog.tap holds before the run; null for no file.
MainRun RunMain(const std::string& listing, long budget, const char* oldTape = nullptr) {
  TempDir dir;
  std::string source = dir.path + "/prog.bas", output = dir.path + "/prog.tap";
  FILE* f = std::fopen(source.c_str(), "wb");
  std::fputs(listing.c_str(), f);
  std::fclose(f);
  if (oldTape) {
    f = std::fopen(output.c_str(), "wb");
    std::fputs(oldTape, f);
    std::fclose(f);
  }
  const char* argv[] = {"tambrix", "-n", source.c_str()};
  MainRun run;
  {
    HookGuard hook(budget);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    run.status = TambrixMain(3, argv);
    run.err = testing::internal::GetCapturedStderr();
    run.out = testing::internal::GetCapturedStdout();
  }
  if (FILE* t = std::fopen(output.c_str(), "rb")) {
    run.tap = Contents(t);
    std::fclose(t);
  }
  if (DIR* d = opendir(dir.path.c_str())) {
    while (dirent* e = readdir(d)) {
      if (e->d_name[0] != '.' || (std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, ".."))) {
        run.entries.push_back(e->d_name);
      }
    }
    closedir(d);
    std::sort(run.entries.begin(), run.entries.end());
  }
  return run;
}

TEST(TapWriter, FailedWriteEndsTheRunWithStatusOne) {
  // The second record comes up short: no summary follows, and the tape
  // that was there is left as it was, with no temporary file beside it.
  const std::vector<std::string> sourceOnly = {"prog.bas"}, both = {"prog.bas", "prog.tap"};
  MainRun run = RunMain("10 STOP\n20 STOP\n30 STOP\n", 24 + 6 + 3, "old tape");
  EXPECT_EQ(1, run.status);
  EXPECT_EQ("ERROR - Write error: No space left on device\n", run.err);
  EXPECT_EQ(std::string::npos, run.out.find("Listing"));
  EXPECT_EQ(std::string::npos, run.out.find("Done"));
  EXPECT_EQ("old tape", run.tap);
  EXPECT_EQ(both, run.entries);
  // Without an old tape no file is left at all.
  run = RunMain("10 STOP\n20 STOP\n30 STOP\n", 24 + 6 + 3);
  EXPECT_EQ(1, run.status);
  EXPECT_EQ(sourceOnly, run.entries);

  // A short provisional header: nothing is converted at all.
  run = RunMain("10 STOP\n", 5, "old tape");
  EXPECT_EQ(1, run.status);
  EXPECT_EQ("ERROR - Write error: No space left on device\n", run.err);
  EXPECT_EQ(std::string::npos, run.out.find("Converting"));
  EXPECT_EQ(std::string::npos, run.out.find("Done"));
  EXPECT_EQ("old tape", run.tap);
  EXPECT_EQ(both, run.entries);

  // Without a failure the same run is complete.
  run = RunMain("10 STOP\n", -1);
  EXPECT_EQ(0, run.status);
  EXPECT_EQ("", run.err);
  EXPECT_NE(std::string::npos, run.out.find("Done! Listing contains 1 line.\n"));
  ExpectCompleteTap(run.tap, 6);
}

}  // namespace
