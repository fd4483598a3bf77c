#include "base/fatal_handlers.h"
#include "lister/lister.h"

int main(int argc, char** argv) {
  InstallFatalHandlers();
  return ListerMain(argc, argv);
}
