#include "base/fatal_handlers.h"
#include "lsp/lsp_main.h"

int main(int argc, char** argv) {
  InstallFatalHandlers();
  return LspMain(argc, argv);
}
