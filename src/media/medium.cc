#include "media/medium.h"

#include <cstring>

#include "base/report.h"
#include "media/dsk_writer.h"
#include "media/mdr_writer.h"
#include "media/medium_files.h"
#include "media/plus3dos_writer.h"
#include "media/raw_writer.h"
#include "media/scl_writer.h"
#include "media/trd_writer.h"
#include "media/tzx_writer.h"
#include "media/wav_writer.h"

namespace {

// ORDER MediumFormat
constexpr MediumFormatInfo kFormats[] = {
    {MediumFormat::TAP, "tap", ".tap", false, nullptr},
    {MediumFormat::TZX, "tzx", ".tzx", false, nullptr},
    {MediumFormat::WAV, "wav", ".wav", false, nullptr},
    {MediumFormat::PLUS3DOS, "plus3dos", ".p3d", true, nullptr},
    {MediumFormat::RAW, "raw", ".raw", true, nullptr},
    {MediumFormat::DSK, "dsk", ".dsk", false, "DISK"},
    {MediumFormat::TRD, "trd", ".trd", false, "boot"},
    {MediumFormat::SCL, "scl", ".scl", false, "boot"},
    {MediumFormat::MDR, "mdr", ".mdr", false, "run"},
};
static_assert(sizeof kFormats / sizeof kFormats[0] == static_cast<size_t>(MediumFormat::MDR) + 1);
constexpr bool InFormatOrder() {
  for (size_t i = 0; i < sizeof kFormats / sizeof kFormats[0]; ++i) {
    if (static_cast<size_t>(kFormats[i].format) != i) return false;
  }
  return true;
}
static_assert(InFormatOrder(), "kFormats is indexed by MediumFormat");

constexpr uint64_t WAV_MOST_BYTES = 0xFFFFFFFFull;

bool WriteFailed(RunState& run, const MediumOptions& options) {
  ReportSystemError(run, "ERROR - Write error", options.outputName.c_str());
  return false;
}

}  // namespace

const MediumFormatInfo* FindMediumFormat(const char* name) {
  for (const MediumFormatInfo& info : kFormats) {
    if (std::strcmp(info.name, name) == 0) return &info;
  }
  return nullptr;
}

const MediumFormatInfo& MediumInfo(MediumFormat format) {
  return kFormats[static_cast<size_t>(format)];
}

bool WriteMedium(RunState& run, MediumFormat format, const MediumOptions& options,
                 const std::vector<TapeBlock>& blocks, ByteSink& sink) {
  const MediumFormatInfo& info = MediumInfo(format);
  const char* output = options.outputName.c_str();
  if (format == MediumFormat::TAP) {
    // The driver streams its TAPs itself; this is the same image whole.
    std::vector<uint8_t> tap;
    if (options.existing) tap = *options.existing;
    AppendTapBlocks(blocks, tap);
    return Put(sink, tap) || WriteFailed(run, options);
  }
  if (format == MediumFormat::TZX) {
    bool fresh = !options.existing || options.existing->empty();
    if (!fresh) {
      std::string problem = TzxProblem(*options.existing);
      if (!problem.empty()) {
        ReportError(run, "ERROR - Cannot append to %s: it is no TZX file (%s)\n", output,
                    problem.c_str());
        return false;
      }
      if (!Put(sink, *options.existing)) return WriteFailed(run, options);
    }
    TzxInfo tzx{options.title, options.author, options.year};
    return WriteTzx(blocks, tzx, fresh, sink) || WriteFailed(run, options);
  }
  if (format == MediumFormat::WAV) {
    WavSettings settings{options.wavRate, options.wavBits};
    uint64_t bytes = WavFileBytes(blocks, settings);
    if (bytes > WAV_MOST_BYTES) {
      ReportError(run, "ERROR - The recording would take %llu bytes, a WAV file at most %llu\n",
                  static_cast<unsigned long long>(bytes),
                  static_cast<unsigned long long>(WAV_MOST_BYTES));
      return false;
    }
    return WriteWav(blocks, settings, sink) || WriteFailed(run, options);
  }
  std::vector<MediumFile> files;
  int fault = 0;
  std::string why;
  if (!PairMediumFiles(blocks, files, fault, why)) {
    ReportError(run, "ERROR - Block %d of the tape is %s: --format=%s holds only files with "
                     "their headers\n", fault, why.c_str(), info.name);
    return false;
  }
  // The driver's blocks always begin with the program's header and data.
  if (files.empty() || files[0].type != FILE_TYPE_PROGRAM) {
    ReportError(run, "ERROR - The tape for %s begins with no program\n", output);
    return false;
  }
  MediumFile& program = files[0];
  if (options.boot && info.bootName) {
    program.name = info.bootName;
  } else if (program.name.empty()) {
    program.name = options.fallbackName;
  }
  if (info.programOnly) {
    bool ok = format == MediumFormat::RAW ? WriteRaw(program, sink) : WritePlus3Dos(program, sink);
    return ok || WriteFailed(run, options);
  }
  std::vector<uint8_t> image;
  bool built = false;
  switch (format) {
    case MediumFormat::DSK: built = BuildDskImage(run, files, options, image); break;
    case MediumFormat::TRD: built = BuildTrdImage(run, files, options, image); break;
    case MediumFormat::SCL: built = BuildSclImage(run, files, options, image); break;
    case MediumFormat::MDR: built = BuildMdrImage(run, files, options, image); break;
    default: break;
  }
  if (!built) return false;
  return Put(sink, image) || WriteFailed(run, options);
}
