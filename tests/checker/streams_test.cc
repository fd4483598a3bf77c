/*
 * Checks how channels are parsed and how the interface a program needs is worked out from them.
 * CheckChannel reads a channel from the statement's cursor, returns its code and records a device
 * through the run's requirements; RequireDevice merges each request into that one shared value.
 * The value is -1 for no interface, 0 for either, 1 for Interface 1 and 2 for the Opus Discovery.
 * The tests look at this from three sides: error texts of single lines, the note printed by the
 * real binary, and direct calls that compare the value and the cursor.
 */
#include "checker/check_cases.h"
#include "checker/checks.h"
#include "tokeniser/token_table.h"

namespace {

const std::string kEndOfStatement = LineError("Unexpected end of statement");
const std::string kAlphanumeric = LineError("Channel name must be alphanumeric");
// Has no "ERROR in line" prefix, because the tests below meet the conflict in different lines and
// statements and put their own in front.
const std::string kConflict =
    "The program uses commands that are specific\nfor Interface 1 and Opus "
    "Discovery, but don't exist on both devices\n";

// A digit in quotes gets the same alphanumeric message as an empty name, while '#' and the {CAT}
// token are accepted as names. The last row expects two messages: a$ is first refused as a drive
// number, and then the missing channel identifier is reported as well.
TEST(CheckChannel, Channels) {
  ExpectLineCases({
      {"LOAD *\"M\";1;\"x\": LOAD *1;\"x\": OPEN #4;\"#\";4: OPEN #5;\"{CAT}\";1", ""},
      {"LOAD *\"T\"", LineError("You cannot LOAD/VERIFY/MERGE from the \"t\" channel")},
      {"OPEN #4;\"\"", kAlphanumeric},
      {"OPEN #4;\"1\"", kAlphanumeric},
      {"OPEN #4;\"mm\"", LineError("Channel name must be single character")},
      {"OPEN #4;{22}m", kEndOfStatement},
      {"OPEN #4;\":\"", kEndOfStatement},
      {"LOAD *\"m\"", kEndOfStatement},
      {"LOAD *\"m\";1", kEndOfStatement},
      {"LOAD *\"n\"", kEndOfStatement},
      // ',' and ';' separate alike.
      {"LOAD *\"m\";1,\"x\": LOAD *\"m\",1;\"x\": LOAD *1,\"x\"", ""},
      {"OPEN #4;\"n\",2", ""},
      {"LOAD *\"m\";1 \"x\"", ExpectedError("\";\"", "\"")},
      {"LOAD *1 \"x\"", ExpectedError("\";\"", "\"")},
      {"LOAD *\"m\";a$;\"x\"", LineError("Expected numeric expression")},
      {"LOAD *a$;\"prog\"",
       LineError("Expected numeric expression") + "Expected to find a channel identifier\n"},
  });
}

// Lines of a listing, the note the summary ends with ("" for none) and the
// error that stops it ("" for none).
struct NoteCase {
  const char* listing;
  // The words between "requires " and the line end, with the article where there is one.
  const char* note;
  std::string error;
};

// In the first conflict row "n" sets the value to 1, CLS # asks for 0 and leaves it at 1, and "j"
// asks for 2 and fails. The note therefore still names Interface 1.
TEST(RequireDevice, ProgramNotes) {
  const NoteCase cases[] = {
      // Streams and the machine's own channels need no interface.
      {"10 PRINT #0;\"x\": PRINT #5;1: INPUT #1;a: LIST #3: LLIST #3\n"
       "20 OPEN #4;\"k\": OPEN #5;\"s\": OPEN #6;\"p\": CLOSE #4: PRINT INKEY$ #4\n"
       "30 POINT #4;1\n",
       "", ""},
      {"10 CLS #\n", "Interface 1 or Opus Discovery", ""},
      {"10 CLEAR #\n", "Interface 1 or Opus Discovery", ""},
      {"10 LOAD *\"m\";1;\"x\": OPEN #7;\"t\": LOAD *\"b\"\n", "Interface 1 or Opus Discovery",
       ""},
      {"10 CLS #\n20 OPEN #4;\"n\";2\n30 PRINT #4;\"x\"\n", "Interface 1", ""},
      {"10 LOAD *1;\"prog\": FORMAT \"j\";1: MOVE \"d\";1 TO \"t\": OPEN #5;\"{CODE}\"\n",
       "an Opus Discovery", ""},
      // A conflict keeps the note from before it.
      {"10 OPEN #4;\"n\";2\n20 CLS #\n30 FORMAT \"j\";1\n", "Interface 1",
       "ERROR in line 30, statement 1 - " + kConflict},
      {"10 LOAD *1;\"x\"\n20 PRINT 1: LOAD *\"n\";2\n", "an Opus Discovery",
       "ERROR in line 20, statement 2 - " + kConflict},
  };
  for (const NoteCase& c : cases) {
    SCOPED_TRACE(c.listing);
    RunOutcome r = RunTambrix(c.listing, {"prog.bas"});
    EXPECT_EQ(c.error, r.err);
    size_t note = r.out.find("Note: ");
    if (*c.note == '\0') {
      // Looks for any note at all, so a 48K or 128K note would fail these rows too.
      EXPECT_EQ(std::string::npos, note) << r.out;
    } else {
      // The newline is needed: without it "Interface 1" would also match the note "Interface 1 or
      // Opus Discovery".
      EXPECT_NE(std::string::npos,
                r.out.find(std::string("Note: this program requires ") + c.note + "\n"))
          << r.out;
    }
  }
}

TEST(RequireDevice, Combinations) {
  struct Case {
    int before, request, after;
    bool ok;
  };
  // All twelve pairs of state and request. A request replaces -1 or 0, a request of 0 leaves 1 or
  // 2 as it is, and 1 against 2 fails in either order without changing the state.
  const Case cases[] = {
      {-1, 0, 0, true}, {0, 0, 0, true},  {1, 0, 1, true},  {2, 0, 2, true},
      {-1, 1, 1, true}, {0, 1, 1, true},  {1, 1, 1, true},  {2, 1, 2, false},
      {-1, 2, 2, true}, {0, 2, 2, true},  {1, 2, 1, false}, {2, 2, 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.before << " + " << c.request);
    CapturedErrors errors;
    errors.run.requirements.deviceRequirement = c.before;
    // The cursor is null, so RequireDevice must manage with the run and the line and statement
    // numbers and may not read the statement's text.
    const Statement s{errors.run, 10, 2, TOKEN_CLS, nullptr};
    EXPECT_EQ(c.ok, RequireDevice(s, c.request));
    EXPECT_EQ(c.after, errors.run.requirements.deviceRequirement);
    EXPECT_EQ(c.ok ? "" : "ERROR in line 10, statement 2 - " + kConflict, errors.Text());
  }
}

// What CheckChannel reports and where it leaves the cursor.
struct ChannelCase {
  const char* copy;  // checking-copy bytes, 13 appended
  uint8_t channelCode;
  const char* rest;
  int device;
};

// A capital letter comes back in lower case, and a drive number alone comes back as 'm' with
// device 2. The separator before a file name is consumed, but the ';' behind "j" is left for the
// caller.
TEST(CheckChannel, Results) {
  const ChannelCase cases[] = {
      {"\"M\";1\x0e;\"x\"", 'm', "\"x\"", 0},
      {"2\x0e,\"x\"", 'm', "\"x\"", 2},
      {"\"\xAF\"\xBF", 0xAF, "\xBF", 2},
      {"\"\xCF\";3\x0e", 0xCF, "", 0},
      {"\"n\";5\x0e\xCC", 'n', "\xCC", 1},
      {"\"d\",1\x0e", 'd', "", 2},
      {"\"j\";", 'j', ";", 2},
      {"\"b\"\xCC", 'b', "\xCC", 0},
      {"\"K\"", 'k', "", -1},
      {"\"s\"", 's', "", -1},
      {"\"p\"", 'p', "", -1},
  };
  for (const ChannelCase& c : cases) {
    SCOPED_TRACE(c.copy);
    CapturedErrors errors;
    std::string copy = std::string(c.copy) + "\r";
    Statement s{errors.run, 10, 1, TOKEN_OPEN, reinterpret_cast<const uint8_t*>(copy.data())};
    // A value that no row expects, so a check that forgets to set the code fails.
    uint8_t channelCode = 1;
    EXPECT_TRUE(CheckChannel(s, channelCode));
    EXPECT_EQ(c.channelCode, channelCode);
    // Compares up to the terminating zero of copy, so both the position and the untouched
    // remainder are checked. The cursor points into copy, which has to outlive the statement.
    EXPECT_EQ(std::string(c.rest) + "\r", reinterpret_cast<const char*>(s.cursor));
    EXPECT_EQ(c.device, errors.run.requirements.deviceRequirement);
    EXPECT_EQ("", errors.Text());
  }
}

}  // namespace
