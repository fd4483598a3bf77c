// The file and channel commands, end to end: each row is a listing, the
// whole of stderr it must give ("" when it converts), and where it matters
// the notes that end stdout (machine mode, interface).
#include <gtest/gtest.h>

#include <span>
#include <string>

#include "checker/check_cases.h"
#include "support/run_binary.h"

namespace {

#define E10 "ERROR in line 10, statement 1 - "
#define NOTE_128K "Note: this program can only be used in 128K mode\n"
// The requirement narrows as a program goes on. Commands known to both devices give this note, and
// one that belongs to a single device turns it into one of the two below. The 128K note is
// separate and can appear together with an interface note.
#define NOTE_EITHER "Note: this program requires Interface 1 or Opus Discovery\n"
#define NOTE_IF1 "Note: this program requires Interface 1\n"
#define NOTE_OPUS "Note: this program requires an Opus Discovery\n"

// Tape: source, name and file type of LOAD, SAVE, VERIFY and MERGE.
constexpr ListingCase kTapeCases[] = {
    {"10 LOAD \"\"\n20 VERIFY \"\"\n30 MERGE \"\"\n40 LOAD \"x\" CODE\n"
     "50 LOAD \"x\" CODE 16384\n60 VERIFY \"x\" CODE 16384,100\n"
     "70 MERGE \"x\" SCREEN$\n80 VERIFY \"x\" DATA a()\n"
     "90 SAVE \"x\" DATA a$()\n100 SAVE \"x\" CODE 16384,6912\n"
     "110 SAVE \"x\" LINE 10\n120 SAVE \"\"\"x\"\n130 SAVE \"ab\"\"cd\"\n"
     "140 LOAD a$+\"c\"\n150 LOAD \"p\"+STR$ s DATA t$()\n"
     "160 SAVE \"ab\"(1 TO 1): LOAD \"x\": SAVE \"y\" SCREEN$",
     "", ""},
    {"10 SAVE \"\"", E10 "Empty filename not allowed\n", nullptr},
    {"10 SAVE \" \"", E10 "Empty filename not allowed\n", nullptr},
    {"10 PRINT 1: SAVE \"\"",
     "ERROR in line 10, statement 2 - Empty filename not allowed\n", nullptr},
    {"10 LOAD :", E10 "Expected filename, but got \":\"\n", nullptr},
    {"10 VERIFY CODE", E10 "Expected filename, but got \"CODE\"\n", nullptr},
    {"10 LOAD", E10 "Unexpected end of line\n", nullptr},
    {"10 LOAD 1", E10 "Expected string expression\n", nullptr},
    {"10 LOAD \"x\" CODE 16384 SCREEN$",
     E10 "Expected \",\", but got \"SCREEN$\"\n", nullptr},
    {"10 LOAD \"x\" CODE \"y\"", E10 "Expected numeric expression\n", nullptr},
    {"10 SAVE \"x\" CODE", E10 "SAVE CODE requires both address and length\n",
     nullptr},
    {"10 SAVE \"x\" CODE 16384",
     E10 "SAVE CODE requires both address and length\n", nullptr},
    {"10 LOAD \"x\" LINE 10", E10 "Unknown file-type \"LINE\"\n", nullptr},
    {"10 SAVE \"x\" STEP", E10 "Unknown file-type \"STEP\"\n", nullptr},
    {"10 MERGE \"x\" CODE", E10 "Cannot MERGE CODE\n", nullptr},
    {"10 SAVE \"x\" DATA ab()",
     E10 "Wrong variable type; must be single character\n", nullptr},
    {"10 SAVE \"x\" DATA ab$()",
     E10 "String variables can only have single character names\n", nullptr},
    {"10 SAVE \"x\" DATA a", E10 "DATA requires an array\n", nullptr},
    {"10 SAVE \"x\" DATA a(1)", E10 "DATA requires an empty array index\n",
     nullptr},
    {"10 SAVE \"x\" DATA 1", E10 "Expected variable, but got \"1\"\n", nullptr},
    {"10 LOAD \"x\" DATA", E10 "Unexpected end of statement\n", nullptr},
};

// In these rows only SAVE refuses an empty name, and it counts a single space as empty. A doubled
// quote belongs to the name, so SAVE """x" saves under the two characters "x and passes. LOAD CODE
// does with no address or with an address alone, whereas SAVE CODE needs address and length. The
// "" in the third column of the first row also proves that tape commands leave no note.
TEST(CheckFileCommand, Tape) { ExpectListingCases(kTapeCases); }

// '*' channels and the '!' RAM disk of LOAD, SAVE, VERIFY and MERGE.
constexpr ListingCase kChannelCases[] = {
    {"10 LOAD *\"m\";1;\"x\"\n20 LOAD *\"b\"\n30 VERIFY *\"n\";2\n"
     "40 SAVE *\"b\" CODE 0,10\n50 SAVE *\"n\";1 LINE 10\n"
     "60 MERGE *\"m\";1;\"x\"",
     "", NOTE_IF1},
    {"10 LOAD *1;\"x\"", "", NOTE_OPUS},
    {"10 SAVE *\"m\";1;\"\"", E10 "Empty filename not allowed\n", nullptr},
    {"10 LOAD *\"b\";\"x\"", E10 "The \"b\" channel does not use filenames\n",
     nullptr},
    {"10 SAVE *\"n\";1;\"x\"", E10 "The \"n\" channel does not use filenames\n",
     nullptr},
    {"10 LOAD *\"t\"",
     E10 "You cannot LOAD/VERIFY/MERGE from the \"t\" channel\n", nullptr},
    // The channel has asked for its interface before it is refused.
    {"10 LOAD *\"d\";1",
     E10 "You cannot LOAD/VERIFY/MERGE from the \"d\" channel\n", NOTE_OPUS},
    {"10 SAVE *\"k\"", E10 "You cannot SAVE to the \"k\" channel\n", nullptr},
    {"10 SAVE *\"{CODE}\"", E10 "You cannot SAVE to the \"CODE\" channel\n",
     NOTE_OPUS},
    {"10 LOAD !\"x\"\n20 SAVE !\"x\" CODE 0,1\n30 MERGE !\"x\"", "", NOTE_128K},
    {"10 LOAD !", E10 "Expected filename, but got \"(eoln)\"\n", nullptr},
    {"10 PRINT \"{U}\"\n20 LOAD !\"x\"",
     "ERROR - Line 20 contains 128K file I/O, but the program\n"
     "also uses UDGs 'T' and/or 'U'\n",
     "Note: this program can only be used in 48K mode\n"},
};

TEST(CheckFileCommand, ChannelsAndRamDisk) { ExpectListingCases(kChannelCases); }

constexpr ListingCase kCatCases[] = {
    {"10 CAT 1\n20 CAT #4,1\n30 CAT #4;1\n40 CAT :", "", NOTE_EITHER},
    {"10 CAT #4", E10 "Expected \",\", but got \"(eoln)\"\n", nullptr},
    {"10 CAT \"x\"", E10 "Expected numeric expression\n", nullptr},
    // The RAM disk needs no interface.
    {"10 CAT !", "", NOTE_128K},
};

TEST(CheckFileCommand, Cat) { ExpectListingCases(kCatCases); }

constexpr ListingCase kFormatCases[] = {
    {"10 FORMAT \"m\";1;\"v\"\n20 FORMAT \"b\";300\n30 FORMAT \"t\",300\n"
     "40 FORMAT \"j\";1",
     "", NOTE_OPUS},
    {"10 FORMAT \"n\";64", "", NOTE_IF1},  // sets the network station
    {"10 FORMAT \"k\";1", E10 "You cannot FORMAT from the \"k\" channel\n",
     nullptr},
    {"10 FORMAT \"b\"", E10 "Expected \";\", but got \"(eoln)\"\n", nullptr},
    {"10 FORMAT \"b\";", E10 "Unexpected end of statement\n", nullptr},
    {"10 FORMAT \"m\";1;\"\"", E10 "Empty volume name not allowed\n", nullptr},
};

// The two "b" errors keep apart a missing separator, which is reported as an expected ";", and a
// separator with nothing behind it, which is an unexpected end of statement.
TEST(CheckFileCommand, Format) { ExpectListingCases(kFormatCases); }

// The direction counts. "k" may be a source but not a target, "s" a target but not a source, and
// "p" and "j" are refused with a message that covers both directions. In the row without TO, the
// three quotes in a row are the offending quote character inside the message's own quotes.
constexpr ListingCase kMoveCases[] = {
    {"10 MOVE \"m\";1;\"a\" TO \"m\";1;\"b\"\n20 MOVE \"k\" TO \"s\"\n"
     "30 MOVE \"m\";1;\"a\" TO \"t\"\n40 MOVE \"b\" TO \"n\";2",
     "", NOTE_IF1},
    {"10 MOVE #4 TO #5", "", NOTE_EITHER},
    {"10 MOVE \"s\" TO \"k\"", E10 "You cannot MOVE from the \"s\" channel\n",
     nullptr},
    {"10 MOVE \"b\" TO \"k\"", E10 "You cannot MOVE to the \"k\" channel\n",
     nullptr},
    {"10 MOVE \"p\" TO \"s\"", E10 "You cannot MOVE from/to the \"p\" channel\n",
     nullptr},
    {"10 MOVE \"b\" TO \"j\"", E10 "You cannot MOVE from/to the \"j\" channel\n",
     nullptr},
    {"10 MOVE \"b\" \"s\"", E10 "Expected \"TO\", but got \"\"\"\n", nullptr},
    {"10 MOVE \"m\";1;\"\" TO \"m\";1;\"x\"", E10 "Empty filename not allowed\n",
     nullptr},
};

// MOVE between two streams still gives an interface note, although opening a stream to "s" or "k"
// gives none: here the need comes from the command and not from a channel.
TEST(CheckFileCommand, Move) { ExpectListingCases(kMoveCases); }

// A missing name behind '!' is reported here as an unexpected end of statement, while LOAD !
// reports an expected filename. Code shared between the two commands has to keep both texts.
constexpr ListingCase kEraseCases[] = {
    {"10 ERASE !\"x\"", "", NOTE_128K},
    {"10 ERASE \"m\";1;\"x\"", "", NOTE_EITHER},
    {"10 ERASE \"d\";1",
     E10 "You can only ERASE from the ! or \"m\" channel\n", nullptr},
    {"10 ERASE !\"\"", E10 "Empty filename not allowed\n", nullptr},
    {"10 ERASE !", E10 "Unexpected end of statement\n", nullptr},
};

TEST(CheckFileCommand, Erase) { ExpectListingCases(kEraseCases); }

// In the second row "m" alone would suit both devices; the modes IN, OUT, EXP and RND make it an
// Opus Discovery program. RND passes with two numbers and EXP with one.
constexpr ListingCase kOpenCloseCases[] = {
    // The machine's own channels and streams need no interface.
    {"10 OPEN #4;\"s\"\n20 OPEN #4,\"k\"\n30 OPEN #3;\"p\": CLOSE #3", "", ""},
    {"10 OPEN #4;\"m\";1;\"f\" IN\n20 OPEN #4;\"m\";1;\"f\" OUT\n"
     "30 OPEN #4;\"m\";1;\"f\" EXP 2\n40 OPEN #4;\"m\";1;\"f\" RND 10,20",
     "", NOTE_OPUS},
    {"10 OPEN #4;\"d\";1",
     E10 "You cannot attach a stream to the \"d\" channel\n", nullptr},
    {"10 OPEN #4 \"s\"", E10 "Expected \";\", but got \"\"\"\n", nullptr},
    {"10 OPEN #4;\"m\";1;\"\"", E10 "Empty filename not allowed\n", nullptr},
    {"10 OPEN #4;\"m\";1;\"f\" STEP",
     E10 "Expected end of statement, but got \"STEP\"\n", nullptr},
    {"10 OPEN #4;\"m\";1;\"f\" RND \"x\"", E10 "Expected numeric expression\n",
     nullptr},
    // An open mode is the Opus Discovery's, after the network's Interface 1.
    {"10 OPEN #4;\"n\";2 IN",
     E10 "The program uses commands that are specific\n"
         "for Interface 1 and Opus Discovery, but don't exist on both "
         "devices\n",
     NOTE_IF1},
    {"10 PRINT OUT", E10 "Unexpected keyword \"OUT\"\n", nullptr},
};

// The last row guards the other side of the open modes: OUT behind a file name is a mode, but
// inside PRINT it is an unexpected keyword.
TEST(CheckFileCommand, OpenAndClose) { ExpectListingCases(kOpenCloseCases); }

}  // namespace
