// Microdrive cartridges written through libspectrum (Fuse's library, its C
// interface): the sectors laid out as the Interface 1 saves a file, each
// sector's checksums judged by libspectrum, the image written by its MDR
// writer. The lister gathers the records in record order, wherever the
// sectors are.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "media/media_support.h"

#ifdef TAMBRIX_HAVE_LIBSPECTRUM
#include <libspectrum.h>
#endif

namespace {

#ifdef TAMBRIX_HAVE_LIBSPECTRUM

unsigned Sum255(const std::string& bytes) {
  unsigned sum = 0;
  for (char c : bytes) sum = (sum + static_cast<uint8_t>(c)) % 255;
  return sum;
}

std::string W16(unsigned v) { return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; }

struct Cartridge {
  libspectrum_microdrive* drive = libspectrum_microdrive_alloc();
  ~Cartridge() { libspectrum_microdrive_free(drive); }

  // One sector: index in the image, its number, the record of a file.
  void Sector(size_t index, unsigned number, const std::string& name, unsigned record,
              bool last, const std::string& data) {
    std::string header = std::string(1, '\x01') + static_cast<char>(number) + W16(0) + "CART      ";
    header += static_cast<char>(Sum255(header));
    std::string padded = name;
    padded.resize(10, ' ');
    std::string descriptor = std::string(1, last ? '\x02' : '\x00') + static_cast<char>(record) +
                             W16(static_cast<unsigned>(data.size())) + padded;
    descriptor += static_cast<char>(Sum255(descriptor));
    std::string body = data;
    body.resize(512, '\0');
    body += static_cast<char>(Sum255(body));
    std::string sector = header + descriptor + body;
    for (size_t i = 0; i < sector.size(); ++i) {
      libspectrum_microdrive_set_data(drive, index * LIBSPECTRUM_MICRODRIVE_BLOCK_LEN + i,
                                      static_cast<libspectrum_byte>(sector[i]));
    }
    EXPECT_EQ(0, libspectrum_microdrive_checksum(drive, static_cast<libspectrum_byte>(index)))
        << "sector " << index;
  }

  // A file as the Interface 1 saves it: its header's nine bytes, then the
  // data, 512 bytes a record; the records into the sectors given.
  void File(const std::string& name, const std::string& header9, const std::string& data,
            const std::vector<size_t>& sectors) {
    std::string bytes = header9 + data;
    size_t records = (bytes.size() + 511) / 512;
    ASSERT_LE(records, sectors.size());
    for (size_t r = 0; r < records; ++r) {
      Sector(sectors[r], 254 - static_cast<unsigned>(sectors[r]), name, static_cast<unsigned>(r),
             r + 1 == records, bytes.substr(r * 512, 512));
    }
  }

  std::string Image() {
    libspectrum_microdrive_set_cartridge_len(drive, LIBSPECTRUM_MICRODRIVE_BLOCK_MAX);
    libspectrum_byte* buffer = nullptr;
    size_t length = 0;
    libspectrum_microdrive_mdr_write(drive, &buffer, &length);
    std::string image(reinterpret_cast<char*>(buffer), length);
    libspectrum_free(buffer);
    return image;
  }
};

TEST(Cartridges, LibspectrumMdrListsAsTheTapInRecordOrder) {
  ASSERT_EQ(LIBSPECTRUM_ERROR_NONE, libspectrum_init());
  for (const auto& [name, listing] : TestListings()) {
    SCOPED_TRACE(name);
    Scratch scratch;
    std::string tap = MakeTap(scratch, name, listing);
    std::vector<std::string> blocks = TapBlocks(tap);
    std::string header = blocks[0].substr(1, 17), data = blocks[1].substr(1, blocks[1].size() - 2);
    Listed fromTap = ListIn(scratch, {name + ".tap"});
    Cartridge cartridge;
    // Free sectors first: formatted, no record.
    for (size_t s = 0; s < 254; ++s) cartridge.Sector(s, 254 - static_cast<unsigned>(s), "", 0, false, "");
    // type, length, start (23813 as the Interface 1 gives), program length, autostart.
    std::string nine = std::string(1, '\0') + header.substr(11, 2) + W16(23813) +
                       header.substr(15, 2) + header.substr(13, 2);
    // The records in sectors of falling, scattered index.
    cartridge.File(name, nine, data, {200, 17, 90, 3, 150, 60, 240, 120, 30, 180, 5, 77, 222, 101,
                                      44, 8, 133, 66, 199, 12, 250, 34, 160, 88});
    cartridge.File("code", std::string(1, '\x03') + W16(3) + W16(32768) + W16(0xFFFF) + W16(0xFFFF),
                   "\x01\x02\x03", {210});
    scratch.Write("cart.mdr", cartridge.Image());
    Listed listed = ListIn(scratch, {"cart.mdr"});
    EXPECT_EQ(0, listed.exitStatus) << listed.err;
    EXPECT_EQ(fromTap.out, listed.out);
    std::string padded = name;
    padded.resize(10, ' ');
    EXPECT_NE(std::string::npos, listed.err.find("Program \"" + padded + "\": tambrix")) << listed.err;
    EXPECT_NE(std::string::npos,
              listed.err.find("(file code) is not a program (Bytes \"code      \"), skipped"))
        << listed.err;
  }
}

#else

TEST(Cartridges, LibspectrumMdrListsAsTheTapInRecordOrder) {
  if (ToolsRequired()) FAIL() << "libspectrum-dev is missing (required)";
  GTEST_SKIP() << "libspectrum-dev is not installed";
}

#endif

}  // namespace
