// The WebAssembly build's entry points: the two executables' runs, called
// from JavaScript with an argument vector over an in-memory file system that
// the caller lays out and clears for every call. Standard output and error
// are flushed at the end of each run, so that every byte of a run reaches
// the caller before the next run starts.
#include <cstdio>

#include "driver/command_line.h"
#include "lister/lister.h"
#include "tokeniser/token_table.h"

extern "C" {

__attribute__((used)) int tambrix_convert(int argc, const char* const* argv) {
  int status = TambrixMain(argc, argv);
  std::fflush(stdout);
  std::fflush(stderr);
  return status;
}

__attribute__((used)) int tambrix_list(int argc, const char* const* argv) {
  int status = ListerMain(argc, argv);
  std::fflush(stdout);
  std::fflush(stderr);
  return status;
}

// The keyword of a code, for a page that shows a program as a Spectrum lists
// it; null for a code that is none.
__attribute__((used)) const char* tambrix_keyword(int code) {
  if (code < FIRST_KEYWORD || code > 0xFF) return nullptr;
  return TokenTable[static_cast<size_t>(code)].name;
}

}  // extern "C"
