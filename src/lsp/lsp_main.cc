#include "lsp/lsp_main.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "base/long_options.h"
#include "lsp/server.h"

namespace {

struct LspCommandLine {
  CheckSettings settings;
  bool help = false, version = false;
};

bool SetHelp(LspCommandLine& cl, const char*) { return cl.help = true; }
bool SetVersion(LspCommandLine& cl, const char*) { return cl.version = true; }
bool SetStdio(LspCommandLine&, const char*) { return true; }
bool SetWhole(LspCommandLine& cl, const char*) { return cl.settings.wholeDocument = true; }

bool SetLabels(LspCommandLine& cl, const char* value) {
  if (!value) {
    cl.settings.labels = CheckSettings::Labels::ON;
    return true;
  }
  int start = 0, step = 0, used = 0;
  if (std::sscanf(value, "%d,%d%n", &start, &step, &used) != 2 || value[used] != '\0' ||
      start < 0 || start > 9999 || step < 1 || step > 9999) {
    return false;
  }
  cl.settings.labels = CheckSettings::Labels::ON;
  cl.settings.labelStart = start;
  cl.settings.labelStep = step;
  return true;
}

bool SetNumbered(LspCommandLine& cl, const char*) {
  cl.settings.labels = CheckSettings::Labels::OFF;
  return true;
}

const LongOption<LspCommandLine> kLongOptions[] = {
    {"help", OptionValue::NONE, nullptr, "show this help and exit", SetHelp},
    {"version", OptionValue::NONE, nullptr, "show the version and exit", SetVersion},
    {"stdio", OptionValue::NONE, nullptr, "talk over standard input and output (always so)",
     SetStdio},
    {"labels", OptionValue::OPTIONAL, "START,STEP",
     "every document in label mode, numbered from START in steps of STEP", SetLabels},
    {"numbered", OptionValue::NONE, nullptr, "no document in label mode", SetNumbered},
    {"whole-document", OptionValue::NONE, nullptr,
     "check every line again on every change (for comparison)", SetWhole},
};

void PrintUsage(FILE* out) {
  std::fputs(
      "tambrix-lsp 2.2: the TAMBRIX language server\n"
      "Usage: tambrix-lsp [-c] [-w] [-n] [--labels[=START,STEP]] [--numbered]\n"
      "       a Language Server Protocol 3.17 server on standard input and output\n"
      "       -c = case independent tokens\n"
      "       -w = no warnings\n"
      "       -n = no syntax checking\n",
      out);
}

}  // namespace

int LspMain(int argc, const char* const* argv) {
  LspCommandLine cl;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (arg[0] == '-' && arg[1] == '-' && arg[2] != '\0') {
      LongOptionResult result = ApplyLongOption(kLongOptions, arg, cl);
      if (result != LongOptionResult::APPLIED) {
        std::fprintf(stderr,
                     result == LongOptionResult::UNKNOWN ? "Unknown option \"%s\"\n"
                                                         : "Invalid option \"%s\"\n",
                     arg);
        PrintUsage(stderr);
        return 1;
      }
      if (cl.help) {
        PrintUsage(stdout);
        PrintLongOptions(kLongOptions, stdout);
        return 0;
      }
      if (cl.version) {
        std::fputs("tambrix-lsp 2.2\n", stdout);
        return 0;
      }
      continue;
    }
    char letter = arg[0] == '-' ? arg[1] : '\0';
    if (letter >= 'A' && letter <= 'Z') letter = static_cast<char>(letter + 32);
    if (letter == 'c' && arg[2] == '\0') {
      cl.settings.caseIndependent = true;
    } else if (letter == 'w' && arg[2] == '\0') {
      cl.settings.noWarnings = true;
    } else if (letter == 'n' && arg[2] == '\0') {
      cl.settings.syntaxCheck = false;
    } else {
      if (letter) {
        std::fprintf(stderr, "Unknown switch '%c'\n", letter);
      } else {
        std::fprintf(stderr, "Unknown argument \"%s\"\n", arg);
      }
      PrintUsage(stderr);
      return 1;
    }
  }
  // A client that goes away is the end of input, not a signal.
  std::signal(SIGPIPE, SIG_IGN);
  return RunServer(0, 1, cl.settings);
}
