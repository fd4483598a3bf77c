// Streams, channel identifiers and the interface a program needs.
#include "checker/checks.h"
#include "base/report.h"
#include "base/run_state.h"
#include "base/char_class.h"
#include "tokeniser/token_table.h"

namespace {

constexpr int NO_REQUEST = -1;
constexpr int EITHER_INTERFACE = 0;
constexpr int INTERFACE_1_ONLY = 1;
constexpr int OPUS_ONLY = 2;

// What naming a channel asks of the hardware. The keyboard, screen and
// printer channels exist on every Spectrum.
int ChannelRequest(uint8_t channelCode) {
  switch (channelCode) {
    case 'k': case 's': case 'p': return NO_REQUEST;
    case 'n': return INTERFACE_1_ONLY;
    case 'd': case 'j': case TOKEN_CODE: return OPUS_ONLY;
    default: return EITHER_INTERFACE;
  }
}

// The interfaces take ',' and ';' alike between a channel and its numbers.
bool StepPastSeparator(int lineNumber, int statementNumber, Cursor& cursor) {
  if (!RequireOperand(lineNumber, statementNumber, cursor)) return false;
  if (*cursor != ';' && *cursor != ',') {
    return ReportExpected(lineNumber, statementNumber, "\";\"", *cursor);
  }
  ++cursor;
  return true;
}

// sep -> ( ';' | ',' ), then a filename must follow.
bool CheckBeforeFilename(int lineNumber, int statementNumber, Cursor& cursor) {
  return StepPastSeparator(lineNumber, statementNumber, cursor) &&
         RequireOperand(lineNumber, statementNumber, cursor);
}

}  // namespace

bool RequireDevice(int lineNumber, int statementNumber, int request) {
  DeviceRequirement& current = checkerRun->requirements.deviceRequirement;
  if (request == EITHER_INTERFACE) {
    if (current == NO_REQUEST) current = EITHER_INTERFACE;
    return true;
  }
  if (current == NO_REQUEST || current == EITHER_INTERFACE || current == request) {
    current = request;
    return true;
  }
  ReportError(
      "ERROR in line %d, statement %d - The program uses commands that are "
      "specific\nfor Interface 1 and Opus Discovery, but don't exist on both "
      "devices\n",
      lineNumber, statementNumber);
  return false;
}

// Streams 0 to 15 belong to every Spectrum, so a stream asks for no interface.
bool CheckStreamNumber(int lineNumber, int statementNumber, uint8_t contextToken,
                       Cursor& cursor) {
  return CheckNumericExpression(lineNumber, statementNumber, contextToken, cursor);
}

// channel -> drive sep filename-follows
//          | '"' id '"' [ sep num [ sep filename-follows ] ]
bool CheckChannel(int lineNumber, int statementNumber, uint8_t contextToken,
                  Cursor& cursor, uint8_t& channelCode) {
  channelCode = 0;
  if (!RequireOperand(lineNumber, statementNumber, cursor)) return false;

  if (*cursor != '"') {  // a bare drive number: the Opus's own "m" form
    if (!CheckNumericExpression(lineNumber, statementNumber, contextToken, cursor)) {
      ReportError("Expected to find a channel identifier\n");
      return false;
    }
    channelCode = 'm';
    return RequireDevice(lineNumber, statementNumber, OPUS_ONLY) &&
           CheckBeforeFilename(lineNumber, statementNumber, cursor);
  }

  ++cursor;
  if (!RequireOperand(lineNumber, statementNumber, cursor)) return false;
  uint8_t code = *cursor;
  if (!IsLetter(code) && code != '#' && code != TOKEN_CODE && code != TOKEN_CAT) {
    ReportError("ERROR in line %d, statement %d - Channel name must be alphanumeric\n",
                lineNumber, statementNumber);
    return false;
  }
  channelCode = (code >= 'A' && code <= 'Z') ? static_cast<uint8_t>(code + 32) : code;
  ++cursor;
  if (!RequireOperand(lineNumber, statementNumber, cursor)) return false;
  if (*cursor != '"') {
    ReportError(
        "ERROR in line %d, statement %d - Channel name must be single "
        "character\n",
        lineNumber, statementNumber);
    return false;
  }
  ++cursor;

  int request = ChannelRequest(channelCode);
  if (request != NO_REQUEST && !RequireDevice(lineNumber, statementNumber, request)) {
    return false;
  }
  if (channelCode != 'm' && channelCode != 'd' && channelCode != 'n' &&
      channelCode != '#' && channelCode != TOKEN_CAT) {
    return true;
  }
  if (!StepPastSeparator(lineNumber, statementNumber, cursor) ||
      !CheckNumericExpression(lineNumber, statementNumber, contextToken, cursor)) {
    return false;
  }
  if (channelCode != 'm') return true;
  return CheckBeforeFilename(lineNumber, statementNumber, cursor);
}
