#include "driver/command_line.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/long_options.h"
#include "base/output_file.h"
#include "base/report.h"
#include "driver/line_loop.h"
#include "base/option_reasons.h"
#include "driver/switch_line.h"
#include "driver/medium_output.h"
#include "loader/loader_check.h"
#include "media/blocks.h"
#include "media/tap_writer.h"
#include "tokeniser/labels.h"

namespace {

// Reads a decimal integer the way atoi does, saturating at the int range.
long long ReadAutostart(const char* text) {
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

// An optional sign and one or more digits, nothing else.
bool IsAutostartText(const char* text) {
  if (*text == '+' || *text == '-') ++text;
  if (*text < '0' || *text > '9') return false;
  while (*text >= '0' && *text <= '9') ++text;
  return *text == '\0';
}

const char* Plural(int count) { return count == 1 ? "line" : "lines"; }

// "@name", as -a and --autostart take it in label mode.
bool IsAutostartLabel(const char* text) {
  return text[0] == '@' && LabelNameLength(text + 1) > 0 &&
         text[1 + LabelNameLength(text + 1)] == '\0';
}

// zmakebas's label names hold any printable character but ':' and blank.
bool IsZmakebasLabel(const char* text) {
  if (text[0] != '@' || text[1] == '\0') return false;
  for (const char* p = text + 1; *p; ++p) {
    if (*p <= ' ' || *p > '~' || *p == ':') return false;
  }
  return true;
}

void SetAutostartLabel(RunSettings& settings, const char* text) {
  settings.autostartLabel = text + 1;
  settings.autostartLine = NO_AUTOSTART;
}

// Digits only, at most four, so no sign and no overflow.
bool ReadSmallNumber(const char*& text, int& value) {
  value = 0;
  int digits = 0;
  for (; *text >= '0' && *text <= '9'; ++text) {
    if (++digits > 4) return false;
    value = value * 10 + (*text - '0');
  }
  return digits > 0;
}

bool AskHelp(CommandLine& cl, const char*) { return cl.help = true; }
bool AskVersion(CommandLine& cl, const char*) { return cl.version = true; }
bool AskAppend(CommandLine& cl, const char*) { return cl.append = true; }
bool AskLoaderCheck(CommandLine& cl, const char*) { return cl.checkLoader = true; }

bool AddBlock(CommandLine& cl, bool parsed, const BlockRequest& request) {
  if (parsed) cl.blocks.push_back(request);
  return parsed;
}
bool AddCode(CommandLine& cl, const char* value) {
  BlockRequest r;
  return AddBlock(cl, ParseCodeValue(value, r), r);
}
bool AddScreen(CommandLine& cl, const char* value) {
  BlockRequest r;
  return AddBlock(cl, ParseScreenValue(value, r), r);
}
bool AddHeaderless(CommandLine& cl, const char* value) {
  BlockRequest r;
  return AddBlock(cl, ParseFileValue(value, BlockKind::HEADERLESS, r), r);
}
bool AddStoredBlock(CommandLine& cl, const char* value) {
  BlockRequest r;
  return AddBlock(cl, ParseFileValue(value, BlockKind::STORED, r), r);
}

// --labels[=START[,STEP]]
bool SetLabels(CommandLine& cl, const char* value) {
  RunSettings& settings = cl.run->settings;
  settings.labels = true;
  if (!value) return true;
  if (!ReadSmallNumber(value, settings.labelStart)) return false;
  if (*value == '\0') return true;
  settings.labelStepGiven = true;
  return *value++ == ',' && ReadSmallNumber(value, settings.labelStep) &&
         settings.labelStep > 0 && *value == '\0';
}

// --dialect=zmakebas|tambrix
bool SetDialect(CommandLine& cl, const char* value) {
  bool zmakebas = std::strcmp(value, "zmakebas") == 0;
  cl.run->settings.zmakebas = zmakebas;
  cl.run->settings.dialectGiven = true;
  return zmakebas || std::strcmp(value, "tambrix") == 0;
}

// --autostart=LINE, or =@name in label mode
bool SetAutostart(CommandLine& cl, const char* value) {
  RunSettings& settings = cl.run->settings;
  if (value[0] == '@') {
    if (!cl.labelMode ||
        !(cl.zmakebasLabels ? IsZmakebasLabel(value) : IsAutostartLabel(value))) {
      return false;
    }
    SetAutostartLabel(settings, value);
    return true;
  }
  int line;
  if (!ReadSmallNumber(value, line) || *value != '\0') return false;
  settings.autostartLine = static_cast<uint16_t>(line);
  settings.autostartLabel.clear();
  return true;
}

bool SetFatalWarnings(CommandLine& cl, const char*) {
  return cl.run->settings.fatalWarnings = true;
}

bool SetDiagnostics(CommandLine& cl, const char* value) {
  return ParseDiagnosticsValue(value, cl.run->settings.gnuDiagnostics);
}

bool SetFormat(CommandLine& cl, const char* value) {
  const MediumFormatInfo* info = FindMediumFormat(value);
  if (info) cl.format = info->format;
  return info != nullptr;
}

// Text for a medium's own fields: printable ASCII, so that every medium
// can hold it as it stands.
bool SetText(std::string& field, const char* value) {
  field = value;
  for (char c : field) {
    if (c < ' ' || c > '~') return false;
  }
  return !field.empty() && field.size() <= 255;
}
bool SetTitle(CommandLine& cl, const char* value) { return SetText(cl.medium.title, value); }
bool SetAuthor(CommandLine& cl, const char* value) { return SetText(cl.medium.author, value); }
bool SetYear(CommandLine& cl, const char* value) { return SetText(cl.medium.year, value); }

// Digits only, and in range.
bool ReadBounded(const char* value, unsigned lowest, unsigned highest, unsigned& out) {
  unsigned long number = 0;
  if (*value == '\0') return false;
  for (; *value; ++value) {
    if (*value < '0' || *value > '9') return false;
    number = number * 10 + static_cast<unsigned>(*value - '0');
    if (number > highest) return false;
  }
  if (number < lowest) return false;
  out = static_cast<unsigned>(number);
  return true;
}
bool SetWavRate(CommandLine& cl, const char* value) {
  return ReadBounded(value, WAV_RATE_LOWEST, WAV_RATE_HIGHEST, cl.medium.wavRate);
}
bool SetWavBits(CommandLine& cl, const char* value) {
  if (std::strcmp(value, "8") != 0 && std::strcmp(value, "16") != 0) return false;
  cl.medium.wavBits = value[0] == '8' ? 8 : 16;
  return true;
}
bool AskBoot(CommandLine& cl, const char*) { return cl.medium.boot = true; }

constexpr LongOption<CommandLine> kLongOptions[] = {
    {"help", OptionValue::NONE, nullptr, "this text", AskHelp},
    {"version", OptionValue::NONE, nullptr, "the version", AskVersion},
    {"diagnostics", OptionValue::REQUIRED, "gnu|plain",
     "gnu: messages as FILE:LINE:COLUMN: error: TEXT, all on stderr", SetDiagnostics},
    {"code", OptionValue::REQUIRED, "FILE@ADDRESS[:NAME]",
     "a CODE file of FILE behind the program, loading at ADDRESS", AddCode},
    {"screen", OptionValue::REQUIRED, "FILE[:NAME]",
     "a loading screen (6912 bytes) behind the program", AddScreen},
    {"headerless", OptionValue::REQUIRED, "FILE", "FILE as a data block without a header",
     AddHeaderless},
    {"block", OptionValue::REQUIRED, "FILE",
     "FILE as one block as it stands: flag byte and contents", AddStoredBlock},
    {"append", OptionValue::NONE, nullptr,
     "add to an existing tape or image (TAP, or that of --format)", AskAppend},
    {"check-loader", OptionValue::NONE, nullptr,
     "check the program's LOADs against the blocks behind it", AskLoaderCheck},
    {"labels", OptionValue::OPTIONAL, "START,STEP",
     "no line numbers needed: labels; lines numbered from START by STEP", SetLabels},
    {"autostart", OptionValue::REQUIRED, "LINE",
     "auto-start line as -a does; @label with --labels", SetAutostart},
    {"format", OptionValue::REQUIRED, "tap|tzx|wav|plus3dos|raw|dsk|trd|scl|mdr",
     "the medium to write (tap); its extension replaces the output's", SetFormat},
    {"title", OptionValue::REQUIRED, "TEXT",
     "tzx: the archive's title; mdr: the cartridge's name; trd: the disk's label", SetTitle},
    {"author", OptionValue::REQUIRED, "TEXT", "tzx: the archive's author", SetAuthor},
    {"year", OptionValue::REQUIRED, "TEXT", "tzx: the archive's year", SetYear},
    {"wav-rate", OptionValue::REQUIRED, "HZ", "wav: samples a second, 11025 to 96000 (44100)",
     SetWavRate},
    {"wav-bits", OptionValue::REQUIRED, "8|16", "wav: bits a sample (8)", SetWavBits},
    {"boot", OptionValue::NONE, nullptr,
     "dsk, trd, scl, mdr: the program is the file the machine starts (DISK, boot, run)",
     AskBoot},
    {"fatal-warnings", OptionValue::NONE, nullptr,
     "any warning makes the exit status 1 (the output is written all the same)",
     SetFatalWarnings},
    {"dialect", OptionValue::REQUIRED, "zmakebas|tambrix",
     "zmakebas: the listing as zmakebas reads it (escapes, any case, its labels)",
     SetDialect},
};

// Label mode changes what -a takes wherever --labels stands among the
// switches.
bool AsksForLabels(int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (std::strcmp(arg, "--") == 0) return false;
    if (std::strcmp(arg, "--labels") == 0 || std::strncmp(arg, "--labels=", 9) == 0) {
      return true;
    }
  }
  return false;
}

// With --dialect=zmakebas (the last --dialect wins) -a@x+y and
// --autostart=@x+y name a label of zmakebas's.
bool AsksForZmakebas(int argc, const char* const* argv) {
  bool zmakebas = false;
  for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
    if (std::strncmp(argv[i], "--dialect=", 10) == 0) {
      zmakebas = std::strcmp(argv[i] + 10, "zmakebas") == 0;
    }
  }
  return zmakebas;
}

// A hint about the command line: a note in the gnu form, a "Hint:" line
// in the plain form on a terminal (never into a file or a pipe).
void ReportCommandHint(RunState& run, const char* text) {
  if (run.settings.gnuDiagnostics) {
    ReportError(run, "Note: %s\n", text);
  } else if (isatty(fileno(run.errorStream))) {
    std::fprintf(run.errorStream, "Hint: %s\n", text);
  }
}

// Why "@name" was refused as the auto-start line: no label mode, or a name
// that label mode's names (or zmakebas's) never are.
const char* AutostartLabelReason(const CommandLine& cl) {
  if (!cl.labelMode) return "a label as auto-start line needs --labels";
  return cl.zmakebasLabels ? "a label name of zmakebas's is printable characters but ':' and blank"
                           : "a label name is a letter or '_', then letters, digits and '_'";
}

// The line behind "Invalid option" that says why: a note in the gnu form.
void ReportInvalidReason(RunState& run, const CommandLine& cl, const char* arg) {
  std::string reason = std::strncmp(arg, "--autostart=@", 13) == 0
                           ? AutostartLabelReason(cl)
                           : InvalidLongOptionReason(kLongOptions, arg);
  if (reason.empty()) return;
  ReportError(run, run.settings.gnuDiagnostics ? "Note: %s\n" : "%s\n", reason.c_str());
}

// Takes one long option; false when the reading must stop.
bool ReadLongOption(RunState& run, const char* arg, CommandLine& cl) {
  switch (ApplyLongOption(kLongOptions, arg, cl)) {
    case LongOptionResult::APPLIED:
      return !cl.help && !cl.version;
    case LongOptionResult::UNKNOWN:
      ReportError(run, "Unknown option \"%s\"\n", arg);
      break;
    case LongOptionResult::INVALID:
      ReportError(run, "Invalid option \"%s\"\n", arg);
      ReportInvalidReason(run, cl, arg);
      break;
  }
  cl.usage = true;
  return false;
}

bool IsFolder(const std::string& name) {
  struct stat st;
  return stat(name.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsOtherThanRegularFile(const std::string& name) {
  struct stat st;
  return stat(name.c_str(), &st) == 0 && !S_ISREG(st.st_mode) &&
         !S_ISDIR(st.st_mode);
}

}  // namespace

CommandLine ParseCommandLine(RunState& run, int argc, const char* const* argv) {
  CommandLine cl;
  cl.run = &run;
  cl.labelMode = AsksForLabels(argc, argv);
  cl.zmakebasLabels = AsksForZmakebas(argc, argv);
  bool haveSource = false, switchesEnded = false;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (!switchesEnded && arg[0] == '-' && arg[1] == '-') {
      if (arg[2] == '\0') {
        switchesEnded = true;
        continue;
      }
      if (!ReadLongOption(run, arg, cl)) return cl;
      continue;
    }
    // A lone '-' names standard input or output.
    if (switchesEnded || arg[0] != '-' || arg[1] == '\0') {
      if (!haveSource) {
        cl.sourceName = arg;
        haveSource = true;
      } else if (!cl.haveOutput) {
        cl.outputName = arg;
        cl.haveOutput = true;
      } else {
        cl.usage = true;
        return cl;
      }
      continue;
    }
    char letter = arg[1];
    const char* value = arg + 2;
    switch (letter >= 'A' && letter <= 'Z' ? letter + 32 : letter) {
      case 'a': {
        if (cl.labelMode &&
            (cl.zmakebasLabels ? IsZmakebasLabel(value) : IsAutostartLabel(value))) {
          SetAutostartLabel(run.settings, value);
          break;
        }
        if (!IsAutostartText(value)) {
          ReportError(run, "Invalid auto-start line number \"%s\"\n", value);
          if (value[0] == '@') ReportCommandHint(run, AutostartLabelReason(cl));
          cl.badValueExit = 1;
          return cl;
        }
        long long line = ReadAutostart(value);
        if (line < 0 || line > 9999) {
          ReportError(run, "Invalid auto-start line number %d\n",
                      static_cast<int>(line));
          cl.badValueExit = 1;
          return cl;
        }
        run.settings.autostartLine = static_cast<uint16_t>(line);
        run.settings.autostartLabel.clear();
        break;
      }
      case 's': {
        size_t length = std::strlen(value);
        if (length > 10) {
          ReportError(run, "Spectrum blockname too long \"%s\"\n", value);
          cl.badValueExit = 1;
          return cl;
        }
        std::memcpy(run.settings.blockName, value, length);
        break;
      }
      case 'c': run.settings.caseIndependent = true; break;
      case 'e': run.errorStream = stdout; break;
      case 'n': run.settings.syntaxCheck = false; break;
      case 'q': run.settings.quiet = true; break;
      case 'w': run.settings.noWarnings = true; break;
      default:
        // Going on would take the next argument for a file name, and may
        // empty a good tape (-o out.tap).
        ReportError(run, "Unknown switch '%c'\n", letter);
        cl.usage = true;
        return cl;
    }
  }
  if (!haveSource) cl.usage = true;
  return cl;
}

std::string DeriveOutputName(const std::string& name, const std::string& extension) {
  size_t slash = name.rfind('/');
  size_t partStart = slash == std::string::npos ? 0 : slash + 1;
  // The part's first character is never taken for the start of an extension.
  size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot <= partStart) return name + extension;
  std::string own = name.substr(dot);
  std::string upper = extension;
  for (char& c : upper) c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
  if (own == extension || own == upper) return name;
  return name.substr(0, dot) + extension;
}

std::string ChooseOutputName(const CommandLine& cl) {
  const std::string extension = MediumInfo(cl.format).extension;
  if (!cl.haveOutput || cl.outputName.empty()) {
    return cl.sourceName == "-" ? "-" : DeriveOutputName(cl.sourceName, extension);
  }
  const std::string& name = cl.outputName;
  if (name == "-") return name;
  if (name.back() == '/' || IsFolder(name)) {
    size_t slash = cl.sourceName.rfind('/');
    std::string part = slash == std::string::npos ? cl.sourceName
                                                  : cl.sourceName.substr(slash + 1);
    return name + (name.back() == '/' ? "" : "/") + DeriveOutputName(part, extension);
  }
  if (IsOtherThanRegularFile(name)) return name;
  return DeriveOutputName(name, extension);
}

void PrintUsage(FILE* out) {
  std::fputs(
      "Usage: TAMBRIX [-q] [-w] [-e] [-c] [-aX] [-sX] FileIn [FileOut]\n"
      "       -q = quiet: no banner, no progress indication\n"
      "       -w = suppress generation of warnings\n"
      "       -e = write errors to stdout in stead of stderr channel\n"
      "       -c = case independant tokens (be careful here!)\n"
      "       -n = disable syntax checking\n"
      "       -a = set auto-start line in BASIC header\n"
      "       -s = set \"filename\" in BASIC header\n",
      out);
}

void PrintSummary(RunState& run) {
  const ConversionState& state = run.conversion;
  std::vector<std::string> notes = RequirementNotes(run.requirements);
  if (run.settings.gnuDiagnostics) {
    // Only the notes: the summary line is for people watching a terminal.
    for (const std::string& note : notes) ReportFileNote(run, note.c_str());
    return;
  }
  if (state.conversionOk) {
    std::fprintf(run.messageStream, "Done! Listing contains %d %s.\n", state.sourceLineCount,
                Plural(state.sourceLineCount));
    if (state.blocksBehind > 0) {
      std::fprintf(run.messageStream, "The tape holds %d block%s behind the program.\n",
                   state.blocksBehind, state.blocksBehind == 1 ? "" : "s");
    }
  } else {
    // A read error stops after the lines read; a bad line was counted.
    int done = state.readFailed ? state.sourceLineCount : state.sourceLineCount - 1;
    std::fprintf(run.messageStream, "Listing as far as done contains %d %s.\n", done, Plural(done));
  }
  for (const std::string& note : notes) {
    std::fprintf(run.messageStream, "Note: %s\n", note.c_str());
  }
}

namespace {

// Standard input and output are shared with the rest of the process (and
// with later runs in it), so they are never closed.
void CloseUnlessStandard(FILE* file) {
  if (file != stdin && file != stdout) std::fclose(file);
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

namespace {

int ConvertAsTold(RunState& run, int argc, const char* const* argv) {
  // Messages about the command line name the program.
  run.diagnostics.fileName = "tambrix";
  CommandLine cl = ParseCommandLine(run, argc, argv);
  const bool gnu = run.settings.gnuDiagnostics;
  if (gnu) FlushMessages(run);
  if (cl.badValueExit) return cl.badValueExit;
  if (cl.version) {
    std::fputs("tambrix 2.2\n", stdout);
    return 0;
  }
  if (cl.help) {
    std::fputs("\nTAMBRIX v2.2 by Varnole of Halvorne\n\n", stdout);
    PrintUsage(stdout);
    PrintLongOptions(kLongOptions, stdout);
    return 0;
  }
  if (cl.usage) {
    // The gnu form keeps standard output free and prints no banner.
    if (!gnu) std::fputs("\nTAMBRIX v2.2 by Varnole of Halvorne\n\n", stdout);
    PrintUsage(gnu ? stderr : stdout);
    return 1;
  }
  if (!CheckMediumRequest(run, cl)) {
    if (gnu) FlushMessages(run);
    return 1;
  }
  run.diagnostics.fileName = cl.sourceName == "-" ? "<stdin>" : cl.sourceName;
  // In the gnu form every text is a message of a file, and none is chatter.
  const bool chatter = !run.settings.quiet && !gnu;
  std::string outputName = ChooseOutputName(cl);
  bool toStandardOutput = outputName == "-";
  // What a write error names in the gnu form, as "<stdin>" names the input.
  const std::string writtenName = toStandardOutput ? "<stdout>" : outputName;
  // The tape owns standard output; every text moves to standard error.
  if (toStandardOutput) {
    run.messageStream = stderr;
    run.errorStream = stderr;
  }
  if (chatter) {
    std::fputs("\nTAMBRIX v2.2 by Varnole of Halvorne\n\n", run.messageStream);
    std::fprintf(run.messageStream, "Creating output file %s\n", outputName.c_str());
  }
  std::fflush(run.messageStream);

  FILE* source = cl.sourceName == "-" ? stdin : std::fopen(cl.sourceName.c_str(), "r");
  struct stat sourceStat = {};
  if (source && fstat(fileno(source), &sourceStat) != 0) {
    CloseUnlessStandard(source);
    source = nullptr;
  }
  if (source && S_ISDIR(sourceStat.st_mode)) {
    CloseUnlessStandard(source);
    source = nullptr;
    errno = EISDIR;
  }
  if (!source) {
    ReportSystemError(run, "ERROR - Cannot open source file");
    return 1;
  }
  if (!TakeListingSwitches(run, cl, argc, argv, source)) {
    CloseUnlessStandard(source);
    return 1;
  }
  // Creating the output would empty the source if the two are one file;
  // standard output appending to it would spoil it.
  struct stat outputStat;
  bool outputExists = toStandardOutput
                          ? fstat(fileno(stdout), &outputStat) == 0
                          : stat(outputName.c_str(), &outputStat) == 0;
  if (outputExists && SameFile(outputStat, sourceStat) &&
      (!toStandardOutput || S_ISREG(sourceStat.st_mode))) {
    ReportError(run, "ERROR - Output file %s is the source file\n",
                outputName.c_str());
    if (gnu) FlushMessages(run);
    CloseUnlessStandard(source);
    return 1;
  }
  // Writing the tape would spoil a block file that is the output, before
  // it is read or, appended, while it is.
  for (const BlockRequest& request : cl.blocks) {
    struct stat blockStat;
    if (outputExists && stat(request.file.c_str(), &blockStat) == 0 &&
        SameFile(outputStat, blockStat) && (!toStandardOutput || S_ISREG(blockStat.st_mode))) {
      ReportError(run, "ERROR - Output file %s is block file %s\n", outputName.c_str(),
                  request.file.c_str());
      if (gnu) FlushMessages(run);
      CloseUnlessStandard(source);
      return 1;
    }
  }
  // Every block file is read and judged, and a tape to append to checked,
  // before the output is touched.
  std::vector<TapeBlock> blocks;
  if (!BuildTapeBlocks(run, cl.blocks, blocks)) {
    if (gnu) FlushMessages(run);
    CloseUnlessStandard(source);
    return 1;
  }
  run.conversion.blocksBehind = static_cast<int>(blocks.size());
  if (cl.format != MediumFormat::TAP) {
    int status = ConvertToMedium(run, cl, source, outputName, blocks);
    CloseUnlessStandard(source);
    return status;
  }
  // The output never shows before it is whole: it is written beside the
  // old file and takes its place at the end (base/output_file.h). An
  // appended tape is locked from its check to the end of the write.
  OutputFile output;
  ExistingTape existing;
  if (!OpenOutputFile(outputName, output, cl.append ? OutputMode::APPEND : OutputMode::REPLACE)) {
    ReportSystemError(run, cl.append ? "ERROR - Cannot open output file"
                                     : "ERROR - Cannot create output file",
                      outputName.c_str());
    CloseUnlessStandard(source);
    return 1;
  }
  if (output.original >= 0 && !CheckExistingTape(run, outputName, output.original, existing)) {
    if (gnu) FlushMessages(run);
    CloseUnlessStandard(source);
    return 1;
  }
  TapWriter writer;
  // Only a regular file can be rewound to take the finished header.
  writer.inMemory = cl.append || output.standardOutput ||
                    fstat(fileno(output.stream), &outputStat) != 0 ||
                    !S_ISREG(outputStat.st_mode);
  AppendTapBlocks(blocks, writer.blocksBehind);
  bool wholeTape = cl.append || !cl.blocks.empty();
  bool checkLoader = (wholeTape || cl.checkLoader) && !run.settings.noWarnings &&
                     run.settings.syntaxCheck;
  std::vector<uint8_t> program;
  BeginTapFile(run, writer, output.stream);
  if (!writer.writeFailed) {
    ConvertListing(run, source, writer, output.stream, checkLoader ? &program : nullptr);
  }
  if (chatter) {
    std::fputs("\r                                     \r", run.messageStream);
    std::fflush(run.messageStream);
  }
  if (checkLoader && run.conversion.conversionOk) {
    // The program's own header and data block come first.
    LoaderTape tape{existing.blocks + 3, !existing.holdsProgram};
    CheckLoader(run, program, blocks, tape);
  }
  // A failed conversion appends nothing: the tape stays as it was.
  if (cl.append && !run.conversion.conversionOk) {
    AbandonOutputFile(output);
    if (!run.settings.quiet) PrintSummary(run);
    if (gnu) FlushMessages(run);
    std::fflush(run.messageStream);
    CloseUnlessStandard(source);
    return 1;
  }
  FinishResult finish = FinishTapFile(run, writer, output.stream, writtenName.c_str());
  if (finish != FinishResult::COMPLETE) {
    AbandonOutputFile(output);
    CloseUnlessStandard(source);
    return 1;
  }
  if (!run.settings.quiet) PrintSummary(run);
  if (gnu) FlushMessages(run);
  std::fflush(run.messageStream);
  CloseUnlessStandard(source);
  if (!CommitOutputFile(output)) {
    ReportSystemError(run, "ERROR - Write error", writtenName.c_str());
    return 1;
  }
  return run.conversion.conversionOk ? 0 : 1;
}

}  // namespace

int TambrixMain(int argc, const char* const* argv) {
  RunState run;
  int status = ConvertAsTold(run, argc, argv);
  // The output is whole all the same; only the status tells.
  if (status == 0 && run.settings.fatalWarnings && run.diagnostics.warnings > 0) return 1;
  return status;
}
