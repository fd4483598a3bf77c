#include "base/fatal_handlers.h"
#include "driver/command_line.h"

int main(int argc, char** argv) {
  InstallFatalHandlers();
  return TambrixMain(argc, argv);
}
