// tambrix-list --readable: the lines as the Spectrum's LIST shows them, with
// one warning that the listing no longer converts into the same bytes.
#include <gtest/gtest.h>

#include <string>

#include "lister/lister_support.h"
#include "lister/readable.h"
#include "support/run_binary.h"

namespace {

std::string Readable(const std::string& listing) {
  RunOutcome tape = RunTambrix(listing, {"-q", "-n", "prog.bas"});
  std::string text;
  for (const std::string& body : TapBodies(tape.Tap())) {
    text += ReadableLine(10, reinterpret_cast<const uint8_t*>(body.data()), body.size()) + "\n";
  }
  return text;
}

TEST(Readable, BlanksWhereListShowsThem) {
  const struct {
    std::string listing, shown;
  } kCases[] = {
      {"10 IF sy=21AND sx=x THEN STOP\n", "10 IF sy=21 AND sx=x THEN STOP\n"},
      {"10 PRINT CHR$ 65;AT 1,2;\"a\";TAB 3\n", "10 PRINT CHR$ 65;AT 1,2;\"a\";TAB 3\n"},
      {"10 IF a<>b OR a<=b THEN GO TO 10\n", "10 IF a<>b OR a<=b THEN GO TO 10\n"},
      {"10 FOR i=1TO 10STEP 2: NEXT i: REM x\n", "10 FOR i=1 TO 10 STEP 2: NEXT i: REM x\n"},
      {"10 PRINT \"{INK 2}\";BIN 101\n", "10 PRINT \"{INK 2}\"; BIN 101\n"},
      {"10 RANDOMIZE USR 32768\n", "10 RANDOMIZE USR 32768\n"},
  };
  for (const auto& c : kCases) EXPECT_EQ(c.shown, Readable(c.listing)) << c.listing;
}

TEST(Readable, OneWarningAndTheStatusOfAnInexactListing) {
  RunOutcome tape = RunTambrix("10 IF a=1AND b=2 THEN STOP\n20 CLS\n", {"-q", "prog.bas"});
  ListOutcome listed = RunLister(tape.Tap(), {"-q", "--readable", "prog.tap", "out.bas"});
  EXPECT_EQ(3, listed.exitStatus);
  EXPECT_EQ("10 IF a=1 AND b=2 THEN STOP\n20 CLS\n", listed.listing);
  EXPECT_EQ("WARNING - 1 line is written as LIST shows it, with blanks and characters that the "
            "tape does not hold: the listing no longer converts into the same bytes\n",
            listed.err);
  // A program that LIST shows as its exact listing comes back the same.
  RunOutcome plain = RunTambrix("10 CLS\n20 STOP\n", {"-q", "prog.bas"});
  ListOutcome same = RunLister(plain.Tap(), {"-q", "--readable", "prog.tap", "out.bas"});
  EXPECT_EQ(0, same.exitStatus);
  EXPECT_EQ("", same.err);
}

}  // namespace
