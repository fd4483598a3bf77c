#include "media/pzx_reader.h"

bool IsPzxFile(const std::string& file) {
  return file.size() >= 4 && file.compare(0, 4, "PZXT") == 0;
}

bool ReadPzxFile(const std::string& file, Medium& medium, std::string& error) {
  medium.kind = MediumKind::PZX;
  size_t pos = 0;
  int index = 0;
  while (pos < file.size()) {
    ++index;
    std::string about = "PZX block " + std::to_string(index);
    if (file.size() - pos < 8) {
      medium.notes.push_back(about + " is cut short in its tag: the tape is read up to it");
      break;
    }
    std::string tag = file.substr(pos, 4);
    unsigned long long size = Dword(file, pos + 4);
    if (size > file.size() - pos - 8) {
      if (index == 1) {
        error = "is a PZX file whose header block runs past its end";
        return false;
      }
      medium.notes.push_back(about + " (" + tag + ") says it holds " + std::to_string(size) +
                             " bytes, more than the file has left: the tape is read up to it");
      break;
    }
    std::string body = file.substr(pos + 8, static_cast<size_t>(size));
    pos += 8 + static_cast<size_t>(size);
    if (index == 1) {
      if (body.size() < 2 || Byte(body, 0) != 1) {
        error = "is a PZX file of a version other than 1";
        return false;
      }
      continue;
    }
    if (tag != "DATA") continue;  // PULS, PAUS, BRWS, STOP and the unknown carry no bytes
    if (body.size() < 8) {
      medium.notes.push_back(about + " (DATA) is too short for its own fields, skipped");
      continue;
    }
    unsigned long long bitCount = Dword(body, 0) & 0x7FFFFFFFu;
    size_t fields = 8 + 2 * (Byte(body, 6) + Byte(body, 7));
    unsigned long long byteCount = (bitCount + 7) / 8;
    if (fields > body.size() || byteCount > body.size() - fields) {
      medium.notes.push_back(about + " (DATA) says it holds more bits than it has, skipped");
      continue;
    }
    if (bitCount % 8 != 0) {
      medium.notes.push_back(about + " (DATA) ends with " + std::to_string(bitCount % 8) +
                             " bits of a byte; the byte is read whole");
    }
    if (byteCount == 0) continue;
    BlockOrigin origin;
    origin.place = " (PZX block " + std::to_string(index) + ")";
    AddRawBlock(medium, body.substr(fields, static_cast<size_t>(byteCount)), origin);
  }
  return true;
}
