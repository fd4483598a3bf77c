// A real client: Neovim, headless, drives tambrix-lsp through its own LSP
// client (tests/editors/neovim_lsp.lua) and reports each step.
#include <gtest/gtest.h>

#include <iostream>
#include <string>

#include "editors/editor_tools.h"
#include "support/run_binary.h"

namespace {

TEST(EditorLanguageServer, NeovimOpensEditsAndNavigatesAListing) {
  std::string nvim = FindProgram("nvim");
  REQUIRE_EDITOR_TOOLS(nvim.empty() ? "nvim" : "");
  TempFolder folder;
  std::string listing = folder.Write("prog.bas",
                                     "10 REM main\n"
                                     "20 GOTO 100\n"
                                     "30 GO SUB 100: PRINT  1\n"
                                     "100 REM sub\n"
                                     "110 RETURN\n");
  std::string reportPath = folder.path + "/report.txt";
  std::string out, err;
  int status = RunInFolder(
      folder.path, "/usr/bin/env",
      {"TAMBRIX_LSP=" TAMBRIX_LSP_BINARY, "TAMBRIX_LISTING=" + listing,
       "TAMBRIX_REPORT=" + reportPath, "timeout", "120", nvim, "--headless", "-u", "NONE", "-i",
       "NONE", "--noplugin", "-c", "luafile " TAMBRIX_SOURCE_DIR "/tests/editors/neovim_lsp.lua"},
      out, err);
  std::string report = ReadFile(reportPath);
  // The report is the test's record: CI's log shows it.
  std::cout << report;
  EXPECT_EQ(status, 0) << report << err;
  EXPECT_EQ(report.find("FAIL"), std::string::npos) << report;
  EXPECT_NE(report.find("ok   the server stopped"), std::string::npos) << report << err;
}

}  // namespace
