#include "media/sna_reader.h"

#include "media/snapshot.h"

namespace {

constexpr size_t HEADER = 27;
constexpr size_t SNA48 = HEADER + RAM_BYTES;
// The 128K's PC, port 7FFD and TR-DOS bytes, then five banks (or six
// when the paged one is bank 2 or 5 and comes again).
constexpr size_t SNA128 = SNA48 + 4 + 5 * 16384;
constexpr size_t SNA128_LONG = SNA128 + 16384;

}  // namespace

bool IsSnaFile(const std::string& file) {
  return file.size() == SNA48 || file.size() == SNA128 || file.size() == SNA128_LONG;
}

bool ReadSnaFile(const std::string& file, Medium& medium, std::string& error) {
  medium.kind = MediumKind::SNA;
  if (file.size() < SNA48) {
    error = "is an .sna snapshot cut short";
    return false;
  }
  return AddSnapshotProgram(file.substr(HEADER, RAM_BYTES), medium, error);
}
