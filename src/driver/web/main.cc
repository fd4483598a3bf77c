// The WebAssembly build's entry points: the two executables' runs, called
// from JavaScript with an argument vector over an in-memory file system that
// the caller lays out and clears for every call. Standard output and error
// are flushed at the end of each run, so that every byte of a run reaches
// the caller before the next run starts.
#include <sys/types.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>

#include "driver/command_line.h"
#include "lister/lister.h"
#include "tokeniser/token_table.h"

extern "C" {

// Emscripten's C library has getentropy (the browser's random source) but
// not getrandom, which the temporary names of output files ask for.
ssize_t getrandom(void* buffer, size_t length, unsigned int) {
  if (length > 256) length = 256;
  if (getentropy(buffer, length) != 0) return -1;
  return static_cast<ssize_t>(length);
}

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
