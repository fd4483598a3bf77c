// The file and channel commands: tape, the '*' channels of Interface 1 and
// the Opus Discovery, and the '!' RAM disk of the 128K machines.
#include "checker/checks.h"
#include "base/report.h"
#include "base/run_state.h"
#include "tokeniser/token_table.h"

namespace {

// What may stand where LOAD, SAVE, VERIFY or MERGE would read a filename.
bool IsNameStopper(uint8_t code) {
  return code == ':' || code == END_OF_LINE || code == TOKEN_CODE ||
         code == TOKEN_DATA || code == TOKEN_LINE || code == TOKEN_SCREEN;
}

// The channel and stream forms take either separator.
bool IsSeparator(uint8_t code) { return code == ';' || code == ','; }

bool EmptyFilename(int lineNumber, int statementNumber) {
  ReportError("ERROR in line %d, statement %d - Empty filename not allowed\n",
              lineNumber, statementNumber);
  return false;
}

// '!' -> the RAM disk, which only the 128K machines have.
bool CheckRamDisk(int lineNumber, Cursor& cursor) {
  ++cursor;
  if (checkerRun->requirements.machineMode == 1) {
    ReportError(
        "ERROR - Line %d contains 128K file I/O, but the program\n"
        "also uses UDGs 'T' and/or 'U'\n",
        lineNumber);
    return false;
  }
  checkerRun->requirements.machineMode = 0;
  return true;
}

enum class EmptyName { ALLOWED, FILENAME, VOLUME };

// name -> string expression; an empty literal "" first, where refused.
// "" followed by a third quote is a literal holding a quote, not empty.
bool CheckFilename(int lineNumber, int statementNumber, uint8_t contextToken,
                   Cursor& cursor, EmptyName empty) {
  if (empty != EmptyName::ALLOWED && cursor[0] == '"' && cursor[1] == '"' &&
      cursor[2] != '"') {
    if (empty == EmptyName::VOLUME) {
      ReportError(
          "ERROR in line %d, statement %d - Empty volume name not allowed\n",
          lineNumber, statementNumber);
      return false;
    }
    return EmptyFilename(lineNumber, statementNumber);
  }
  return CheckStringExpression(lineNumber, statementNumber, contextToken,
                               cursor);
}

// The filename that a channel "m" (or a drive number) leaves due.
bool CheckDriveFilename(int lineNumber, int statementNumber,
                        uint8_t contextToken, Cursor& cursor, EmptyName empty) {
  return RequireOperand(lineNumber, statementNumber, cursor) &&
         CheckFilename(lineNumber, statementNumber, contextToken, cursor,
                       empty);
}

// DATA letter ['$'] '(' ')'
bool CheckDataArray(int lineNumber, int statementNumber, uint8_t contextToken,
                    Cursor& cursor) {
  ++cursor;
  if (!RequireOperand(lineNumber, statementNumber, cursor)) return false;
  bool isNumeric = true;
  int nameLength = 0;
  if (!CheckVariable(lineNumber, statementNumber, contextToken, cursor,
                     isNumeric, nameLength, SUBSCRIPT_IGNORED)) {
    if (nameLength == 0) {
      ReportExpected(lineNumber, statementNumber, "variable", *cursor);
    }
    return false;
  }
  if (nameLength != 1) {
    ReportError(
        "ERROR in line %d, statement %d - Wrong variable type; must be single "
        "character\n",
        lineNumber, statementNumber);
    return false;
  }
  if (*cursor != '(') {
    ReportError("ERROR in line %d, statement %d - DATA requires an array\n",
                lineNumber, statementNumber);
    return false;
  }
  ++cursor;
  if (*cursor != ')') {
    ReportError(
        "ERROR in line %d, statement %d - DATA requires an empty array "
        "index\n",
        lineNumber, statementNumber);
    return false;
  }
  ++cursor;
  return true;
}

bool UnknownFileType(int lineNumber, int statementNumber, Cursor cursor) {
  ReportError("ERROR in line %d, statement %d - Unknown file-type \"%s\"\n",
              lineNumber, statementNumber, CodeName(*cursor));
  return false;
}

// LOAD/SAVE/VERIFY/MERGE -> [ '*' channel | '!' ] [ name ] [ file-type ]
bool CheckLoadOrSave(int lineNumber, int statementNumber, uint8_t contextToken,
                     Cursor& cursor) {
  const bool save = contextToken == TOKEN_SAVE;
  uint8_t channelCode = 0;
  if (*cursor == '*') {
    ++cursor;
    if (!CheckChannel(lineNumber, statementNumber, contextToken, cursor,
                      channelCode)) {
      return false;
    }
    if (channelCode != 'm' && channelCode != 'b' && channelCode != 'n') {
      if (save) {
        ReportError(
            "ERROR in line %d, statement %d - You cannot SAVE to the \"%s\" "
            "channel\n",
            lineNumber, statementNumber, CodeName(channelCode));
      } else {
        ReportError(
            "ERROR in line %d, statement %d - You cannot LOAD/VERIFY/MERGE "
            "from the \"%s\" channel\n",
            lineNumber, statementNumber, CodeName(channelCode));
      }
      return false;
    }
  } else if (*cursor == '!') {
    if (!CheckRamDisk(lineNumber, cursor)) return false;
  }

  if (channelCode == 'b' || channelCode == 'n') {
    if (!IsNameStopper(*cursor)) {
      ReportError(
          "ERROR in line %d, statement %d - The \"%s\" channel does not use "
          "filenames\n",
          lineNumber, statementNumber, CodeName(channelCode));
      return false;
    }
  } else if (*cursor == '"') {
    if (!CheckFilename(lineNumber, statementNumber, contextToken, cursor,
                       save ? EmptyName::FILENAME : EmptyName::ALLOWED)) {
      return false;
    }
  } else if (IsNameStopper(*cursor)) {
    return ReportExpected(lineNumber, statementNumber, "filename", *cursor);
  } else if (!CheckFilename(lineNumber, statementNumber, contextToken, cursor,
                            EmptyName::ALLOWED)) {
    return false;
  }

  const uint8_t fileType = *cursor;
  if (IsEndOfStatement(*cursor)) return true;
  if (fileType == TOKEN_SCREEN) {
    ++cursor;
    return true;
  }
  if (fileType == TOKEN_DATA) {
    return CheckDataArray(lineNumber, statementNumber, contextToken, cursor);
  }
  if (fileType == TOKEN_CODE) {
    if (contextToken == TOKEN_MERGE) {
      ReportError("ERROR in line %d, statement %d - Cannot MERGE CODE\n",
                  lineNumber, statementNumber);
      return false;
    }
    ++cursor;
    // LOAD and VERIFY may leave out start and length, SAVE needs both.
    if (!save && IsEndOfStatement(*cursor)) return true;
    if (!CheckNumericExpression(lineNumber, statementNumber, contextToken,
                                cursor)) {
      return false;
    }
    if (*cursor == ',') {
      ++cursor;
      return CheckNumericExpression(lineNumber, statementNumber, contextToken,
                                    cursor);
    }
    if (save) {
      ReportError(
          "ERROR in line %d, statement %d - %s CODE requires both address and "
          "length\n",
          lineNumber, statementNumber, CodeName(contextToken));
      return false;
    }
    if (IsEndOfStatement(*cursor)) return true;
    return ReportExpected(lineNumber, statementNumber, "\",\"", *cursor);
  }
  if (fileType == TOKEN_LINE && save) {
    ++cursor;
    return CheckNumericExpression(lineNumber, statementNumber, contextToken,
                                  cursor);
  }
  return UnknownFileType(lineNumber, statementNumber, cursor);
}

// CAT -> '!' | [ '#' stream sep ] drive
bool CheckCat(int lineNumber, int statementNumber, uint8_t contextToken,
              Cursor& cursor) {
  if (*cursor == '!') return CheckRamDisk(lineNumber, cursor);
  if (!RequireDevice(lineNumber, statementNumber, 0)) return false;
  if (*cursor == '#') {
    ++cursor;
    if (!CheckStreamNumber(lineNumber, statementNumber, contextToken,
                           cursor)) {
      return false;
    }
    if (!IsSeparator(*cursor)) {
      return ReportExpected(lineNumber, statementNumber, "\",\"", *cursor);
    }
    ++cursor;
  }
  return CheckNumericExpression(lineNumber, statementNumber, contextToken,
                                cursor);
}

// FORMAT -> "m" drive volume | "b"/"t"/"j" sep number | "n" station
bool CheckFormat(int lineNumber, int statementNumber, uint8_t contextToken,
                 Cursor& cursor) {
  uint8_t channelCode = 0;
  if (!CheckChannel(lineNumber, statementNumber, contextToken, cursor,
                    channelCode)) {
    return false;
  }
  switch (channelCode) {
    case 'b':
    case 'j':
    case 't':
      if (!IsSeparator(*cursor)) {
        return ReportExpected(lineNumber, statementNumber, "\";\"", *cursor);
      }
      ++cursor;
      return RequireOperand(lineNumber, statementNumber, cursor) &&
             CheckNumericExpression(lineNumber, statementNumber, contextToken,
                                    cursor);
    case 'm':
      return CheckDriveFilename(lineNumber, statementNumber, contextToken,
                                cursor, EmptyName::VOLUME);
    case 'n':  // sets the network station; the channel has read it
      return true;
    default:
      ReportError(
          "ERROR in line %d, statement %d - You cannot FORMAT from the \"%s\" "
          "channel\n",
          lineNumber, statementNumber, CodeName(channelCode));
      return false;
  }
}

// One end of MOVE: '#' stream | channel. isDestination picks the rules
// for "s" (never a source) and "k" (never a destination).
bool CheckMoveEnd(int lineNumber, int statementNumber, uint8_t contextToken,
                  Cursor& cursor, bool isDestination) {
  if (*cursor == '#') {
    ++cursor;
    return CheckStreamNumber(lineNumber, statementNumber, contextToken,
                             cursor);
  }
  uint8_t channelCode = 0;
  if (!CheckChannel(lineNumber, statementNumber, contextToken, cursor,
                    channelCode)) {
    return false;
  }
  switch (channelCode) {
    case 'm':
      return CheckDriveFilename(lineNumber, statementNumber, contextToken,
                                cursor, EmptyName::FILENAME);
    case 's':
      if (!isDestination) {
        ReportError(
            "ERROR in line %d, statement %d - You cannot MOVE from the \"s\" "
            "channel\n",
            lineNumber, statementNumber);
        return false;
      }
      return true;
    case 'k':
      if (isDestination) {
        ReportError(
            "ERROR in line %d, statement %d - You cannot MOVE to the \"k\" "
            "channel\n",
            lineNumber, statementNumber);
        return false;
      }
      return true;
    case 'b':
    case 'd':
    case 'n':
    case 't':
      return true;
    default:
      ReportError(
          "ERROR in line %d, statement %d - You cannot MOVE from/to the "
          "\"%s\" channel\n",
          lineNumber, statementNumber, CodeName(channelCode));
      return false;
  }
}

// MOVE -> end TO end; needs an interface even between two streams.
bool CheckMove(int lineNumber, int statementNumber, uint8_t contextToken,
               Cursor& cursor) {
  if (!RequireDevice(lineNumber, statementNumber, 0) ||
      !CheckMoveEnd(lineNumber, statementNumber, contextToken, cursor,
                    false)) {
    return false;
  }
  if (*cursor != TOKEN_TO) {
    return ReportExpected(lineNumber, statementNumber, "\"TO\"", *cursor);
  }
  ++cursor;
  return CheckMoveEnd(lineNumber, statementNumber, contextToken, cursor, true);
}

// ERASE -> '!' name | "m" drive name
bool CheckErase(int lineNumber, int statementNumber, uint8_t contextToken,
                Cursor& cursor) {
  if (*cursor == '!') {
    if (!CheckRamDisk(lineNumber, cursor)) return false;
  } else {
    uint8_t channelCode = 0;
    if (!CheckChannel(lineNumber, statementNumber, contextToken, cursor,
                      channelCode)) {
      return false;
    }
    if (channelCode != 'm') {
      ReportError(
          "ERROR in line %d, statement %d - You can only ERASE from the ! or "
          "\"m\" channel\n",
          lineNumber, statementNumber);
      return false;
    }
  }
  return CheckDriveFilename(lineNumber, statementNumber, contextToken, cursor,
                            EmptyName::FILENAME);
}

// OPEN # -> stream sep channel [ IN | OUT num | EXP num | RND num [',' num] ]
// The open modes are the Opus Discovery's.
bool CheckOpen(int lineNumber, int statementNumber, uint8_t contextToken,
               Cursor& cursor) {
  if (!CheckStreamNumber(lineNumber, statementNumber, contextToken, cursor)) {
    return false;
  }
  if (!IsSeparator(*cursor)) {
    return ReportExpected(lineNumber, statementNumber, "\";\"", *cursor);
  }
  ++cursor;
  uint8_t channelCode = 0;
  if (!CheckChannel(lineNumber, statementNumber, contextToken, cursor,
                    channelCode)) {
    return false;
  }
  switch (channelCode) {
    case 'm':
      if (!CheckDriveFilename(lineNumber, statementNumber, contextToken,
                              cursor, EmptyName::FILENAME)) {
        return false;
      }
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
      ReportError(
          "ERROR in line %d, statement %d - You cannot attach a stream to the "
          "\"%s\" channel\n",
          lineNumber, statementNumber, CodeName(channelCode));
      return false;
  }
  const uint8_t mode = *cursor;
  if (mode == TOKEN_IN) {
    ++cursor;
    return RequireDevice(lineNumber, statementNumber, 2);
  }
  if (mode != TOKEN_OUT && mode != TOKEN_EXP && mode != TOKEN_RND) {
    return true;  // anything else is the walker's to judge
  }
  ++cursor;
  if (!RequireDevice(lineNumber, statementNumber, 2) ||
      !CheckNumericExpression(lineNumber, statementNumber, contextToken,
                              cursor)) {
    return false;
  }
  if (mode == TOKEN_RND && *cursor == ',') {
    ++cursor;
    return CheckNumericExpression(lineNumber, statementNumber, contextToken,
                                  cursor);
  }
  return true;
}

}  // namespace

bool CheckFileCommand(int lineNumber, int statementNumber,
                      uint8_t contextToken, Cursor& cursor) {
  switch (contextToken) {
    case TOKEN_LOAD:
    case TOKEN_SAVE:
    case TOKEN_VERIFY:
    case TOKEN_MERGE:
      return CheckLoadOrSave(lineNumber, statementNumber, contextToken,
                             cursor);
    case TOKEN_CAT:
      return CheckCat(lineNumber, statementNumber, contextToken, cursor);
    case TOKEN_FORMAT:
      return CheckFormat(lineNumber, statementNumber, contextToken, cursor);
    case TOKEN_MOVE:
      return CheckMove(lineNumber, statementNumber, contextToken, cursor);
    case TOKEN_ERASE:
      return CheckErase(lineNumber, statementNumber, contextToken, cursor);
    case TOKEN_OPEN:
      return CheckOpen(lineNumber, statementNumber, contextToken, cursor);
    case TOKEN_CLOSE:
      return CheckStreamNumber(lineNumber, statementNumber, contextToken,
                               cursor);
    default:
      return true;
  }
}
