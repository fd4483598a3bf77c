#include "media/plus3dos_reader.h"

#include "media/plus3dos_header.h"

namespace {

// What is wrong with the header, or "" when nothing.
std::string HeaderFault(const std::string& file) {
  using namespace plus3dos;
  if (file.size() < HEADER_BYTES) return "is cut short in its +3DOS header";
  unsigned sum = 0;
  for (size_t i = 0; i < CHECKSUM; ++i) sum += Byte(file, i);
  if ((sum & 0xFF) != Byte(file, CHECKSUM)) return "has a +3DOS header with a wrong checksum";
  return "";
}

// The header's file as tape blocks; "" or what is wrong.
std::string AddFile(const std::string& file, const std::string& name, const std::string& place,
                    Medium& medium) {
  using namespace plus3dos;
  unsigned type = Byte(file, TYPE);
  unsigned length = Word(file, DATA_LENGTH);
  std::string data = file.substr(HEADER_BYTES, length);
  std::string cut;
  if (data.size() < length) {
    cut = "holds " + std::to_string(data.size()) + " of the " + std::to_string(length) +
          " bytes its header gives";
  }
  if (type > 3) return "is of file type " + std::to_string(type) + ", which no tape holds";
  AddTapeFile(medium, static_cast<uint8_t>(type), name, data, Word(file, PARAMETER1),
              Word(file, PARAMETER2), place);
  // The data block as the file holds it, so that the lister warns of a cut file.
  if (!cut.empty()) {
    TapBlock& block = medium.tape.blocks.back();
    block.length = length + 2;
    block.bytes.pop_back();
    block.cut = true;
  }
  return cut;
}

}  // namespace

bool IsPlus3dosFile(const std::string& file) {
  return file.size() >= plus3dos::SIGNATURE_LENGTH &&
         file.compare(0, plus3dos::SIGNATURE_LENGTH, plus3dos::SIGNATURE) == 0;
}

bool ReadPlus3dosFile(const std::string& file, Medium& medium, std::string& error) {
  medium.kind = MediumKind::PLUS3DOS;
  std::string fault = HeaderFault(file);
  if (fault.empty()) fault = AddFile(file, "", "", medium);
  if (!fault.empty() && medium.tape.blocks.empty()) {
    error = "is a +3DOS file that " + fault;
    return false;
  }
  if (!fault.empty()) medium.notes.push_back("The +3DOS file " + fault);
  return true;
}

void AddPlus3dosFile(const std::string& file, const std::string& name, const std::string& place,
                     Medium& medium) {
  std::string fault = IsPlus3dosFile(file) ? HeaderFault(file) : "has no +3DOS header";
  size_t before = medium.tape.blocks.size();
  if (fault.empty()) fault = AddFile(file, name, place, medium);
  if (fault.empty()) return;
  medium.notes.push_back("File " + name + " " + fault +
                         (medium.tape.blocks.size() == before ? ", skipped" : ""));
}
