#include "lsp/lsp_main.h"

int main(int argc, char** argv) { return LspMain(argc, argv); }
