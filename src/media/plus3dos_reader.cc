#include "media/plus3dos_reader.h"

#include "media/plus3dos_header.h"

namespace {

const uint8_t* Bytes(const std::string& file) {
  return reinterpret_cast<const uint8_t*>(file.data());
}

// What is wrong with the header, or "" when nothing.
std::string HeaderFault(const std::string& file) {
  if (file.size() < PLUS3DOS_HEADER_BYTES) return "is cut short in its +3DOS header";
  Plus3DosHeader fields;
  if (!ReadPlus3DosHeader(Bytes(file), file.size(), fields)) {
    return "has a +3DOS header with a wrong checksum";
  }
  return "";
}

// The header's file as tape blocks; "" or what is wrong.
std::string AddFile(const std::string& file, const std::string& name, const std::string& place,
                    Medium& medium) {
  Plus3DosHeader fields;
  ReadPlus3DosHeader(Bytes(file), file.size(), fields);
  unsigned type = fields.type;
  unsigned length = fields.length;
  std::string data = file.substr(PLUS3DOS_HEADER_BYTES, length);
  std::string cut;
  if (data.size() < length) {
    cut = "holds " + std::to_string(data.size()) + " of the " + std::to_string(length) +
          " bytes its header gives";
  }
  if (type > 3) return "is of file type " + std::to_string(type) + ", which no tape holds";
  AddTapeFile(medium, static_cast<uint8_t>(type), name, data, fields.param1, fields.param2,
              place);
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
  return file.size() >= sizeof PLUS3DOS_SIGNATURE + 1 &&
         file.compare(0, sizeof PLUS3DOS_SIGNATURE, PLUS3DOS_SIGNATURE,
                      sizeof PLUS3DOS_SIGNATURE) == 0 &&
         Byte(file, sizeof PLUS3DOS_SIGNATURE) == PLUS3DOS_SOFT_EOF;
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
