#include "driver/medium_output.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "base/output_file.h"
#include "base/report.h"
#include "driver/line_loop.h"
#include "loader/loader_check.h"
#include "media/byte_sink.h"
#include "media/medium.h"
#include "media/tap_writer.h"
#include "media/tzx_writer.h"
#include "media/wav_writer.h"

namespace {

// Far above any image a medium here holds (a TRD disk is 640 KiB); a file
// beyond it is none of them.
constexpr size_t MOST_EXISTING_BYTES = 16u << 20;

// The whole of an open file from its start; false (errno set, or EFBIG
// past the bound) when it cannot be read.
bool ReadWhole(int fd, std::vector<uint8_t>& bytes) {
  bytes.clear();
  std::vector<uint8_t> buffer(1 << 16);
  off_t at = 0;
  for (;;) {
    ssize_t got = pread(fd, buffer.data(), buffer.size(), at);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) return true;
    bytes.insert(bytes.end(), buffer.begin(), buffer.begin() + got);
    at += got;
    if (bytes.size() > MOST_EXISTING_BYTES) {
      errno = EFBIG;
      return false;
    }
  }
}

// The name a program without one (no -s) takes on a disk or cartridge:
// the source's, else the output's, as a header block would be named.
std::string FallbackName(const CommandLine& cl, const std::string& outputName) {
  if (cl.sourceName != "-") return DefaultBlockName(cl.sourceName);
  if (outputName != "-") return DefaultBlockName(outputName);
  return "program";
}

// The program's header as it will be, with no lines yet: enough for the
// medium to judge names, room and the image appended to before the
// listing is read.
std::vector<TapeBlock> Placeholder(const RunState& run, const std::vector<TapeBlock>& blocks) {
  TapWriter writer;
  writer.inMemory = true;
  BeginTapFile(run, writer, nullptr);
  std::vector<TapeBlock> all;
  ProgramTapeBlocks(writer, all);
  all.insert(all.end(), blocks.begin(), blocks.end());
  return all;
}

bool Discard(void*, const uint8_t*, size_t) { return true; }

constexpr uint64_t WAV_MOST_BYTES = 0xFFFFFFFFull;

// A recording appended to: its length, after its header has been judged
// (0 for a file that was not there or is empty). False after a message.
bool JudgeRecording(RunState& run, const OutputFile& output, const WavSettings& settings,
                    const std::string& name, uint64_t& bytes) {
  struct stat st;
  bytes = 0;
  if (fstat(output.original, &st) != 0) {
    ReportSystemError(run, ("ERROR - Cannot read " + name).c_str(), name.c_str());
    return false;
  }
  if (st.st_size == 0) return true;
  uint8_t header[WAV_HEADER_BYTES] = {};
  ssize_t got = pread(output.original, header, sizeof header, 0);
  if (got < 0) {
    ReportSystemError(run, ("ERROR - Cannot read " + name).c_str(), name.c_str());
    return false;
  }
  std::string problem = WavAppendProblem(header, static_cast<uint64_t>(st.st_size), settings);
  if (problem.empty() && output.temporary.empty()) {
    // Written in place, the header could not be made whole again after a
    // failure.
    problem = "it cannot be copied beside itself to be gone on with";
  }
  if (!problem.empty()) {
    ReportError(run, "ERROR - Cannot append to %s: it is no recording to go on with (%s)\n",
                name.c_str(), problem.c_str());
    return false;
  }
  bytes = static_cast<uint64_t>(st.st_size);
  return true;
}

// The blocks' samples behind the old recording in the temporary (which
// holds a copy of it, the stream at its end), then the header with the
// new lengths. False after a message.
bool GoOnRecording(RunState& run, OutputFile& output, const WavSettings& settings,
                   uint64_t oldBytes, const std::vector<TapeBlock>& blocks,
                   const std::string& name) {
  uint64_t data = oldBytes - WAV_HEADER_BYTES +
                  WavSampleCount(blocks, settings) * (settings.bits / 8);
  if (data + WAV_HEADER_BYTES > WAV_MOST_BYTES) {
    ReportError(run, "ERROR - The recording would take %llu bytes, a WAV file at most %llu\n",
                static_cast<unsigned long long>(data + WAV_HEADER_BYTES),
                static_cast<unsigned long long>(WAV_MOST_BYTES));
    return false;
  }
  ByteSink sink = FileSink(output.stream);
  uint8_t header[WAV_HEADER_BYTES];
  PutWavHeader(header, settings, data);
  if (!WriteWavSamples(blocks, settings, sink) || std::fflush(output.stream) != 0 ||
      std::fseek(output.stream, 0, SEEK_SET) != 0 || !Put(sink, header, sizeof header)) {
    ReportSystemError(run, "ERROR - Write error", name.c_str());
    return false;
  }
  return true;
}

}  // namespace

bool CheckMediumRequest(RunState& run, const CommandLine& cl) {
  const MediumFormatInfo& info = MediumInfo(cl.format);
  if (cl.medium.boot && !info.bootName) {
    ReportError(run, "ERROR - --boot needs a medium with a boot file (--format=dsk, trd, scl "
                     "or mdr); %s has none\n", info.name);
    return false;
  }
  if (info.programOnly && !cl.blocks.empty()) {
    ReportError(run, "ERROR - --format=%s holds the program alone: no blocks behind it "
                     "(--code, --screen, --headerless, --block)\n", info.name);
    return false;
  }
  if (info.programOnly && cl.append) {
    ReportError(run, "ERROR - --append does not take --format=%s: the file holds the program "
                     "alone\n", info.name);
    return false;
  }
  return true;
}

int ConvertToMedium(RunState& run, const CommandLine& cl, FILE* source,
                    const std::string& outputName, std::vector<TapeBlock>& blocks) {
  const bool gnu = run.settings.gnuDiagnostics;
  const bool chatter = !run.settings.quiet && !gnu;
  const std::string writtenName = outputName == "-" ? "<stdout>" : outputName;
  auto fail = [&] {
    if (gnu) FlushMessages(run);
    std::fflush(run.messageStream);
    return 1;
  };
  MediumOptions options = cl.medium;
  options.outputName = writtenName;
  options.fallbackName = FallbackName(cl, outputName);

  // An image appended to is locked and read here, and judged with the
  // blocks and names before the listing is read; it is written whole again
  // at the end.
  OutputFile output;
  if (!OpenOutputFile(outputName, output, cl.append ? OutputMode::APPEND : OutputMode::REPLACE)) {
    ReportSystemError(run, cl.append ? "ERROR - Cannot open output file"
                                     : "ERROR - Cannot create output file",
                      outputName.c_str());
    return fail();
  }
  std::vector<uint8_t> existing;
  const bool recording = cl.format == MediumFormat::WAV;
  const WavSettings wav{options.wavRate, options.wavBits};
  uint64_t recordingBytes = 0;
  if (recording && output.original >= 0) {
    if (!JudgeRecording(run, output, wav, writtenName, recordingBytes)) {
      AbandonOutputFile(output);
      return fail();
    }
  } else if (output.original >= 0) {
    if (!ReadWhole(output.original, existing)) {
      ReportSystemError(run, ("ERROR - Cannot read " + outputName).c_str(), outputName.c_str());
      AbandonOutputFile(output);
      return fail();
    }
    // A file that was not there, or is empty, is a new image.
    if (!existing.empty()) options.existing = &existing;
  }
  if (cl.format != MediumFormat::WAV) {
    ByteSink discard;
    discard.write = Discard;
    if (!WriteMedium(run, cl.format, options, Placeholder(run, blocks), discard)) {
      AbandonOutputFile(output);
      return fail();
    }
  }

  TapWriter writer;
  writer.inMemory = true;
  bool wholeTape = cl.append || !cl.blocks.empty();
  bool checkLoader = (wholeTape || cl.checkLoader) && !run.settings.noWarnings &&
                     run.settings.syntaxCheck;
  std::vector<uint8_t> program;
  BeginTapFile(run, writer, nullptr);
  ConvertListing(run, source, writer, nullptr, checkLoader ? &program : nullptr);
  if (chatter) {
    std::fputs("\r                                     \r", run.messageStream);
    std::fflush(run.messageStream);
  }
  if (checkLoader && run.conversion.conversionOk) {
    // On a tape appended to, the blocks already there count first; the
    // files of a disk or cartridge have no such order.
    LoaderTape tape{3, true};
    TzxContents before;
    if (cl.format == MediumFormat::TZX && options.existing &&
        TzxProblem(*options.existing, &before).empty()) {
      tape = LoaderTape{before.dataBlocks + 3, !before.holdsProgram};
    }
    CheckLoader(run, program, blocks, tape);
  }
  // A failed conversion adds nothing: the image stays as it was.
  if (cl.append && !run.conversion.conversionOk) {
    AbandonOutputFile(output);
    if (!run.settings.quiet) PrintSummary(run);
    return fail();
  }
  // The blocks move behind the program rather than being copied: a long
  // recording's memory is its blocks and a buffer, nothing more.
  std::vector<TapeBlock> all;
  ProgramTapeBlocks(writer, all);
  for (TapeBlock& block : blocks) all.push_back(std::move(block));
  // The temporary of an append starts as a copy of the image; the encoder
  // writes the image whole. Written in place, the old bytes cannot be
  // taken back, so the file is replaced as a new output would be.
  if (options.existing) {
    bool rewound = !output.temporary.empty() && std::fflush(output.stream) == 0 &&
                   ftruncate(fileno(output.stream), 0) == 0 &&
                   std::fseek(output.stream, 0, SEEK_SET) == 0;
    if (!rewound) {
      AbandonOutputFile(output);
      if (!OpenOutputFile(outputName, output, OutputMode::REPLACE)) {
        ReportSystemError(run, "ERROR - Cannot open output file", outputName.c_str());
        return fail();
      }
    }
  }
  ByteSink sink = FileSink(output.stream);
  bool written = recordingBytes > 0
                     ? GoOnRecording(run, output, wav, recordingBytes, all, writtenName)
                     : WriteMedium(run, cl.format, options, all, sink);
  if (!written) {
    AbandonOutputFile(output);
    return fail();
  }
  if (!run.settings.quiet) PrintSummary(run);
  if (gnu) FlushMessages(run);
  std::fflush(run.messageStream);
  if (!CommitOutputFile(output)) {
    ReportSystemError(run, "ERROR - Write error", writtenName.c_str());
    return 1;
  }
  return run.conversion.conversionOk ? 0 : 1;
}
