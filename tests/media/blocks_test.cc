// The values of the block options, and the bytes a block becomes.
#include "media/blocks.h"

#include <gtest/gtest.h>

#include "support/run_binary.h"

namespace {

struct CodeValueCase {
  const char* value;
  bool ok;
  const char* file;  // checked when ok
  unsigned address;
  bool haveName;
  const char* name;
};

constexpr CodeValueCase kCodeValues[] = {
    {"game.bin@32768", true, "game.bin", 32768, false, ""},
    {"game.bin@0x8000", true, "game.bin", 32768, false, ""},
    {"game.bin@0X80ff", true, "game.bin", 33023, false, ""},
    {"game.bin@$8000:GAME", true, "game.bin", 32768, true, "GAME"},
    {"game.bin@65535", true, "game.bin", 65535, false, ""},
    {"game.bin@0", true, "game.bin", 0, false, ""},  // refused later, with its file
    {"game.bin@25000:", true, "game.bin", 25000, true, ""},  // ten blanks
    {"game.bin@25000:1234567890", true, "game.bin", 25000, true, "1234567890"},
    {"game.bin@25000:a:b@c", true, "game.bin", 25000, true, "a:b@c"},
    // The first '@' followed by an address ends the file's name.
    {"me@home/x.bin@25000", true, "me@home/x.bin", 25000, false, ""},
    {"v1@2.bin@25000", true, "v1@2.bin", 25000, false, ""},
    {"v@1:a-folder/x.bin@25000:x", true, "v@1:a-folder/x.bin", 25000, true, "x"},
    {"game.bin", false, "", 0, false, ""},
    {"@25000", false, "", 0, false, ""},
    {"game.bin@", false, "", 0, false, ""},
    {"game.bin@65536", false, "", 0, false, ""},
    {"game.bin@99999999999999999999", false, "", 0, false, ""},
    {"game.bin@-1", false, "", 0, false, ""},
    {"game.bin@ 25000", false, "", 0, false, ""},
    {"game.bin@0x", false, "", 0, false, ""},
    {"game.bin@$", false, "", 0, false, ""},
    {"game.bin@0x1g", false, "", 0, false, ""},
    {"game.bin@25000:12345678901", false, "", 0, false, ""},
};

TEST(ParseCodeValue, Table) {
  for (const CodeValueCase& c : kCodeValues) {
    SCOPED_TRACE(c.value);
    BlockRequest r;
    ASSERT_EQ(c.ok, ParseCodeValue(c.value, r));
    if (!c.ok) continue;
    EXPECT_EQ(BlockKind::CODE, r.kind);
    EXPECT_EQ(c.file, r.file);
    EXPECT_EQ(c.address, r.address);
    EXPECT_EQ(c.haveName, r.haveName);
    EXPECT_EQ(c.name, r.name);
  }
}

struct ScreenValueCase {
  const char* value;
  bool ok;
  const char* file;
  bool haveName;
  const char* name;
};

constexpr ScreenValueCase kScreenValues[] = {
    {"title.scr", true, "title.scr", false, ""},
    {"title.scr:TITLE", true, "title.scr", true, "TITLE"},
    {"title.scr:", true, "title.scr", true, ""},
    // The last ':' starts the name, so a file's own ':' needs a name behind it.
    {"c:/title.scr:T", true, "c:/title.scr", true, "T"},
    {"title.scr:12345678901", false, "", false, ""},
    {":TITLE", false, "", false, ""},
    {"", false, "", false, ""},
};

TEST(ParseScreenValue, Table) {
  for (const ScreenValueCase& c : kScreenValues) {
    SCOPED_TRACE(c.value);
    BlockRequest r;
    ASSERT_EQ(c.ok, ParseScreenValue(c.value, r));
    if (!c.ok) continue;
    EXPECT_EQ(BlockKind::SCREEN, r.kind);
    EXPECT_EQ(c.file, r.file);
    EXPECT_EQ(c.haveName, r.haveName);
    EXPECT_EQ(c.name, r.name);
  }
}

TEST(ParseFileValue, TakesAnyNameButNone) {
  BlockRequest r;
  EXPECT_TRUE(ParseFileValue("a@1:b", BlockKind::HEADERLESS, r));
  EXPECT_EQ("a@1:b", r.file);
  EXPECT_EQ(BlockKind::HEADERLESS, r.kind);
  EXPECT_FALSE(ParseFileValue("", BlockKind::STORED, r));
}

TEST(DefaultBlockName, Table) {
  const std::pair<const char*, const char*> cases[] = {
      {"game.bin", "game"},
      {"games/v1.0/jet.bin", "jet"},
      {"games/v1.0/jet", "jet"},
      {"a.b.c", "a.b"},
      {".hidden", ".hidden"},
      {"dir.d/", ""},
      {"averyveryverylongname.bin", "averyveryv"},
  };
  for (const auto& [file, name] : cases) {
    SCOPED_TRACE(file);
    EXPECT_EQ(name, DefaultBlockName(file));
  }
}

// Hand-worked: a CODE header for 3 bytes at 32768 named "ab", then its data.
TEST(AppendTapBlocks, HeaderAndDataBytes) {
  std::vector<TapeBlock> blocks = {
      {0x00, 0x03, 'a', 'b', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', 0x03, 0x00, 0x00, 0x80,
       0x00, 0x80},
      {0xFF, 0xC9, 0x00, 0x01},
  };
  std::vector<uint8_t> out;
  AppendTapBlocks(blocks, out);
  // 00^03^'a'^'b'^(8 blanks cancel)^03^80^80 = 03^61^62^03^00 = 03
  EXPECT_EQ("13 00 00 03 61 62 20 20 20 20 20 20 20 20 03 00 00 80 00 80 03 "
            "05 00 FF C9 00 01 37",
            ToHex(std::string(out.begin(), out.end())));
}

}  // namespace
