// Running out of memory, and an exception nothing catches, end every
// executable (tambrix, tambrix-list, tambrix-lsp) with one message and exit status 1: never an abort with a
// core dump.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <new>
#include <stdexcept>
#include <string>

#include "base/fatal_handlers.h"
#include "lister/lister_support.h"
#include "support/run_binary.h"

#if defined(__SANITIZE_ADDRESS__)
#define TAMBRIX_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TAMBRIX_TEST_ASAN 1
#endif
#endif

namespace {

#ifdef TAMBRIX_TEST_ASAN
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif

[[noreturn]] void Throw() { throw std::out_of_range("nobody catches this"); }

// An exception leaving a noexcept function goes to std::terminate at once,
// where nothing of the test framework can catch it first.
void ThrowThroughNoexcept() noexcept { Throw(); }

TEST(FatalHandlersDeathTest, UncaughtException) {
  EXPECT_EXIT(
      {
        InstallFatalHandlers();
        ThrowThroughNoexcept();
      },
      testing::ExitedWithCode(1), "^ERROR - Internal error: an exception nothing handles\n$");
}

TEST(FatalHandlersDeathTest, OutOfMemory) {
  // The sanitizer's allocator reports a request this size itself.
  if (kAddressSanitizer) GTEST_SKIP() << "AddressSanitizer";
  EXPECT_EXIT(
      {
        InstallFatalHandlers();
        volatile size_t huge = SIZE_MAX / 4;
        void* p = ::operator new(huge);
        ::operator delete(p);
      },
      testing::ExitedWithCode(1), "^ERROR - Out of memory\n$");
}

// Runs binary with args in a fresh folder holding `name` (its bytes given),
// its address space bounded to `kilobytes`: far below what the run needs,
// far above what the program starts with, statically linked or not.
struct Limited {
  int status = -1;
  std::string out, err;
};

Limited RunLimited(unsigned kilobytes, const char* binary, const std::string& args,
                   const std::string& name, const std::string& bytes) {
  char tmpl[] = "/tmp/tbxmemory-XXXXXX";
  std::string dir = mkdtemp(tmpl);
  std::ofstream(dir + "/" + name, std::ios::binary) << bytes;
  Limited r;
  // Without the bound the run goes through.
  int unbounded = RunInFolder(dir, "/bin/sh", {"-c", "exec '" + std::string(binary) + "' " + args},
                              r.out, r.err);
  EXPECT_NE(1, unbounded) << r.err;
  r.status = RunInFolder(dir, "/bin/sh",
                         {"-c", "ulimit -v " + std::to_string(kilobytes) + " && exec '" +
                                    binary + "' " + args},
                         r.out, r.err);
  std::filesystem::remove_all(dir);
  return r;
}

TEST(FatalHandlers, ConverterOutOfMemory) {
  if (kAddressSanitizer) GTEST_SKIP() << "AddressSanitizer reserves more than the bound";
  // 132,000 label definitions of 4 to 5 bytes: within the bound of the text
  // held, but each is a name in a table too, some 18 MB in all.
  const std::string kFirst = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_";
  const std::string kNext = kFirst + "0123456789";
  std::string listing;
  int count = 0;
  for (char a : kFirst) {
    for (char b : kNext) {
      for (char c : kNext) {
        if (count++ < 132000) listing += std::string("@") + a + b + c + ":\n";
      }
    }
  }
  listing += "STOP\n";
  Limited r = RunLimited(16000, TAMBRIX_BINARY, "-q --labels prog.bas", "prog.bas", listing);
  EXPECT_EQ(1, r.status);
  EXPECT_EQ("", r.out);
  EXPECT_EQ(OUT_OF_MEMORY_MESSAGE, r.err);
}

TEST(FatalHandlers, ListerOutOfMemory) {
  if (kAddressSanitizer) GTEST_SKIP() << "AddressSanitizer reserves more than the bound";
  // 100 programs of one line of 65,000 NOTs: a 6.5 MB tape whose listing
  // takes some 75 MB.
  std::string body = "\xF5" + std::string(65000, '\xC3') + FromHex("31 0E 00 00 01 00 00 0D");
  std::string program = ProgramTap(Record(10, body));
  std::string tape;
  for (int i = 0; i < 100; ++i) tape += program;
  Limited r = RunLimited(32000, TAMBRIX_LIST_BINARY, "-q -w prog.tap out.bas", "prog.tap", tape);
  EXPECT_EQ(1, r.status);
  EXPECT_EQ("", r.out);
  EXPECT_EQ(OUT_OF_MEMORY_MESSAGE, r.err);
}

std::string Frame(const std::string& body) {
  return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

TEST(FatalHandlers, LanguageServerOutOfMemory) {
  if (kAddressSanitizer) GTEST_SKIP() << "AddressSanitizer reserves more than the bound";
  // A document of 12 MB, opened and closed in a session that ends as it
  // should: its message, parsed, and its lines take some 130 MB.
  std::string text;
  for (int copy = 0; copy < 40; ++copy) {
    for (int i = 0; i < 9000; ++i) {
      text += std::to_string(10 + i) + " REM " + std::string(24, 'x') + "\\n";
    }
  }
  std::string session =
      Frame(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"capabilities":{}}})") +
      Frame(R"({"jsonrpc":"2.0","method":"initialized","params":{}})") +
      Frame(R"({"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":)"
            R"({"uri":"file:///a.bas","languageId":"tambrix","version":1,"text":")" +
            text + "\"}}}") +
      Frame(R"({"jsonrpc":"2.0","id":2,"method":"shutdown"})") +
      Frame(R"({"jsonrpc":"2.0","method":"exit"})");
  Limited r = RunLimited(24000, TAMBRIX_LSP_BINARY, "< session.txt", "session.txt", session);
  EXPECT_EQ(1, r.status);
  EXPECT_EQ(OUT_OF_MEMORY_MESSAGE, r.err);
}

}  // namespace
