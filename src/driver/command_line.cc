#include "driver/command_line.h"

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include "driver/line_loop.h"
#include "driver/report.h"
#include "driver/run_state.h"
#include "tape/tap_writer.h"

namespace {

// Reads a decimal integer the way atoi does, saturating at the int range.
long long ReadAutostart(const char* text) {
  while (*text == ' ' || (*text >= '\t' && *text <= '\r')) ++text;
  bool negative = false;
  if (*text == '+' || *text == '-') negative = *text++ == '-';
  long long value = 0;
  for (; *text >= '0' && *text <= '9'; ++text) {
    value = value * 10 + (*text - '0');
    if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
  }
  value = negative ? -value : value;
  if (value > INT_MAX) value = INT_MAX;
  return value;
}

const char* Plural(int count) { return count == 1 ? "line" : "lines"; }

}  // namespace

CommandLine ParseCommandLine(int argc, const char* const* argv) {
  CommandLine cl;
  bool haveSource = false, haveOutput = false;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (arg[0] != '-') {
      if (!haveSource) {
        cl.sourceName = arg;
        haveSource = true;
      } else if (!haveOutput) {
        cl.outputName = arg;
        haveOutput = true;
      } else {
        cl.usage = true;
        return cl;
      }
      continue;
    }
    char letter = arg[1];
    const char* value = arg[1] ? arg + 2 : arg + 1;
    switch (letter >= 'A' && letter <= 'Z' ? letter + 32 : letter) {
      case 'a': {
        long long line = ReadAutostart(value);
        if (line < 0 || line > 9999) {
          ReportError("Invalid auto-start line number %d\n",
                      static_cast<int>(line));
          cl.badValueExit = 1;
          return cl;
        }
        runSettings.autostartLine = static_cast<uint16_t>(line);
        break;
      }
      case 's': {
        size_t length = std::strlen(value);
        if (length > 10) {
          ReportError("Spectrum blockname too long \"%s\"\n", value);
          cl.badValueExit = 1;
          return cl;
        }
        std::memcpy(runSettings.blockName, value, length);
        break;
      }
      case 'c': runSettings.caseIndependent = true; break;
      case 'e': errorStream = stdout; break;
      case 'n': runSettings.syntaxCheck = false; break;
      case 'q': runSettings.quiet = true; break;
      case 'w': runSettings.noWarnings = true; break;
      default:
        // For a lone '-' this prints the terminating zero byte.
        ReportError("Unknown switch '%c'\n", letter);
        break;
    }
  }
  if (!haveSource) cl.usage = true;
  return cl;
}

std::string DeriveOutputName(const std::string& name) {
  // The first character is never taken for the start of an extension.
  size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return name + ".tap";
  std::string extension = name.substr(dot);
  if (extension == ".tap" || extension == ".TAP") return name;
  return name.substr(0, dot) + ".tap";
}

void PrintUsage() {
  std::fputs(
      "Usage: TAMBRIX [-q] [-w] [-e] [-c] [-aX] [-sX] FileIn [FileOut]\n"
      "       -q = quiet: no banner, no progress indication\n"
      "       -w = suppress generation of warnings\n"
      "       -e = write errors to stdout in stead of stderr channel\n"
      "       -c = case independant tokens (be careful here!)\n"
      "       -n = disable syntax checking\n"
      "       -a = set auto-start line in BASIC header\n"
      "       -s = set \"filename\" in BASIC header\n",
      stdout);
}

void PrintSummary() {
  const ConversionState& state = conversionState;
  if (state.conversionOk) {
    std::printf("Done! Listing contains %d %s.\n", state.sourceLineCount,
                Plural(state.sourceLineCount));
  } else {
    // A read error stops after the lines read; a bad line was counted.
    int done = state.readFailed ? state.sourceLineCount : state.sourceLineCount - 1;
    std::printf("Listing as far as done contains %d %s.\n", done, Plural(done));
  }
  int mode = programRequirements.machineMode;
  if (mode == 0 || mode == 1) {
    std::printf("Note: this program can only be used in %dK mode\n",
                mode == 0 ? 128 : 48);
  }
  switch (programRequirements.deviceRequirement) {
    case 0: std::fputs("Note: this program requires Interface 1 or Opus Discovery\n", stdout); break;
    case 1: std::fputs("Note: this program requires Interface 1\n", stdout); break;
    case 2: std::fputs("Note: this program requires an Opus Discovery\n", stdout); break;
    default: break;
  }
}

int TambrixMain(int argc, const char* const* argv) {
  ResetRunState();
  CommandLine cl = ParseCommandLine(argc, argv);
  if (cl.badValueExit) return cl.badValueExit;
  if (cl.usage || !runSettings.quiet) {
    std::fputs("\nTAMBRIX v2.2 by Varnole of Halvorne\n\n", stdout);
  }
  if (cl.usage) {
    PrintUsage();
    return 1;
  }
  std::string outputName =
      DeriveOutputName(cl.outputName.empty() ? cl.sourceName : cl.outputName);
  if (!runSettings.quiet) {
    std::printf("Creating output file %s\n", outputName.c_str());
  }
  std::fflush(stdout);

  FILE* source = std::fopen(cl.sourceName.c_str(), "r");
  struct stat sourceStat = {};
  if (source && fstat(fileno(source), &sourceStat) != 0) {
    std::fclose(source);
    source = nullptr;
  }
  if (source && S_ISDIR(sourceStat.st_mode)) {
    std::fclose(source);
    source = nullptr;
    errno = EISDIR;
  }
  if (!source) {
    ReportSystemError("ERROR - Cannot open source file");
    return 1;
  }
  // Creating the output would empty the source if the two are one file.
  struct stat outputStat;
  if (stat(outputName.c_str(), &outputStat) == 0 &&
      outputStat.st_dev == sourceStat.st_dev &&
      outputStat.st_ino == sourceStat.st_ino) {
    ReportError("ERROR - Output file %s is the source file\n",
                outputName.c_str());
    std::fclose(source);
    return 1;
  }
  FILE* output = std::fopen(outputName.c_str(), "wb");
  if (!output) {
    ReportSystemError("ERROR - Cannot create output file");
    std::fclose(source);
    return 1;
  }

  // A whole program fits the buffer, so it goes out in one or two writes.
  std::setvbuf(output, nullptr, _IOFBF, 1 << 16);
  BeginTapFile(output);
  if (!tapWriter.writeFailed) ConvertListing(source, output);
  if (!runSettings.quiet) {
    std::fputs("\r                                     \r", stdout);
    std::fflush(stdout);
  }
  FinishResult finish = FinishTapFile(output);
  if (finish != FinishResult::COMPLETE) {
    std::fclose(source);
    std::fclose(output);
    return 1;
  }
  if (!runSettings.quiet) PrintSummary();
  std::fclose(source);
  if (std::fclose(output) != 0) {
    ReportSystemError("ERROR - Write error");
    return 1;
  }
  return conversionState.conversionOk ? 0 : 1;
}
