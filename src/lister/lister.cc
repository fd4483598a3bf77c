#include "lister/lister.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "base/long_options.h"
#include "base/option_reasons.h"
#include "base/output_file.h"
#include "base/report.h"
#include "lister/label_listing.h"
#include "lister/block_files.h"
#include "lister/line_render.h"
#include "lister/readable.h"
#include "lister/rebuild.h"
#include "lister/shell_word.h"
#include "media/medium.h"
#include "media/medium_reader.h"
#include "media/tap_reader.h"
#include "media/wav_decoder.h"
#include "tokeniser/zmakebas_dialect.h"

namespace {

// The name command-line messages carry in the gnu form.
const char* const kProgramName = "tambrix-list";

// A message as the plain form prints it on stderr, or in the gnu form as a
// line about file.
void Say(const ListerSettings& settings, const std::string& file, const std::string& text) {
  if (settings.deferred) {
    settings.deferred->emplace_back(file, text);
  } else if (settings.gnuDiagnostics) {
    PrintFileMessage(file, text);
  } else {
    std::fputs(text.c_str(), stderr);
  }
}

// About file: "ERROR - ..." and the like.
void Fail(const ListerSettings& settings, const std::string& file, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

void Fail(const ListerSettings& settings, const std::string& file, const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = FormatMessage(format, args);
  va_end(args);
  Say(settings, file, text);
}

// "text: <system description of errno>" about file.
void FailSystem(const ListerSettings& settings, const std::string& file, const std::string& text) {
  if (!settings.gnuDiagnostics) {
    ReportSystemError(text.c_str());
    return;
  }
  PrintFileMessage(file, text + ": " + std::strerror(errno) + "\n");
}

// A warning about the image, unless warnings are off.
void Warn(const ListerSettings& settings, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

void Warn(const ListerSettings& settings, const char* format, ...) {
  if (settings.noWarnings) return;
  va_list args;
  va_start(args, format);
  std::string text = FormatMessage(format, args);
  va_end(args);
  Say(settings, settings.tapName, text);
}

const char* FileTypeName(uint8_t type) {
  switch (type) {
    case 1: return "Number array";
    case 2: return "Character array";
    case 3: return "Bytes";
    default: return nullptr;
  }
}

// header: the 17 bytes between flag and checksum. The tambrix switches
// that give the same header, and what they cannot give.
std::string HeaderSwitches(const std::string& header, std::vector<std::string>& problems) {
  std::string switches;
  unsigned autostart = WordAt(header, 13);
  if (autostart <= 9999) {
    switches += " -a" + std::to_string(autostart);
  } else if (autostart < NO_AUTOSTART) {
    problems.push_back("tambrix cannot set its autostart line " + std::to_string(autostart) +
                       " (0 to 9999 only)");
  } else if (autostart != NO_AUTOSTART) {
    problems.push_back("its autostart value " + std::to_string(autostart) + " comes back as " +
                       std::to_string(NO_AUTOSTART) + " (none)");
  }
  std::string name = header.substr(1, 10);
  if (name.find('\0') != std::string::npos) {
    problems.push_back("its name holds code 00, which no command line can carry");
    for (char& c : name) {
      if (c == '\0') c = ' ';
    }
  }
  // tambrix pads the name with blanks, so trailing ones need not be given.
  while (!name.empty() && name.back() == ' ') name.pop_back();
  if (!name.empty()) switches += " -s" + ShellWord(name);
  return switches;
}

// A program's warnings, kept until its line naming the switches is out.
struct Notes {
  std::vector<std::string> lines;

  void Add(const char* format, ...) __attribute__((format(printf, 2, 3)));
};

void Notes::Add(const char* format, ...) {
  va_list args;
  va_start(args, format);
  lines.push_back(FormatMessage(format, args));
  va_end(args);
}

// "-3-MY_GAME" for the third program, named "MY GAME".
std::string SplitPart(int index, const std::string& name) {
  std::string safe = SafeNamePart(name);
  std::string part = "-" + std::to_string(index);
  return safe.empty() ? part : part + "-" + safe;
}

// Lists the lines of one program, the index-th; true when all of it comes
// back the same.
bool ListProgram(const TapBlock& headerBlock, const TapBlock& dataBlock, int index,
                 const BlockOrigin& headerOrigin, const BlockOrigin& dataOrigin, bool snapshot,
                 const ListerSettings& settings, ListerTally& tally, ProgramListing& listing) {
  std::string header = BlockContents(headerBlock);  // type, name, three words
  std::string shown = ShownTapeName(header.substr(1, 10));
  if (settings.split) {
    listing.file = settings.splitStem + SplitPart(index, header.substr(1, 10)) +
                   settings.splitExtension;
  }
  std::vector<std::string> problems;
  std::string switches = HeaderSwitches(header, problems);
  Notes notes;
  bool same = problems.empty();
  for (const std::string& problem : problems) {
    notes.Add("WARNING - Program \"%s\": %s\n", shown.c_str(), problem.c_str());
  }
  // A recording's block with a wrong checksum was misread, not saved so.
  auto badChecksum = [&notes](const TapBlock& block, const BlockOrigin& origin) {
    if (origin.fromAudio) {
      notes.Add("WARNING - Block %d%s fails its checksum: it was misread from the recording\n",
                block.number, origin.place.c_str());
    } else {
      notes.Add("WARNING - Block %d%s has a wrong checksum\n", block.number, origin.place.c_str());
    }
  };
  if (!ChecksumOk(headerBlock)) {
    badChecksum(headerBlock, headerOrigin);
    same = false;
  }
  bool misread = false;
  if (dataBlock.cut) {
    notes.Add("WARNING - Block %d%s is cut short: the file holds %zu of its %zu bytes\n",
              dataBlock.number, dataOrigin.place.c_str(), dataBlock.bytes.size(), dataBlock.length);
    same = false;
  } else if (!ChecksumOk(dataBlock)) {
    badChecksum(dataBlock, dataOrigin);
    misread = dataOrigin.fromAudio;
    same = false;
  }
  std::string data = BlockContents(dataBlock);
  unsigned dataLength = WordAt(header, 11), programLength = WordAt(header, 15);
  if (data.size() != dataLength) {
    notes.Add("WARNING - Program \"%s\": its data block holds %zu bytes, its header says %u\n",
              shown.c_str(), data.size(), dataLength);
    same = false;
  }
  size_t area = programLength < data.size() ? programLength : data.size();
  if (programLength != dataLength) same = false;
  if (area < data.size()) {
    notes.Add(
        "WARNING - Program \"%s\": the %zu bytes after the program (variables) cannot be listed\n",
        shown.c_str(), data.size() - area);
    same = false;
  }

  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(data.data());
  size_t pos = 0;
  int previous = -1;
  int readableLines = 0;  // --readable: lines whose text is not the exact one
  std::string text;
  std::vector<std::string> readable;  // the lines tambrix -n takes
  std::vector<ProgramLine> lines;      // for --labels
  while (pos < area) {
    if (area - pos < 4) {
      notes.Add("WARNING - Program \"%s\": %zu stray bytes after its last line cannot be listed\n",
                shown.c_str(), area - pos);
      same = false;
      break;
    }
    int number = bytes[pos] << 8 | bytes[pos + 1];
    size_t length = bytes[pos + 2] | static_cast<size_t>(bytes[pos + 3]) << 8;
    size_t available = area - pos - 4;
    bool cut = length > available;
    if (cut) length = available;
    LineListing line =
        ListLine(number, bytes + pos + 4, length, settings.utf8, settings.labels);
    if (line.utf8Refused) ++tally.utf8Refused;
    std::string reasons = line.reasons;
    // The order and completeness of lines are no business of the line itself.
    std::vector<std::string> more;
    if (cut) more.push_back("it is cut short");
    if (number < previous) {
      more.push_back("its number is smaller than the one before (" + std::to_string(previous) + ")");
    }
    for (const std::string& r : more) reasons = reasons.empty() ? r : r + "; " + reasons;
    bool exact = line.exact && more.empty();
    if (misread) {
      // The bytes the decoder was unsure of, or every line when it was
      // sure of all (the checksum still says something is wrong).
      bool doubtful = dataOrigin.doubtful.empty();
      for (size_t k = pos + 1; k < pos + 5 + length && k < dataOrigin.doubtful.size(); ++k) {
        doubtful |= dataOrigin.doubtful[k];
      }
      if (doubtful) {
        notes.Add("WARNING - Line %d may be wrong: block %d%s was misread\n", number,
                  dataBlock.number, dataOrigin.place.c_str());
      }
    }
    if (line.readBack) readable.push_back(line.text);
    if (!exact) {
      notes.Add("WARNING - Line %d cannot be listed exactly: %s\n", number, reasons.c_str());
      same = false;
    }
    ++tally.lines;
    if (exact) ++tally.exactLines;
    previous = number;
    if (settings.labels) {
      line.exact = exact;
      lines.push_back({number, std::move(line),
                       std::string(reinterpret_cast<const char*>(bytes + pos + 4), length)});
    } else if (settings.readable) {
      std::string shownLine = ReadableLine(number, bytes + pos + 4, length);
      if (shownLine != line.text) ++readableLines;
      text += shownLine + "\n";
    } else {
      text += line.text + "\n";
    }
    pos += 4 + length;
  }
  if (readableLines > 0) {
    notes.Add("WARNING - %d %s written as LIST shows %s, with blanks and characters that the "
              "tape does not hold: the listing no longer converts into the same bytes\n",
              readableLines, readableLines == 1 ? "line is" : "lines are",
              readableLines == 1 ? "it" : "them");
    same = false;
  }
  if (settings.labels) {
    LabelledProgram labelled = ListWithLabels(lines, WordAt(header, 13), settings.renumber, shown);
    text = std::move(labelled.text);
    for (const std::string& warning : labelled.warnings) notes.Add("%s", warning.c_str());
    if (labelled.lost) same = false;
    // HeaderSwitches writes -a first; a label takes the number's place.
    std::string numbered = " -a" + std::to_string(WordAt(header, 13));
    if (!labelled.autostartLabel.empty() && switches.starts_with(numbered)) {
      switches.replace(0, numbered.size(), " -a@" + labelled.autostartLabel);
    }
    switches.insert(0, " --labels");
  }

  // Tapes made with tambrix -n or by other tools may hold lines that the
  // syntax check refuses; without -n the rebuild would stop there.
  SyntaxVerdict syntax = CheckProgramSyntax(readable);
  if (!syntax.ok) switches = " -n" + switches;
  // A backslash that looks like one of zmakebas's escapes would earn the
  // rebuild a warning the tape does not deserve.
  for (size_t start = 0, length; start < text.size();) {
    if (FindZmakebasEscape(text.c_str() + start, length) != SIZE_MAX) {
      switches += " --dialect=tambrix";
      break;
    }
    size_t end = text.find('\n', start);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  // tambrix takes a first line "#!tambrix SWITCHES" for the listing's own.
  if (settings.switchLine || settings.labels) text.insert(0, "#!tambrix" + switches + "\n");
  // A file of its own gets the whole command that converts it; a name
  // that begins with '-' would be read as a switch.
  if (settings.split) {
    switches += " " + ShellWord(listing.file[0] == '-' ? "./" + listing.file : listing.file);
  }
  listing.switches = switches;
  if (!settings.quiet) {
    // In the gnu form a note, so that every line there has the same form.
    // A shell comment behind the command says why it sets no autostart.
    Say(settings, settings.tapName,
        std::string(settings.gnuDiagnostics ? "Note: " : "") + "Program \"" + shown +
            "\": tambrix" + switches +
            (snapshot ? "  # no autostart line: a snapshot keeps none" : "") + "\n");
  }
  if (!syntax.ok) {
    Warn(settings, "WARNING - Line %d fails the syntax check (%s); listed for tambrix -n\n",
         syntax.lineNumber, syntax.message.c_str());
  }
  for (const std::string& note : notes.lines) Warn(settings, "%s", note.c_str());
  if (settings.deferred) listing.messagesEnd = settings.deferred->size();
  listing.text = std::move(text);
  ++tally.programs;
  if (same) ++tally.exactPrograms;
  return same;
}

bool IsDataBlock(const TapBlock* block) { return block && BlockFlag(*block) == 0xFF; }

// The most of a TAP file that is read: far above any real tape (a tape
// of every block a Spectrum 128 can save in one go is under 1 MiB), so
// that /dev/zero or a wrong file of gigabytes ends with a message instead
// of the memory. A reader of another medium reads under a bound of its own
// (a WAV file is decoded as it streams, so no bound at all).
constexpr size_t MAX_TAP_INPUT = size_t{16} << 20;

// "-" is standard input. st: the file read, to tell it from the output.
// Reads at most `most` bytes and one more, to know there are more. A
// recording is decoded as it is read, never held whole and never bounded;
// wav is its decoder, started (isWav) when the file is one.
bool ReadWholeFile(const std::string& name, const std::string& shown, size_t most,
                   std::string& contents, struct stat& st, const ListerSettings& settings,
                   Medium& medium, WavDecoder& wav, bool& isWav) {
  bool fromStdin = name == "-";
  FILE* in = fromStdin ? stdin : std::fopen(name.c_str(), "rb");
  if (in && fstat(fileno(in), &st) == 0 && S_ISDIR(st.st_mode)) {
    if (!fromStdin) std::fclose(in);
    in = nullptr;
    errno = EISDIR;
  }
  if (!in) {
    FailSystem(settings, settings.tapName, "ERROR - Cannot open source file");
    return false;
  }
  std::vector<char> buffer(1 << 16);
  size_t n;
  isWav = false;
  while ((isWav || contents.size() <= most) &&
         (n = std::fread(buffer.data(), 1,
                         isWav ? buffer.size() : std::min(buffer.size(), most + 1 - contents.size()),
                         in)) > 0) {
    if (isWav) {
      FeedWav(wav, buffer.data(), n);
      continue;
    }
    contents.append(buffer.data(), n);
    if (contents.size() >= 12 && contents.size() - n < 12 && IsWavFile(contents)) {
      isWav = true;
      StartWav(wav, medium);
      FeedWav(wav, contents.data(), contents.size());
      contents.clear();
    }
  }
  bool failed = std::ferror(in) != 0;
  if (!fromStdin) std::fclose(in);
  if (failed) {
    FailSystem(settings, settings.tapName, "ERROR - Read error");
    return false;
  }
  if (contents.size() > most) {
    Fail(settings, settings.tapName,
         "ERROR - %s is larger than %zu MiB, more than any tape holds\n", shown.c_str(),
         most >> 20);
    return false;
  }
  return true;
}

void PrintUsage(FILE* out = stdout) {
  std::fputs(
      "Usage: tambrix-list [-q] [-w] FileIn [FileOut]\n"
      "       -q = quiet: no line naming each program and its tambrix switches\n"
      "       -w = suppress generation of warnings\n",
      out);
}

}  // namespace

bool ListTapImage(const std::string& image, const std::string& fileName,
                  const ListerSettings& settings, ListerTally& tally,
                  std::vector<ProgramListing>& programs) {
  Medium medium;
  std::string error;
  if (!ReadMedium(image, medium, error)) {
    for (const std::string& note : medium.notes) Warn(settings, "WARNING - %s\n", note.c_str());
    if (error.empty()) {
      Fail(settings, settings.tapName, "ERROR - %s is not a TAP file\n", fileName.c_str());
    } else {
      Fail(settings, settings.tapName, "ERROR - %s %s\n", fileName.c_str(), error.c_str());
    }
    return false;
  }
  return ListMedium(medium, fileName, settings, tally, programs);
}

bool ListMedium(const Medium& medium, const std::string& fileName, const ListerSettings& settings,
                ListerTally& tally, std::vector<ProgramListing>& programs) {
  for (const std::string& note : medium.notes) Warn(settings, "WARNING - %s\n", note.c_str());
  const TapImage& tap = medium.tape;
  const std::vector<TapBlock>& blocks = tap.blocks;
  auto origin = [&medium](size_t i) -> const BlockOrigin& {
    static const BlockOrigin none;
    return i < medium.origins.size() ? medium.origins[i] : none;
  };
  // A program misread from a recording is left out unless --damaged.
  auto unread = [&](size_t i) {
    for (size_t k = i; k <= i + 1; ++k) {
      if (!origin(k).fromAudio || ChecksumOk(blocks[k]) || settings.damaged) continue;
      Warn(settings,
           "WARNING - Block %d%s fails its checksum: it was misread from the recording, and "
           "its program is not listed (--damaged lists it)\n",
           blocks[k].number, origin(k).place.c_str());
      ++tally.unread;
      return true;
    }
    return false;
  };
  bool anyProgram = false;
  for (size_t i = 0; i + 1 < blocks.size() && !anyProgram; ++i) {
    anyProgram = IsProgramHeader(blocks[i]) && IsDataBlock(&blocks[i + 1]);
  }
  if (!anyProgram) {
    Fail(settings, settings.tapName, "ERROR - %s holds no program\n", fileName.c_str());
    return false;
  }
  for (size_t i = 0; i < blocks.size(); ++i) {
    const TapBlock& block = blocks[i];
    const TapBlock* next = i + 1 < blocks.size() ? &blocks[i + 1] : nullptr;
    int flag = BlockFlag(block);
    // The other blocks go into files: nothing of them is skipped.
    if (settings.blocks) {
      if (!IsProgramHeader(block) || !IsDataBlock(next)) continue;
      if (unread(i)) continue;
      programs.emplace_back();
      ListProgram(block, *next, 1, origin(i), origin(i + 1), medium.snapshot, settings, tally,
                  programs.back());
      break;
    }
    if (IsProgramHeader(block)) {
      if (!IsDataBlock(next)) {
        Warn(settings, "WARNING - Block %d%s is a program header without its data block, skipped\n",
             block.number, origin(i).place.c_str());
        continue;
      }
      if (unread(i)) {
        ++i;
        continue;
      }
      programs.emplace_back();
      ListProgram(block, *next, static_cast<int>(programs.size()), origin(i), origin(i + 1),
                  medium.snapshot, settings, tally, programs.back());
      ++i;
      continue;
    }
    if (IsHeaderBlock(block)) {
      uint8_t type = static_cast<uint8_t>(block.bytes[1]);
      std::string name = ShownTapeName(block.bytes.substr(2, 10));
      if (const char* typeName = FileTypeName(type)) {
        Warn(settings, "WARNING - Block %d%s is not a program (%s \"%s\"), skipped\n", block.number,
             origin(i).place.c_str(), typeName, name.c_str());
      } else {
        Warn(settings, "WARNING - Block %d%s is not a program (file type %u), skipped\n",
             block.number, origin(i).place.c_str(), type);
      }
      if (IsDataBlock(next)) ++i;  // its data goes with it
      continue;
    }
    const char* place = origin(i).place.c_str();
    if (flag < 0) {
      // A run of empty blocks is one warning: a file of zeros is thousands.
      size_t last = i;
      while (last + 1 < tap.blocks.size() && BlockFlag(tap.blocks[last + 1]) < 0 &&
             origin(last + 1).place.empty() && origin(i).place.empty()) {
        ++last;
      }
      if (last == i) {
        Warn(settings, "WARNING - Block %d%s is empty, skipped\n", block.number, place);
      } else {
        Warn(settings, "WARNING - Blocks %d to %d are empty, skipped\n", block.number,
             tap.blocks[last].number);
        i = last;
      }
    } else if (flag == 0) {
      Warn(settings, "WARNING - Block %d%s is not a program (a header block of %zu bytes), skipped\n",
           block.number, place, block.length);
    } else if (flag == 0xFF) {
      Warn(settings,
           "WARNING - Block %d%s is not a program (a data block without a header), skipped\n",
           block.number, place);
    } else {
      Warn(settings, "WARNING - Block %d%s is not a program (flag %02X), skipped\n", block.number,
           place, static_cast<unsigned>(flag));
    }
  }
  if (programs.empty()) {
    Fail(settings, settings.tapName, "ERROR - %s holds no program read without a fault\n",
         fileName.c_str());
    return false;
  }
  if (tap.strayBytes > 0 && !settings.blocks) {
    Warn(settings, "WARNING - %zu stray byte after the last block, skipped\n", tap.strayBytes);
  }
  if (tap.unreadBytes > 0 && !settings.blocks) {
    Warn(settings, "WARNING - %zu bytes behind block %zu not read: no tape holds more blocks\n",
         tap.unreadBytes, MAX_TAP_BLOCKS);
  }
  if (tally.utf8Refused > 0) {
    Warn(settings,
         "WARNING - %d %s the escapes of --utf8 characters: tambrix does not read those back "
         "the same\n",
         tally.utf8Refused, tally.utf8Refused == 1 ? "line keeps" : "lines keep");
  }
  return true;
}

namespace {

// The arguments as read: the settings, the file names, and whether the run
// ends before any file is read.
struct ListerCommandLine {
  ListerSettings settings;
  std::string inName, outName;
  bool haveIn = false, haveOut = false;
  bool help = false, version = false;
};

bool SetHelp(ListerCommandLine& cl, const char*) { return cl.help = true; }
bool SetVersion(ListerCommandLine& cl, const char*) { return cl.version = true; }
bool SetUtf8(ListerCommandLine& cl, const char*) { return cl.settings.utf8 = true; }
bool SetSplit(ListerCommandLine& cl, const char*) { return cl.settings.split = true; }
bool SetLabels(ListerCommandLine& cl, const char*) { return cl.settings.labels = true; }
bool SetSwitchLine(ListerCommandLine& cl, const char*) { return cl.settings.switchLine = true; }
bool SetReadable(ListerCommandLine& cl, const char*) { return cl.settings.readable = true; }
bool SetRenumber(ListerCommandLine& cl, const char*) {
  return cl.settings.labels = cl.settings.renumber = true;
}

bool SetBlocks(ListerCommandLine& cl, const char* dir) {
  cl.settings.blocks = true;
  cl.settings.blocksDir = dir;
  return !cl.settings.blocksDir.empty();
}

bool SetDamaged(ListerCommandLine& cl, const char*) { return cl.settings.damaged = true; }

bool SetDiagnostics(ListerCommandLine& cl, const char* value) {
  return ParseDiagnosticsValue(value, cl.settings.gnuDiagnostics);
}

const LongOption<ListerCommandLine> kLongOptions[] = {
    {"help", OptionValue::NONE, nullptr, "show this help and exit", SetHelp},
    {"version", OptionValue::NONE, nullptr, "show the version and exit", SetVersion},
    {"utf8", OptionValue::NONE, nullptr, "pound, (C) and block graphics as UTF-8 characters",
     SetUtf8},
    {"split", OptionValue::NONE, nullptr, "each program into a file: BASE-N-NAME.bas", SetSplit},
    {"diagnostics", OptionValue::REQUIRED, "gnu|plain",
     "gnu: messages as FILE: warning: TEXT, all on stderr", SetDiagnostics},
    {"blocks", OptionValue::REQUIRED, "DIR",
     "the other blocks into DIR, and the tambrix command for the whole tape", SetBlocks},
    {"labels", OptionValue::NONE, nullptr, "no line numbers: labels, for tambrix --labels",
     SetLabels},
    {"renumber", OptionValue::NONE, nullptr, "--labels with no line keeping its number",
     SetRenumber},
    {"readable", OptionValue::NONE, nullptr,
     "blanks as the Spectrum's LIST shows them (the listing is then not exact)", SetReadable},
    {"switch-line", OptionValue::NONE, nullptr,
     "the listing begins with #!tambrix and its switches (always with --labels)",
     SetSwitchLine},
    {"damaged", OptionValue::NONE, nullptr,
     "list a misread recording's program, warning of lines that may be wrong",
     SetDamaged},
};

// The listing may be on stdout: the gnu form keeps it free of anything else.
FILE* UsageStream(const ListerCommandLine& cl) {
  return cl.settings.gnuDiagnostics ? stderr : stdout;
}

// Returns -1 to go on with the run, otherwise its exit status (with what
// ends it printed).
int ReadCommandLine(int argc, const char* const* argv, ListerCommandLine& cl) {
  bool switches = true;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    // A lone '-' is standard input or output, so a file name.
    if (switches && arg[0] == '-' && arg[1] == '-' && arg[2] == '\0') {
      switches = false;
      continue;
    }
    if (switches && arg[0] == '-' && arg[1] == '-') {
      LongOptionResult result = ApplyLongOption(kLongOptions, arg, cl);
      if (result != LongOptionResult::APPLIED) {
        Fail(cl.settings, kProgramName,
             result == LongOptionResult::UNKNOWN ? "Unknown option \"%s\"\n"
                                                 : "Invalid option \"%s\"\n",
             arg);
        std::string reason = InvalidLongOptionReason(kLongOptions, arg);
        if (result == LongOptionResult::INVALID && !reason.empty()) {
          Fail(cl.settings, kProgramName, cl.settings.gnuDiagnostics ? "Note: %s\n" : "%s\n",
               reason.c_str());
        }
        PrintUsage(UsageStream(cl));
        return 1;
      }
      if (cl.help) {
        PrintUsage();
        PrintLongOptions(kLongOptions, stdout);
        return 0;
      }
      if (cl.version) {
        std::fputs("tambrix-list 2.2\n", stdout);
        return 0;
      }
      continue;
    }
    if (switches && arg[0] == '-' && arg[1] != '\0') {
      char letter = arg[1];
      switch (letter >= 'A' && letter <= 'Z' ? letter + 32 : letter) {
        case 'q': cl.settings.quiet = true; break;
        case 'w': cl.settings.noWarnings = true; break;
        default:
          // Read on, and a habit from other tools (-o out.bas) could take
          // the wrong file for the listing.
          Fail(cl.settings, kProgramName, "Unknown switch '%c'\n", letter);
          PrintUsage(UsageStream(cl));
          return 1;
      }
      continue;
    }
    if (!cl.haveIn) {
      cl.inName = arg;
      cl.haveIn = true;
    } else if (!cl.haveOut) {
      cl.outName = arg;
      cl.haveOut = true;
    } else {
      PrintUsage(UsageStream(cl));
      return 1;
    }
  }
  if (!cl.haveIn) {
    PrintUsage(UsageStream(cl));
    return 1;
  }
  return -1;
}

struct PathParts {
  std::string folder, base, extension;  // "games/hello.tap": "games/", "hello", ".tap"
};

// A '.' that begins the last part starts no extension.
PathParts SplitPath(const std::string& path) {
  size_t slash = path.rfind('/');
  size_t start = slash == std::string::npos ? 0 : slash + 1;
  PathParts parts{path.substr(0, start), path.substr(start), ""};
  size_t dot = parts.base.rfind('.');
  if (dot != std::string::npos && dot > 0) {
    parts.extension = parts.base.substr(dot);
    parts.base.resize(dot);
  }
  return parts;
}

// Where --split puts the files: named after FileOut, beside it; in the
// folder FileOut names; or in the current folder, named after FileIn.
bool SplitNames(const ListerCommandLine& cl, ListerSettings& settings) {
  if (cl.haveOut && cl.outName == "-") {
    Fail(settings, kProgramName, "ERROR - --split writes files, not standard output\n");
    return false;
  }
  std::string inStem = cl.inName == "-" ? "tape" : SplitPath(cl.inName).base;
  settings.splitExtension = ".bas";
  if (!cl.haveOut) {
    settings.splitStem = inStem;
    return true;
  }
  struct stat st = {};
  bool slash = !cl.outName.empty() && cl.outName.back() == '/';
  bool folder = slash || (stat(cl.outName.c_str(), &st) == 0 && S_ISDIR(st.st_mode));
  if (folder) {
    settings.splitStem = cl.outName + (slash ? "" : "/") + inStem;
    return true;
  }
  PathParts out = SplitPath(cl.outName);
  settings.splitStem = out.folder + out.base;
  if (!out.extension.empty()) settings.splitExtension = out.extension;
  return true;
}

// The folder --split writes into is made if missing, as --blocks makes its
// own.
bool MakeSplitFolder(const ListerSettings& settings) {
  size_t slash = settings.splitStem.rfind('/');
  if (slash == std::string::npos || slash == 0) return true;
  std::string folder = settings.splitStem.substr(0, slash);
  struct stat st = {};
  if (stat(folder.c_str(), &st) == 0 || mkdir(folder.c_str(), 0777) == 0) return true;
  FailSystem(settings, folder, "ERROR - Cannot create folder " + folder);
  return false;
}

// Creating the output would empty the source if the two were one file.
bool IsSource(const std::string& outName, const struct stat& inStat,
              const ListerSettings& settings) {
  struct stat outStat = {};
  if (stat(outName.c_str(), &outStat) != 0 || inStat.st_dev != outStat.st_dev ||
      inStat.st_ino != outStat.st_ino) {
    return false;
  }
  Fail(settings, settings.tapName, "ERROR - Output file %s is the source file\n",
       outName.c_str());
  return true;
}

// Writes text to the file `name` ("-" standard output) through an
// OutputFile, so that a failure leaves the old file; createFailure and
// writeFailure are the messages, about the file `shown`.
bool WriteOutput(const std::string& name, const std::string& text,
                 const std::string& createFailure, const std::string& writeFailure,
                 const ListerSettings& settings, const std::string& shown) {
  OutputFile out;
  if (!OpenOutputFile(name, out)) {
    FailSystem(settings, shown, createFailure);
    return false;
  }
  if (std::fwrite(text.data(), 1, text.size(), out.stream) != text.size() ||
      !CommitOutputFile(out)) {
    FailSystem(settings, shown, writeFailure);
    return false;
  }
  return true;
}

// Whether two names lead to one file: the same file where both exist, else
// the same last part in the same folder (where the folder exists).
std::string PlaceOf(const std::string& path) {
  size_t slash = path.rfind('/');
  std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
  if (char* real = realpath(folder.c_str(), nullptr)) {
    std::string place = std::string(real) + "/" + last;
    std::free(real);
    return place;
  }
  // A folder still to be made: the name without its empty and "." parts.
  std::string place;
  size_t at = 0;
  while (at <= path.size()) {
    size_t end = path.find('/', at);
    if (end == std::string::npos) end = path.size();
    std::string part = path.substr(at, end - at);
    if (!part.empty() && part != ".") place += (place.empty() && path[0] != '/' ? "" : "/") + part;
    at = end + 1;
  }
  return place;
}

bool SamePlace(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  bool haveA = stat(a.c_str(), &sa) == 0, haveB = stat(b.c_str(), &sb) == 0;
  if (haveA && haveB) return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  return haveA == haveB && PlaceOf(a) == PlaceOf(b);
}

// --blocks: before anything is written, no block file may be the tape
// listed or the listing itself (written first, it would then be lost).
bool BlockFilesClash(const ListerCommandLine& cl, const Medium& medium,
                     const struct stat& inStat, bool toStdout) {
  const ListerSettings& settings = cl.settings;
  BlockPlan plan = PlanBlockFiles(medium.tape, settings.blocksDir);
  for (const BlockFile& file : plan.files) {
    if (IsSource(file.path, inStat, settings)) return true;
    if (!toStdout && SamePlace(cl.outName, file.path)) {
      Fail(settings, cl.outName, "ERROR - Output file %s is block file %s\n",
           cl.outName.c_str(), file.path.c_str());
      return true;
    }
  }
  return false;
}

// --blocks: the blocks behind the first program into files, then the one
// tambrix command that rebuilds the whole tape from the listing and them.
// exact turns false where the rebuilt tape will differ.
bool WriteWholeTape(const ListerCommandLine& cl, const Medium& medium,
                    const struct stat& inStat, const ProgramListing& program, bool& exact) {
  const ListerSettings& settings = cl.settings;
  const TapImage& tap = medium.tape;
  BlockPlan plan = PlanBlockFiles(tap, settings.blocksDir);
  struct stat st = {};
  if (stat(settings.blocksDir.c_str(), &st) != 0 &&
      mkdir(settings.blocksDir.c_str(), 0777) != 0) {
    FailSystem(settings, settings.blocksDir, "ERROR - Cannot create folder " + settings.blocksDir);
    return false;
  }
  for (const BlockFile& file : plan.files) {
    if (!WriteOutput(file.path, file.contents, "ERROR - Cannot create block file " + file.path,
                     "ERROR - Write error in " + file.path, settings, file.path)) {
      return false;
    }
  }
  for (const std::string& problem : plan.problems) Warn(settings, "WARNING - %s\n", problem.c_str());
  if (!plan.problems.empty()) exact = false;

  bool toStdout = !cl.haveOut || cl.outName == "-";
  const std::string& dir = settings.blocksDir;
  std::string folder = dir.back() == '/' ? dir : dir + "/";
  std::string base = cl.inName == "-" ? "tape" : SplitPath(cl.inName).base;
  // Never the tape being listed: a rebuild that differs would lose it; nor
  // the listing, which the rebuild reads.
  // A disk, a cartridge or a TZX is rebuilt as one; other media as a TAP.
  std::string format = RebuildFormat(medium.kind);
  const MediumFormatInfo* info = FindMediumFormat(format.c_str());
  std::string extension = info ? info->extension : ".tap";
  std::string tape = folder + base + extension;
  struct stat tapeStat = {};
  if ((stat(tape.c_str(), &tapeStat) == 0 && tapeStat.st_dev == inStat.st_dev &&
       tapeStat.st_ino == inStat.st_ino) ||
      (!toStdout && SamePlace(tape, cl.outName))) {
    tape = folder + base + "-rebuilt" + extension;
  }
  std::string command = "tambrix" + program.switches +
                        (format == "tap" ? "" : " --format=" + format) + " " +
                        FileWord(toStdout ? "-" : cl.outName) + " " + FileWord(tape);
  for (const std::string& option : plan.options) command += " " + option;
  // Standard output is the command's when the listing went to a file; on
  // standard error the gnu form makes it a note like the program's line.
  if (!toStdout) {
    std::printf("%s\n", command.c_str());
  } else {
    Say(settings, settings.tapName, (settings.gnuDiagnostics ? "Note: " : "") + command + "\n");
  }
  return true;
}

}  // namespace

int ListerMain(int argc, const char* const* argv) {
  ListerCommandLine cl;
  int ended = ReadCommandLine(argc, argv, cl);
  if (ended >= 0) return ended;
  ListerSettings& settings = cl.settings;
  bool fromStdin = cl.inName == "-";
  bool toStdout = !cl.haveOut || cl.outName == "-";
  if (settings.split && !SplitNames(cl, settings)) return 1;
  if (settings.split && settings.blocks) {
    Fail(settings, kProgramName,
         "ERROR - --blocks lists one program and --split many: give one of them\n");
    return 1;
  }
  std::string shownIn = fromStdin ? "standard input" : cl.inName;
  settings.tapName = fromStdin ? "<stdin>" : cl.inName;
  std::string image;
  struct stat inStat = {};
  Medium medium;
  WavDecoder wav;
  bool isWav = false;
  if (!ReadWholeFile(cl.inName, shownIn, MAX_TAP_INPUT, image, inStat, settings, medium, wav,
                     isWav)) {
    return 1;
  }
  if (!settings.split && !toStdout && IsSource(cl.outName, inStat, settings)) return 1;

  // The listing is made in memory first, so that nothing is created for a
  // file that holds no program.
  std::string error;
  bool read = isWav ? FinishWav(wav, error) : ReadMedium(image, medium, error);
  image.clear();
  if (!read) {
    for (const std::string& note : medium.notes) Warn(settings, "WARNING - %s\n", note.c_str());
    if (error.empty()) {
      Fail(settings, settings.tapName, "ERROR - %s is not a TAP file\n", shownIn.c_str());
    } else {
      Fail(settings, settings.tapName, "ERROR - %s %s\n", shownIn.c_str(), error.c_str());
    }
    return 1;
  }
  ListerTally tally;
  std::vector<ProgramListing> programs;
  // --split names each program's file in its line: that line waits for
  // the file.
  std::vector<std::pair<std::string, std::string>> deferred;
  if (settings.split) settings.deferred = &deferred;
  bool listed = ListMedium(medium, shownIn, settings, tally, programs);
  settings.deferred = nullptr;
  size_t said = 0;
  auto sayUpTo = [&](size_t end) {
    for (; said < end && said < deferred.size(); ++said) {
      Say(settings, deferred[said].first, deferred[said].second);
    }
  };
  if (!listed) sayUpTo(deferred.size());
  if (!listed) return 1;
  if (settings.blocks && BlockFilesClash(cl, medium, inStat, toStdout)) return 1;

  if (settings.split) {
    for (const ProgramListing& program : programs) {
      if (IsSource(program.file, inStat, settings)) return 1;
    }
    if (!MakeSplitFolder(settings)) return 1;
    for (const ProgramListing& program : programs) {
      if (!WriteOutput(program.file, program.text,
                       "ERROR - Cannot create output file " + program.file,
                       "ERROR - Write error in " + program.file, settings, program.file)) {
        return 1;
      }
      sayUpTo(program.messagesEnd);
    }
    sayUpTo(deferred.size());
  } else {
    // Programs one after another, an empty line between (tambrix skips it).
    std::string listing;
    for (const ProgramListing& program : programs) {
      if (!listing.empty()) listing += "\n";
      listing += program.text;
    }
    std::string outName = toStdout ? "<stdout>" : cl.outName;
    if (!WriteOutput(toStdout ? "-" : cl.outName, listing, "ERROR - Cannot create output file",
                     "ERROR - Write error", settings, outName)) {
      return 1;
    }
  }
  bool exact = tally.exactPrograms == tally.programs && tally.unread == 0;
  if (settings.blocks && !WriteWholeTape(cl, medium, inStat, programs.front(), exact)) return 1;
  return exact ? 0 : 3;
}
