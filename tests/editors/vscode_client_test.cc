// The VS Code extension's own start-up: vscode-languageclient, run by
// Node.js with a stand-in for VS Code's API, starts tambrix-lsp, completes
// the initialize handshake and stops it.
#include <gtest/gtest.h>

#include <string>

#include "editors/editor_tools.h"
#include "support/run_binary.h"

namespace {

TEST(EditorLanguageServer, VsCodeLanguageClientStartsTheServer) {
  std::string node = FindProgram("node");
  std::string extension = TAMBRIX_SOURCE_DIR "/editors/vscode";
  std::string client = ReadFile(extension + "/node_modules/vscode-languageclient/package.json");
  REQUIRE_EDITOR_TOOLS(node.empty() ? "node"
                       : client.empty()
                           ? "editors/vscode/node_modules (npm ci --omit=dev in editors/vscode)"
                           : "");
  TempFolder folder;
  // The server sees what the client sends.
  std::string wrapper = folder.Write("server.sh", "#!/bin/sh\ntee '" + folder.path +
                                                      "/sent' | '" TAMBRIX_LSP_BINARY "'\n");
  std::string out, err;
  int status = RunInFolder(folder.path, "/bin/sh",
                           {"-c", "chmod +x server.sh && TAMBRIX_LSP=" + wrapper + " '" + node +
                                      "' " + extension + "/test/start_client.js " + extension},
                           out, err);
  EXPECT_EQ(status, 0) << out << err;
  // The extension's command, and the server's, which the client registers.
  EXPECT_EQ(out, "initialized; commands registered: tambrix.build, tambrix.buildTape\nstopped\n")
      << err;
  std::string sent = ReadFile(folder.path + "/sent");
  EXPECT_NE(sent.find("\"method\":\"initialize\""), std::string::npos);
  EXPECT_NE(sent.find("\"method\":\"shutdown\""), std::string::npos);
  EXPECT_NE(sent.find("\"method\":\"exit\""), std::string::npos);
}

}  // namespace
