#include "tokeniser/number.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "base/run_state.h"
#include "support/run_binary.h"

namespace {

struct NumberCase {
  std::string text;  // WorkLine from the cursor on
  int result;
  const char* form;  // the five bytes behind the marker; unused when result < 0
  size_t length;     // characters taken as the literal
};

const std::string kZeros400(400, '0');

// Every row starts from a fresh run state; rows with result -1 print
// "Number too big".
const NumberCase kNumberCases[] = {
    // The worked examples.
    {"1", 1, "00 00 01 00 00", 1},
    {"65535", 1, "00 00 FF FF 00", 5},
    {"65536", 1, "91 00 00 00 00", 5},
    {"1.5E3", 1, "00 00 DC 05 00", 5},
    {"0.5", 1, "80 00 00 00 00", 3},
    {".5", 1, "80 00 00 00 00", 2},
    {"0.1", 1, "7D 4C CC CC CD", 3},
    {"3.5", 1, "82 60 00 00 00", 3},
    {"65535.5", 1, "90 7F FF 80 00", 7},
    {"1E10", 1, "A2 15 02 F9 00", 4},
    {"1.99999999995", 1, "82 00 00 00 00", 13},  // rounds up to 2
    {"3E-39", 1, "01 02 AB 1E 28", 5},
    // Range limits.
    {"2E38", -1, nullptr, 4},
    {"2.9E-39", -1, nullptr, 7},
    {"1.7E38", 1, "FF 7F C9 9E 3C", 6},
    {"1.7014118345E38", -1, nullptr, 15},   // rounds up to 2^127
    {"2.93873587705E-39", 1, "01 00 00 00 00", 17},  // rounds up to 2^-128
    // Zero, and whole numbers on either side of the small integer form.
    {"0", 1, "00 00 00 00 00", 1},
    {"0.0", 1, "00 00 00 00 00", 3},
    {".", 1, "00 00 00 00 00", 1},
    {"1E5", 1, "91 43 50 00 00", 3},
    {"0.1E1", 1, "00 00 01 00 00", 5},
    // Where a literal ends.
    {"1.E5", 1, "91 43 50 00 00", 4},
    {"1.2.3", 1, "81 19 99 99 9A", 3},
    {"2x", 1, "00 00 02 00 00", 1},
    {"2e", 1, "00 00 02 00 00", 2},
    {"1E+:", 1, "00 00 01 00 00", 3},
    {"007 ", 1, "00 00 07 00 00", 3},
    {"5 E3", 1, "00 00 05 00 00", 1},
    {"x1", 0, nullptr, 0},
    {"+1", 0, nullptr, 0},
    // Literals that leave the double range on the way.
    {std::string(400, '9'), -1, nullptr, 400},
    {"1E999", -1, nullptr, 5},
    {"1E-999", -1, nullptr, 6},
    {"0." + kZeros400 + "1", -1, nullptr, 403},
    {"0E999", 1, "00 00 00 00 00", 5},
    {"0." + kZeros400 + "E999", 1, "00 00 00 00 00", 406},
    {"1" + kZeros400 + "E-400", 1, "00 00 01 00 00", 406},
    {"0." + std::string(320, '0') + "1E320", 1, "7D 4C CC CC CD", 327},
};

TEST(EncodeNumber, Table) {
  for (const NumberCase& c : kNumberCases) {
    SCOPED_TRACE(c.text.substr(0, 40));
    RunState run;
    const char* start = c.text.c_str();
    const char* cursor = start;
    LineBody body = {0xF5};  // PRINT
    testing::internal::CaptureStderr();
    int result = EncodeNumber(run, 20, cursor, body, false);
    std::string err = testing::internal::GetCapturedStderr();
    ASSERT_EQ(c.result, result);
    EXPECT_EQ(c.length, static_cast<size_t>(cursor - start));
    std::string literal = c.text.substr(0, c.length);
    std::string written(body.begin() + 1, body.end());
    if (c.result == 1) {
      EXPECT_EQ(ToHex(literal + "\x0E" + FromHex(c.form)), ToHex(written));
      EXPECT_EQ("", err);
    } else if (c.result == -1) {
      EXPECT_EQ(literal, written);  // the characters, but no marker
      EXPECT_EQ("ERROR - Number too big in line 20\n", err);
    } else {
      EXPECT_EQ("", written);
    }
  }
}

struct FormCase {
  double value;
  bool ok;
  const char* form;
};

// The form's own limits, judged after the value is rounded to 32 bits.
const FormCase kFormCases[] = {
    {0x1p-128, true, "01 00 00 00 00"},
    {std::nextafter(0x1p-128, 0.0), true, "01 00 00 00 00"},
    {0x1p-128 * (1 - 0x1p-33), true, "01 00 00 00 00"},  // exactly half: up
    {0x1p-128 * (1 - 0x1p-32), false, nullptr},  // 32 bits, just below
    {0x1p-129, false, nullptr},
    {0x1p-1070, false, nullptr},
    {std::nextafter(0x1p127, 0.0), false, nullptr},
    {0x1p127 * (1 - 0x1p-33), false, nullptr},  // exactly half: up to 2^127
    {0x1p127 * (1 - 0x1p-32), true, "FF 7F FF FF FF"},
    {65535.0, true, "00 00 FF FF 00"},
    {65536.0, true, "91 00 00 00 00"},
    {0.0, true, "00 00 00 00 00"},
    {INFINITY, false, nullptr},
    {NAN, false, nullptr},
};

TEST(NumberForm, RangeLimits) {
  for (const FormCase& c : kFormCases) {
    SCOPED_TRACE(c.value);
    uint8_t out[5] = {};
    ASSERT_EQ(c.ok, FiveByteForm(c.value, out));
    if (c.ok) {
      EXPECT_EQ(c.form, ToHex(std::string(reinterpret_cast<char*>(out), 5)));
    }
  }
}

struct BinCase {
  std::string statement;  // after "10 "
  std::string body;       // hex, without the final 0D
};

const std::string kOnes16(16, '1');

// After BIN a literal of 0s and 1s is read in base 2; its text stays.
const BinCase kBinCases[] = {
    {"PRINT BIN 0", "F5 C4 30 0E 00 00 00 00 00"},
    {"PRINT BIN 1001", "F5 C4 31 30 30 31 0E 00 00 09 00 00"},
    {"PRINT BIN" + kOnes16, "F5 C4 " + ToHex(kOnes16) + " 0E 00 00 FF FF 00"},
    {"PRINT BIN " + kOnes16 + "1",
     "F5 C4 " + ToHex(kOnes16 + "1") + " 0E 91 7F FF 80 00"},
    {"PRINT BIN 0000000000000000001",
     "F5 C4 " + ToHex("0000000000000000001") + " 0E 00 00 01 00 00"},
    {"PRINT BIN " + std::string(33, '1'),  // rounds up to 2^33
     "F5 C4 " + ToHex(std::string(33, '1')) + " 0E A2 00 00 00 00"},
    {"PRINT BIN " + std::string(126, '1'),
     "F5 C4 " + ToHex(std::string(126, '1')) + " 0E FF 00 00 00 00"},
    {"PRINT BIN 102", "F5 C4 31 30 0E 00 00 02 00 00 32 0E 00 00 02 00 00"},
    {"PRINT BIN 2", "F5 C4 32 0E 00 00 02 00 00"},
    {"PRINT BIN .1", "F5 C4 2E 31 0E 7D 4C CC CC CD"},
    {"PRINT 101", "F5 31 30 31 0E 00 00 65 00 00"},
    // 196 is INK's colour here, not a BIN token.
    {"PRINT {INK 196}10", "F5 10 C4 31 30 0E 00 00 0A 00 00"},
    {"PRINT {C4}10", "F5 C4 31 30 0E 00 00 02 00 00"},
    {"PRINT \"BIN 11\"", "F5 22 42 49 4E 20 31 31 22"},
};

TEST(NumberBinEndToEnd, BinaryDigitsAfterBin) {
  for (const BinCase& c : kBinCases) {
    SCOPED_TRACE(c.statement);
    RunOutcome r = RunTambrix("10 " + c.statement + "\n", {"-q", "-n", "prog.bas"});
    EXPECT_EQ(0, r.exitStatus);
    EXPECT_EQ("", r.err);
    std::vector<std::string> bodies = TapBodies(r.Tap());
    ASSERT_EQ(1u, bodies.size());
    EXPECT_EQ(c.body + " 0D", ToHex(bodies[0]));
  }
}

// 127 binary 1s round up to 2^127, one past the range.
TEST(NumberBinEndToEnd, TooBig) {
  RunOutcome r = RunTambrix("10 PRINT BIN " + std::string(127, '1') + "\n",
                            {"-q", "-n", "prog.bas"});
  EXPECT_EQ(1, r.exitStatus);
  EXPECT_EQ("ERROR - Number too big in line 10\n", r.err);
  EXPECT_TRUE(TapBodies(r.Tap()).empty());
}

}  // namespace
