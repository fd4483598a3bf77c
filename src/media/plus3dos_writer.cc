#include "media/plus3dos_writer.h"

#include <cstring>

#include "media/plus3dos_header.h"

std::vector<uint8_t> Plus3DosFile(const MediumFile& file) {
  Plus3DosHeader fields;
  fields.fileLength = static_cast<uint32_t>(PLUS3DOS_HEADER_BYTES + file.data.size());
  fields.type = file.type;
  fields.length = file.length;
  fields.param1 = file.param1;
  fields.param2 = file.param2;
  uint8_t header[PLUS3DOS_HEADER_BYTES];
  PutPlus3DosHeader(fields, header);
  std::vector<uint8_t> bytes(PLUS3DOS_HEADER_BYTES + file.data.size());
  std::memcpy(bytes.data(), header, PLUS3DOS_HEADER_BYTES);
  if (!file.data.empty()) {
    std::memcpy(bytes.data() + PLUS3DOS_HEADER_BYTES, file.data.data(), file.data.size());
  }
  return bytes;
}

bool WritePlus3Dos(const MediumFile& file, ByteSink& sink) {
  return Put(sink, Plus3DosFile(file));
}
