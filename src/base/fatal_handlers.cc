#include "base/fatal_handlers.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>

#include "base/output_file.h"

namespace {

// Nothing here may need memory: the message goes to the descriptor
// directly. What stdout holds already is flushed first, so that the
// messages before keep their order.
[[noreturn]] void Stop(const char* message) {
  // No destructor runs after this: the outputs' temporaries go now.
  RemoveOutputTemporaries();
  std::fflush(stdout);
  std::fflush(stderr);
  size_t length = std::strlen(message);
  while (length > 0) {
    ssize_t written = write(STDERR_FILENO, message, length);
    if (written <= 0) break;
    message += written;
    length -= static_cast<size_t>(written);
  }
  std::_Exit(1);
}

void OutOfMemory() { Stop(OUT_OF_MEMORY_MESSAGE); }

void Uncaught() { Stop(UNCAUGHT_EXCEPTION_MESSAGE); }

}  // namespace

void InstallFatalHandlers() {
  std::set_new_handler(OutOfMemory);
  std::set_terminate(Uncaught);
}
