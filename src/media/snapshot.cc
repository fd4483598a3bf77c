#include "media/snapshot.h"

namespace {

constexpr unsigned VARS = 23627, PROG = 23635, E_LINE = 23641;
// The lowest PROG: the system variables end at 23734, the channels behind.
constexpr unsigned LOWEST_PROG = 23734;

unsigned MemoryWord(const std::string& memory, unsigned address) {
  return Word(memory, address - RAM_START);
}

}  // namespace

bool AddSnapshotProgram(const std::string& memory, Medium& medium, std::string& error) {
  medium.snapshot = true;
  unsigned prog = MemoryWord(memory, PROG), vars = MemoryWord(memory, VARS),
           eLine = MemoryWord(memory, E_LINE);
  if (prog < LOWEST_PROG || vars < prog || eLine <= vars) {
    error = "holds no BASIC program: its system variables PROG, VARS and E_LINE are " +
            std::to_string(prog) + ", " + std::to_string(vars) + " and " + std::to_string(eLine);
    return false;
  }
  if (vars == prog) {
    error = "holds no BASIC program: PROG and VARS are both " + std::to_string(prog);
    return false;
  }
  std::string program = memory.substr(prog - RAM_START, vars - prog);
  AddTapeFile(medium, 0, "", program, 32768, static_cast<unsigned>(program.size()),
              " (in memory from " + std::to_string(prog) + ")");
  // The byte 0x80 before E_LINE ends the variables area.
  unsigned variables = eLine - vars - 1;
  if (variables > 0) {
    medium.notes.push_back("The snapshot's variables (" + std::to_string(variables) +
                           " bytes from " + std::to_string(vars) +
                           ") are not listed: a rebuilt program starts without them");
  }
  return true;
}

size_t UnpackZ80(const std::string& in, size_t from, size_t limit, bool v1, std::string& out) {
  size_t pos = from;
  while (pos < in.size() && out.size() < limit) {
    if (v1 && in.size() - pos >= 4 && in.compare(pos, 4, std::string("\0\xED\xED\0", 4)) == 0) {
      return pos + 4 - from;
    }
    if (in.size() - pos >= 4 && Byte(in, pos) == 0xED && Byte(in, pos + 1) == 0xED) {
      size_t count = Byte(in, pos + 2);
      if (count > limit - out.size()) count = limit - out.size();
      out.append(count, in[pos + 3]);
      pos += 4;
    } else {
      out += in[pos++];
    }
  }
  return pos - from;
}
