// Shared by the checker tests: listing tables run through the real binary,
// and direct calls with the error stream captured.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "base/run_state.h"
#include "checker/checks.h"
#include "support/run_binary.h"

// "ERROR in line 10, statement N - text\n"
inline std::string LineError(const std::string& text, int statement = 1) {
  return "ERROR in line 10, statement " + std::to_string(statement) + " - " + text + "\n";
}

inline std::string ExpectedError(const std::string& expected, const std::string& got,
                                 int statement = 1) {
  return LineError("Expected " + expected + ", but got \"" + got + "\"", statement);
}

// One program line (without its number) and the error output it must give:
// empty when the line converts.
struct LineCase {
  const char* line;
  std::string error;
};

inline void ExpectLineCases(const std::vector<LineCase>& cases) {
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.line);
    RunOutcome r = RunTambrix(std::string("10 ") + c.line + "\n", {"-q", "prog.bas"});
    EXPECT_EQ(c.error, r.err);
    EXPECT_EQ(c.error.empty() ? 0 : 1, r.exitStatus);
  }
}

// A listing, the whole of stderr it must give ("" when it converts) and,
// where it matters, stdout from its first "Note: " on (nullptr: run with -q
// and not looked at).
struct ListingCase {
  const char* listing;  // source lines; the last line end is added
  const char* error;
  const char* notes;
};

inline void ExpectListingCases(std::span<const ListingCase> cases) {
  for (const ListingCase& c : cases) {
    SCOPED_TRACE(c.listing);
    std::vector<std::string> args = {"prog.bas"};
    if (c.notes == nullptr) args.insert(args.begin(), "-q");
    RunOutcome r = RunTambrix(std::string(c.listing) + "\n", args);
    EXPECT_EQ(c.error, r.err);
    EXPECT_EQ(*c.error == '\0' ? 0 : 1, r.exitStatus);
    if (c.notes != nullptr) {
      size_t at = r.out.find("Note: ");
      EXPECT_EQ(c.notes, at == std::string::npos ? "" : r.out.substr(at));
    }
  }
}

// A whole listing that must convert without a word on the error stream.
inline void ExpectListingConverts(const std::string& listing) {
  RunOutcome r = RunTambrix(listing, {"-q", "prog.bas"});
  EXPECT_EQ("", r.err);
  EXPECT_EQ(0, r.exitStatus);
}

// Collects what the checks print while it lives, for direct calls.
struct CapturedErrors {
  RunState run;
  FILE* file;
  CapturedErrors() {
    file = std::tmpfile();
    run.errorStream = file;
  }
  ~CapturedErrors() {
    std::fclose(file);
  }
  std::string Text() {
    std::fflush(file);
    std::rewind(file);
    std::string text;
    for (int c; (c = std::fgetc(file)) != EOF;) text += static_cast<char>(c);
    return text;
  }
};
