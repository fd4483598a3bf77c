// tambrix-lsp's command line: --help, --version and the settings a client
// may also send; then the server on standard input and output.
#pragma once

int LspMain(int argc, const char* const* argv);
