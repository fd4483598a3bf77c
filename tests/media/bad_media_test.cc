// Media from anywhere: cut files, lengths and offsets that lie, tapes that
// loop for ever, compressed data that expands without bound, catalogues
// that point outside the disk, records that come again, recordings of
// silence and noise. Each gives a clear error or note, never a crash, a
// hang or unbounded memory.
#include <gtest/gtest.h>
#include <zlib.h>

// GCC 12 takes its own operator+ of a literal and a string for an
// overlapping copy (a false positive of -Wrestrict); the cases are built so.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wrestrict"
#endif

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "media/media_support.h"

namespace {

std::string W16(unsigned v) { return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8 & 0xFF)}; }
std::string W32(unsigned long v) { return W16(v & 0xFFFF) + W16(v >> 16 & 0xFFFF); }

// zlib's stream of `zeros` zero bytes, made piece by piece.
std::string Deflated(size_t zeros) {
  z_stream stream = {};
  deflateInit(&stream, 9);
  std::string in(1 << 20, '\0'), out;
  char piece[65536];
  while (true) {
    size_t take = zeros < in.size() ? zeros : in.size();
    zeros -= take;
    stream.next_in = reinterpret_cast<Bytef*>(in.data());
    stream.avail_in = static_cast<uInt>(take);
    int flush = zeros == 0 ? Z_FINISH : Z_NO_FLUSH;
    int status;
    do {
      stream.next_out = reinterpret_cast<Bytef*>(piece);
      stream.avail_out = sizeof piece;
      status = deflate(&stream, flush);
      out.append(piece, sizeof piece - stream.avail_out);
    } while (stream.avail_out == 0);
    if (flush == Z_FINISH && status == Z_STREAM_END) break;
  }
  deflateEnd(&stream);
  return out;
}

std::string Wav(unsigned rate, unsigned bits, unsigned format, const std::string& samples,
                unsigned long dataLength) {
  unsigned frame = bits / 8;
  return "RIFF" + W32(36 + samples.size()) + "WAVEfmt " + W32(16) + W16(format) + W16(1) +
         W32(rate) + W32(rate * frame) + W16(frame) + W16(bits) + "data" + W32(dataLength) + samples;
}

std::string Noise(size_t n) {
  std::string s;
  unsigned x = 12345;
  for (size_t i = 0; i < n; ++i) {
    x = x * 1103515245 + 12345;
    s += static_cast<char>(x >> 16);
  }
  return s;
}

struct BadCase {
  const char* name;
  std::function<std::string(const std::string& tap)> make;  // from a good TAP
  int exitStatus;
  const char* err;  // a part of standard error
};

std::string Tzx(const std::string& blocks) { return std::string("ZXTape!\x1A\x01\x14", 10) + blocks; }
std::string Standard(const std::string& block) { return "\x10" + W16(1000) + W16(static_cast<unsigned>(block.size())) + block; }

const BadCase kCases[] = {
    {"TZX cut inside a block",
     [](const std::string& tap) {
       auto b = TapBlocks(tap);
       std::string t = Tzx(Standard(b[0]) + Standard(b[1]));
       return t.substr(0, t.size() - 10);
     },
     1, "TZX block 2 (ID 10) says it holds"},
    {"TZX length that lies",
     [](const std::string& tap) { return Tzx(Standard(TapBlocks(tap)[0]) + "\x10" + W16(0) + W16(0xFFFF) + "ab"); },
     1, "more than the file has left"},
    {"TZX loop for ever and a jump to itself",
     [](const std::string& tap) {
       auto b = TapBlocks(tap);
       return Tzx("\x24" + W16(65535) + Standard(b[0]) + Standard(b[1]) + "\x25" + "\x23" + W16(0));
     },
     0, "jumps, loops and calls are not followed"},
    {"TZX of version 2",
     [](const std::string&) { return std::string("ZXTape!\x1A\x02\x00", 10); }, 1,
     "is a TZX file of version 2.0 (1.x is read)"},
    {"TZX block of an unknown kind",
     [](const std::string& tap) {
       auto b = TapBlocks(tap);
       return Tzx("\x7F" + W32(3) + "abc" + Standard(b[0]) + Standard(b[1]));
     },
     0, "TZX block 1 (ID 7F) is of a kind this reader does not know, skipped"},
    {"CSW whose Z-RLE expands beyond its bound",
     [](const std::string&) {
       std::string csw = std::string("Compressed Square Wave\x1A\x02\x00", 25);
       csw += W32(44100) + W32(0) + std::string("\x02\x00\x00", 3) + std::string(16, ' ');
       return csw + Deflated(size_t{300} << 20);
     },
     1, "expand beyond 256 MiB"},
    {"CSW with a damaged zlib stream",
     [](const std::string&) {
       std::string csw = std::string("Compressed Square Wave\x1A\x02\x00", 25);
       csw += W32(44100) + W32(0) + std::string("\x02\x00\x00", 3) + std::string(16, ' ');
       return csw + "\x78\x9C\xFF\xFF\xFF";
     },
     1, "holds a damaged or cut zlib stream"},
    {"PZX block whose size lies",
     [](const std::string&) { return std::string("PZXT\x02\x00\x00\x00\x01\x00", 10) + "DATA" + W32(1 << 30); },
     1, "PZX block 2 (DATA) says it holds"},
    {"SZX page that expands beyond 16 KiB",
     [](const std::string& tap) {
       std::string memory = MemoryWith(tap);
       std::string szx = std::string("ZXST\x01\x04\x01\x00", 8);
       std::string page5 = Deflated(1 << 20);
       szx += "RAMP" + W32(3 + page5.size()) + W16(1) + "\x05" + page5;
       return szx;
     },
     1, "RAM page 5 of the snapshot expands beyond 16 KiB"},
    {".z80 page that runs past the end",
     [](const std::string& tap) {
       std::string z80 = Z80v2Of(MemoryWith(tap));
       return z80.substr(0, z80.size() - 100);
     },
     0, "of the snapshot is cut short"},
    {"snapshot whose system variables hold no program",
     [](const std::string&) { return Sna48Of(std::string(49152, '\x01')); }, 1,
     "holds no BASIC program: its system variables PROG, VARS and E_LINE are"},
    {"+3DOS file with a wrong checksum",
     [](const std::string& tap) {
       auto b = TapBlocks(tap);
       std::string p3 = Plus3dosOf(b[0], b[1].substr(1, b[1].size() - 2));
       p3[127] = static_cast<char>(p3[127] + 1);
       return p3;
     },
     1, "is a +3DOS file that has a +3DOS header with a wrong checksum"},
    {"+3DOS file cut short",
     [](const std::string& tap) {
       auto b = TapBlocks(tap);
       std::string p3 = Plus3dosOf(b[0], b[1].substr(1, b[1].size() - 2));
       return p3.substr(0, p3.size() - 5);
     },
     3, "is cut short: the file holds"},
    {"SCL with more files than it holds",
     [](const std::string&) { return std::string("SINCLAIR\xFF", 9) + "abc"; }, 1,
     "is an SCL archive cut short in its catalogue"},
    {"TRD whose catalogue points outside the disk",
     [](const std::string&) {
       std::string trd(9 * 256, '\0');
       trd.replace(0, 16, std::string("prog    B\x10\x00\x10\x00\x01\x00\xC8", 16));
       trd[0x8E7] = 0x10;
       return trd;
     },
     1, "The catalogue places file \"prog    \" outside the disk, skipped"},
    {"DSK whose directory names blocks outside the disk",
     [](const std::string&) {
       // One track of the container, the directory's sector first, too few
       // blocks for the file's.
       std::string dsk = "MV - CPCEMU Disk-File\r\nDisk-Info\r\n";
       dsk.resize(0x30, '\0');
       dsk += std::string("\x02\x01", 2) + W16(256 + 9 * 512);
       dsk.resize(256, '\0');
       for (int t = 0; t < 2; ++t) {
         std::string track = "Track-Info\r\n";
         track.resize(0x10, '\0');
         track += static_cast<char>(t);
         track += std::string("\x00\x00\x00\x02\x09\x2A\xE5", 7);
         for (int s = 1; s <= 9; ++s) track += std::string{static_cast<char>(t), 0, static_cast<char>(s), 2, 0, 0, 0, 0};
         track.resize(256, '\0');
         std::string sectors(9 * 512, '\xE5');
         if (t == 1) {
           std::string entry = std::string(1, '\0') + "PROG    BAS" + std::string(4, '\0');
           entry += std::string("\x02\xFA", 2) + std::string(14, '\0');
           sectors.replace(0, 32, entry);
         }
         dsk += track + sectors;
       }
       return dsk;
     },
     1, "File PROG.BAS's directory entries name blocks outside the disk"},
    {"MDR records that come again and a file that lacks one",
     [](const std::string&) {
       std::string mdr;
       auto sum = [](const std::string& s) {
         unsigned c = 0;
         for (char b : s) c = (c + static_cast<uint8_t>(b)) % 255;
         return static_cast<char>(c);
       };
       for (int s = 0; s < 254; ++s) {
         std::string header = std::string(1, '\x01') + static_cast<char>(254 - s) + W16(0) + "CART      ";
         header += sum(header);
         unsigned record = s % 2 ? 0 : 2;  // records 0 and 2 again and again, never 1
         std::string descriptor = std::string(1, record == 2 ? '\x02' : '\x00') +
                                  static_cast<char>(record) + W16(512) + "loop      ";
         descriptor += sum(descriptor);
         std::string data(512, '\x01');
         mdr += header + descriptor + data + sum(data);
       }
       return mdr + '\0';
     },
     1, "records of the cartridge come again in other sectors"},
    {"WAV of silence",
     [](const std::string&) { return Wav(44100, 8, 1, std::string(44100 * 5, '\x80'), 44100 * 5); },
     1, "holds no block a Spectrum would load"},
    {"WAV of white noise",
     [](const std::string&) { return Wav(44100, 16, 1, Noise(44100 * 2 * 5), 44100 * 2 * 5); }, 1,
     "holds no block a Spectrum would load"},
    {"WAV of float samples",
     [](const std::string&) { return Wav(44100, 32, 3, std::string(400, '\0'), 400); }, 1,
     "is a WAV file of sample format 3, not PCM"},
    {"WAV at 4000 samples a second",
     [](const std::string&) { return Wav(4000, 8, 1, std::string(400, '\x80'), 400); }, 1,
     "is a WAV file of 4000 samples a second (8000 to 192000 are read)"},
    {"WAV whose data chunk claims more than the file holds",
     [](const std::string&) { return Wav(8000, 8, 1, std::string(400, '\x80'), 0x7FFFFFFF); }, 1,
     "holds no block a Spectrum would load"},
    {"WAV without a data chunk",
     [](const std::string&) { return std::string("RIFF\x04\x00\x00\x00WAVE", 12); }, 1,
     "is a WAV file without a data chunk"},
};

TEST(BadMedia, EachGivesAClearMessage) {
  Scratch scratch;
  std::string tap = MakeTap(scratch, "hello", TestListings()[0].second);
  for (const BadCase& c : kCases) {
    SCOPED_TRACE(c.name);
    scratch.Write("bad.img", c.make(tap));
    Listed listed = ListIn(scratch, {"bad.img"});
    EXPECT_EQ(c.exitStatus, listed.exitStatus) << listed.err;
    EXPECT_NE(std::string::npos, listed.err.find(c.err)) << listed.err;
  }
}

}  // namespace
