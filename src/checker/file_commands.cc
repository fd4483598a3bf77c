// The file and channel commands: tape, the '*' channels of Interface 1 and
// the Opus Discovery, and the '!' RAM disk of the 128K machines.
#include "checker/checks.h"
#include "base/report.h"
#include "base/run_state.h"
#include "tokeniser/token_table.h"

namespace {

// What may stand where LOAD, SAVE, VERIFY or MERGE would read a filename.
bool IsNameStopper(uint8_t code) {
  // The first two codes end the statement and the other four begin a file-type. CheckLoadOrSave
  // uses the answer both ways round: after channel "b" or "n" one of these must come next, while
  // in the other forms it means the filename is missing.
  return code == ':' || code == END_OF_LINE || code == TOKEN_CODE ||
         code == TOKEN_DATA || code == TOKEN_LINE || code == TOKEN_SCREEN;
}

// The channel and stream forms take either separator.
bool IsSeparator(uint8_t code) { return code == ';' || code == ','; }

// The false result lets a caller report and fail in a single return statement.
bool EmptyFilename(const Statement& s) {
  ReportError(s.run, "ERROR in line %d, statement %d - Empty filename not allowed\n",
              s.lineNumber, s.statementNumber);
  return false;
}

// '!' -> the RAM disk, which only the 128K machines have.
bool CheckRamDisk(Statement& s) {
  // The mode belongs to the run, not to this statement, so a 1 already recorded there is enough to
  // refuse '!'. The test has to come before the assignment below, which would otherwise overwrite
  // the 1 and hide the conflict.
  if (s.run.requirements.machineMode == 1) {
    ReportError(s.run,
        "ERROR - Line %d contains 128K file I/O, but the program\n"
        "also uses UDGs 'T' and/or 'U'\n",
        s.lineNumber);
    return false;
  }
  // Callers have already seen the '!' under the cursor, so it is skipped without another test.
  ++s.cursor;
  s.run.requirements.machineMode = 0;
  return true;
}

// ALLOWED hands an empty literal on to the expression check. The other two both refuse it and
// differ just in the message printed.
enum class EmptyName { ALLOWED, FILENAME, VOLUME };

// name -> string expression; an empty literal "" first, where refused.
// "" followed by a third quote is a literal holding a quote, not empty.
bool CheckFilename(Statement& s, EmptyName empty) {
  // Two quotes and then, say, ':' are refused here, but """x" goes on to the expression check
  // because its third character is a quote. A string variable that happens to be empty at run time
  // cannot be noticed at this point and passes.
  if (empty != EmptyName::ALLOWED && s.cursor[0] == '"' && s.cursor[1] == '"' &&
      s.cursor[2] != '"') {
    if (empty == EmptyName::VOLUME) {
      ReportError(s.run,
          "ERROR in line %d, statement %d - Empty volume name not allowed\n",
          s.lineNumber, s.statementNumber);
      return false;
    }
    return EmptyFilename(s);
  }
  return CheckStringExpression(s);
}

// The filename that a channel "m" (or a drive number) leaves due.
bool CheckDriveFilename(Statement& s, EmptyName empty) {
  return RequireOperand(s) && CheckFilename(s, empty);
}

// DATA letter ['$'] '(' ')'
bool CheckDataArray(Statement& s) {
  ++s.cursor;
  if (!RequireOperand(s)) return false;
  // CheckVariable moves the cursor, so the start of the name is kept for the length error to point
  // at.
  const Cursor name = s.cursor;
  bool isNumeric = true;
  int nameLength = 0;
  // SUBSCRIPT_IGNORED leaves the '(' unread for the tests below. A failure with nameLength still 0
  // means that no name was found and nothing has been printed yet; other failures have reported
  // themselves.
  if (!CheckVariable(s, isNumeric, nameLength, SUBSCRIPT_IGNORED)) {
    if (nameLength == 0) ReportExpected(s, "variable", *s.cursor);
    return false;
  }
  // isNumeric is not consulted, so a() and a$() are equally good.
  if (nameLength != 1) {
    s.faultAt = name;
    ReportError(s.run,
        "ERROR in line %d, statement %d - Wrong variable type; must be single "
        "character\n",
        s.lineNumber, s.statementNumber);
    return false;
  }
  if (*s.cursor != '(') {
    ReportError(s.run, "ERROR in line %d, statement %d - DATA requires an array\n",
                s.lineNumber, s.statementNumber);
    return false;
  }
  ++s.cursor;
  // The brackets stand for the whole array: a() passes, while a(1) stops at the 1.
  if (*s.cursor != ')') {
    ReportError(s.run,
        "ERROR in line %d, statement %d - DATA requires an empty array "
        "index\n",
        s.lineNumber, s.statementNumber);
    return false;
  }
  ++s.cursor;
  return true;
}

// The message names the code under the cursor, so callers must not have stepped past the
// file-type.
bool UnknownFileType(const Statement& s) {
  ReportError(s.run, "ERROR in line %d, statement %d - Unknown file-type \"%s\"\n",
              s.lineNumber, s.statementNumber, CodeName(*s.cursor));
  return false;
}

// LOAD/SAVE/VERIFY/MERGE -> [ '*' channel | '!' ] [ name ] [ file-type ]
bool CheckLoadOrSave(Statement& s) {
  const bool save = s.keyword == TOKEN_SAVE;
  // Stays 0 for tape and for '!', which therefore share the filename rules of channel "m" further
  // down.
  uint8_t channelCode = 0;
  if (*s.cursor == '*') {
    ++s.cursor;
    const Cursor channel = s.cursor;
    if (!CheckChannel(s, channelCode)) return false;
    if (channelCode != 'm' && channelCode != 'b' && channelCode != 'n') {
      // CheckChannel has moved on by now, so the fault is set back to where the channel began.
      s.faultAt = channel;
      if (save) {
        ReportError(s.run,
            "ERROR in line %d, statement %d - You cannot SAVE to the \"%s\" "
            "channel\n",
            s.lineNumber, s.statementNumber, CodeName(channelCode));
      } else {
        ReportError(s.run,
            "ERROR in line %d, statement %d - You cannot LOAD/VERIFY/MERGE "
            "from the \"%s\" channel\n",
            s.lineNumber, s.statementNumber, CodeName(channelCode));
      }
      return false;
    }
  } else if (*s.cursor == '!') {
    if (!CheckRamDisk(s)) return false;
  }

  // These two channels carry no name, so a file-type or the end of the statement must follow
  // directly. SAVE *"b" with nothing after it passes here and is accepted by the end-of-statement
  // test below.
  if (channelCode == 'b' || channelCode == 'n') {
    if (!IsNameStopper(*s.cursor)) {
      ReportError(s.run,
          "ERROR in line %d, statement %d - The \"%s\" channel does not use "
          "filenames\n",
          s.lineNumber, s.statementNumber, CodeName(channelCode));
      return false;
    }
  } else if (*s.cursor == '"') {
    // SAVE "" is refused, whereas LOAD "", VERIFY "" and MERGE "" are let through.
    if (!CheckFilename(s, save ? EmptyName::FILENAME : EmptyName::ALLOWED)) {
      return false;
    }
  } else if (IsNameStopper(*s.cursor)) {
    return ReportExpected(s, "filename", *s.cursor);
  } else if (!CheckFilename(s, EmptyName::ALLOWED)) {
    return false;
  }

  // A copy is taken because the cursor moves on inside the branches below.
  const uint8_t fileType = *s.cursor;
  if (IsEndOfStatement(*s.cursor)) return true;
  if (fileType == TOKEN_SCREEN) {
    ++s.cursor;
    return true;
  }
  if (fileType == TOKEN_DATA) return CheckDataArray(s);
  if (fileType == TOKEN_CODE) {
    if (s.keyword == TOKEN_MERGE) {
      ReportError(s.run, "ERROR in line %d, statement %d - Cannot MERGE CODE\n",
                  s.lineNumber, s.statementNumber);
      return false;
    }
    ++s.cursor;
    // LOAD and VERIFY may leave out start and length, SAVE needs both.
    if (!save && IsEndOfStatement(*s.cursor)) return true;
    if (!CheckNumericExpression(s)) return false;
    // A comma commits the statement to a second number, for LOAD and VERIFY as well as SAVE: CODE
    // 32768,100 ends here.
    if (*s.cursor == ',') {
      ++s.cursor;
      return CheckNumericExpression(s);
    }
    // Reached with one number and no comma. SAVE "a" CODE 32768 fails, while the same operands
    // after LOAD go on to the end-of-statement test.
    if (save) {
      ReportError(s.run,
          "ERROR in line %d, statement %d - %s CODE requires both address and "
          "length\n",
          s.lineNumber, s.statementNumber, CodeName(s.keyword));
      return false;
    }
    if (IsEndOfStatement(*s.cursor)) return true;
    return ReportExpected(s, "\",\"", *s.cursor);
  }
  // With LOAD, VERIFY or MERGE the cursor is still on LINE, so it falls through and is named as an
  // unknown file-type.
  if (fileType == TOKEN_LINE && save) {
    ++s.cursor;
    return CheckNumericExpression(s);
  }
  return UnknownFileType(s);
}

// CAT -> '!' | [ '#' stream sep ] drive
bool CheckCat(Statement& s) {
  // Settled before RequireDevice, so the RAM disk form does not ask for an interface.
  if (*s.cursor == '!') return CheckRamDisk(s);
  if (!RequireDevice(s, 0)) return false;
  if (*s.cursor == '#') {
    ++s.cursor;
    if (!CheckStreamNumber(s)) return false;
    // Once a stream is given the separator is compulsory, as in CAT #2;1, whereas CAT 1 skips this
    // block and goes straight to the drive number.
    if (!IsSeparator(*s.cursor)) return ReportExpected(s, "\",\"", *s.cursor);
    ++s.cursor;
  }
  return CheckNumericExpression(s);
}

// FORMAT -> "m" drive volume | "b"/"t"/"j" sep number | "n" station
bool CheckFormat(Statement& s) {
  uint8_t channelCode = 0;
  const Cursor channel = s.cursor;
  if (!CheckChannel(s, channelCode)) return false;
  switch (channelCode) {
    case 'b':
    case 'j':
    case 't':
      if (!IsSeparator(*s.cursor)) return ReportExpected(s, "\";\"", *s.cursor);
      ++s.cursor;
      return RequireOperand(s) && CheckNumericExpression(s);
    case 'm':
      // CheckChannel has dealt with the drive, so just the volume name is left, and an empty one
      // gets its own message.
      return CheckDriveFilename(s, EmptyName::VOLUME);
    case 'n':  // sets the network station; the channel has read it
      return true;
    default:
      s.faultAt = channel;
      ReportError(s.run,
          "ERROR in line %d, statement %d - You cannot FORMAT from the \"%s\" "
          "channel\n",
          s.lineNumber, s.statementNumber, CodeName(channelCode));
      return false;
  }
}

// One end of MOVE: '#' stream | channel. isDestination picks the rules
// for "s" (never a source) and "k" (never a destination).
bool CheckMoveEnd(Statement& s, bool isDestination) {
  if (*s.cursor == '#') {
    ++s.cursor;
    return CheckStreamNumber(s);
  }
  uint8_t channelCode = 0;
  const Cursor channel = s.cursor;
  if (!CheckChannel(s, channelCode)) return false;
  // "s" and "k" depend on which end is being checked; the other accepted channels are good at both
  // ends.
  switch (channelCode) {
    case 'm':
      return CheckDriveFilename(s, EmptyName::FILENAME);
    case 's':
      if (!isDestination) {
        s.faultAt = channel;
        ReportError(s.run,
            "ERROR in line %d, statement %d - You cannot MOVE from the \"s\" "
            "channel\n",
            s.lineNumber, s.statementNumber);
        return false;
      }
      return true;
    case 'k':
      if (isDestination) {
        s.faultAt = channel;
        ReportError(s.run,
            "ERROR in line %d, statement %d - You cannot MOVE to the \"k\" "
            "channel\n",
            s.lineNumber, s.statementNumber);
        return false;
      }
      return true;
    case 'b':
    case 'd':
    case 'n':
    case 't':
      return true;
    default:
      s.faultAt = channel;
      ReportError(s.run,
          "ERROR in line %d, statement %d - You cannot MOVE from/to the "
          "\"%s\" channel\n",
          s.lineNumber, s.statementNumber, CodeName(channelCode));
      return false;
  }
}

// MOVE -> end TO end; needs an interface even between two streams.
bool CheckMove(Statement& s) {
  if (!RequireDevice(s, 0) || !CheckMoveEnd(s, false)) return false;
  // The source check must leave the cursor exactly behind its operand, since TO is expected there.
  if (*s.cursor != TOKEN_TO) return ReportExpected(s, "\"TO\"", *s.cursor);
  ++s.cursor;
  return CheckMoveEnd(s, true);
}

// ERASE -> '!' name | "m" drive name
bool CheckErase(Statement& s) {
  if (*s.cursor == '!') {
    if (!CheckRamDisk(s)) return false;
  } else {
    uint8_t channelCode = 0;
    const Cursor channel = s.cursor;
    if (!CheckChannel(s, channelCode)) return false;
    if (channelCode != 'm') {
      s.faultAt = channel;
      ReportError(s.run,
          "ERROR in line %d, statement %d - You can only ERASE from the ! or "
          "\"m\" channel\n",
          s.lineNumber, s.statementNumber);
      return false;
    }
  }
  // Both forms meet here: the cursor is behind the '!' or behind the channel, and a non-empty name
  // is due.
  return CheckDriveFilename(s, EmptyName::FILENAME);
}

// OPEN # -> stream sep channel [ IN | OUT num | EXP num | RND num [',' num] ]
// The open modes are the Opus Discovery's.
bool CheckOpen(Statement& s) {
  if (!CheckStreamNumber(s)) return false;
  if (!IsSeparator(*s.cursor)) return ReportExpected(s, "\";\"", *s.cursor);
  ++s.cursor;
  uint8_t channelCode = 0;
  const Cursor channel = s.cursor;
  if (!CheckChannel(s, channelCode)) return false;
  // Characters and keyword tokens stand side by side because CheckChannel hands back one code for
  // either kind.
  switch (channelCode) {
    case 'm':
      if (!CheckDriveFilename(s, EmptyName::FILENAME)) return false;
      break;
    case '#':
    case 'b':
    case 'k':
    case 'n':
    case 'p':
    case 's':
    case 't':
    case TOKEN_CODE:
    case TOKEN_CAT:
      break;
    default:
      s.faultAt = channel;
      ReportError(s.run,
          "ERROR in line %d, statement %d - You cannot attach a stream to the "
          "\"%s\" channel\n",
          s.lineNumber, s.statementNumber, CodeName(channelCode));
      return false;
  }
  // Kept because the cursor steps over the mode before the tests that still depend on it.
  const uint8_t mode = *s.cursor;
  if (mode != TOKEN_IN && mode != TOKEN_OUT && mode != TOKEN_EXP && mode != TOKEN_RND) {
    return true;  // anything else is the walker's to judge
  }
  // The mode is what asks for the Opus, so the cursor stays on it.
  if (!RequireDevice(s, 2)) return false;
  ++s.cursor;
  if (mode == TOKEN_IN) return true;
  if (!CheckNumericExpression(s)) return false;
  // RND alone may take a second number, as in RND 10,20. After OUT or EXP a comma is left unread
  // for the caller.
  if (mode == TOKEN_RND && *s.cursor == ',') {
    ++s.cursor;
    return CheckNumericExpression(s);
  }
  return true;
}

}  // namespace

// Each checker expects the cursor just behind the keyword and returns false when a check fails.
// CLOSE has nothing but a stream number to check, so it needs no function of its own.
bool CheckFileCommand(Statement& s) {
  switch (s.keyword) {
    case TOKEN_LOAD:
    case TOKEN_SAVE:
    case TOKEN_VERIFY:
    case TOKEN_MERGE:
      return CheckLoadOrSave(s);
    case TOKEN_CAT:
      return CheckCat(s);
    case TOKEN_FORMAT:
      return CheckFormat(s);
    case TOKEN_MOVE:
      return CheckMove(s);
    case TOKEN_ERASE:
      return CheckErase(s);
    case TOKEN_OPEN:
      return CheckOpen(s);
    case TOKEN_CLOSE:
      return CheckStreamNumber(s);
    default:
      // A keyword not listed above passes with the cursor unmoved.
      return true;
  }
}
