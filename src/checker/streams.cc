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
bool StepPastSeparator(Statement& s) {
  if (!RequireOperand(s)) return false;
  if (*s.cursor != ';' && *s.cursor != ',') {
    return ReportExpected(s, "\";\"", *s.cursor);
  }
  ++s.cursor;
  return true;
}

// sep -> ( ';' | ',' ), then a filename must follow.
bool CheckBeforeFilename(Statement& s) {
  return StepPastSeparator(s) && RequireOperand(s);
}

}  // namespace

bool RequireDevice(const Statement& s, int request) {
  DeviceRequirement& current = s.run.requirements.deviceRequirement;
  if (request == EITHER_INTERFACE) {
    if (current == NO_REQUEST) current = EITHER_INTERFACE;
    return true;
  }
  if (current == NO_REQUEST || current == EITHER_INTERFACE || current == request) {
    current = request;
    return true;
  }
  ReportError(s.run,
      "ERROR in line %d, statement %d - The program uses commands that are "
      "specific\nfor Interface 1 and Opus Discovery, but don't exist on both "
      "devices\n",
      s.lineNumber, s.statementNumber);
  return false;
}

// Streams 0 to 15 belong to every Spectrum, so a stream asks for no interface.
bool CheckStreamNumber(Statement& s) {
  return CheckNumericExpression(s);
}

// channel -> drive sep filename-follows
//          | '"' id '"' [ sep num [ sep filename-follows ] ]
bool CheckChannel(Statement& s, uint8_t& channelCode) {
  channelCode = 0;
  if (!RequireOperand(s)) return false;
  // A channel that asks for the other interface is wrong as a whole.
  const Cursor channel = s.cursor;

  if (*s.cursor != '"') {  // a bare drive number: the Opus's own "m" form
    if (!CheckNumericExpression(s)) {
      ReportError(s.run, "Expected to find a channel identifier\n");
      return false;
    }
    channelCode = 'm';
    if (!RequireDevice(s, OPUS_ONLY)) {
      s.faultAt = channel;
      return false;
    }
    return CheckBeforeFilename(s);
  }

  ++s.cursor;
  if (!RequireOperand(s)) return false;
  uint8_t code = *s.cursor;
  if (!IsLetter(code) && code != '#' && code != TOKEN_CODE && code != TOKEN_CAT) {
    ReportError(s.run, "ERROR in line %d, statement %d - Channel name must be alphanumeric\n",
                s.lineNumber, s.statementNumber);
    return false;
  }
  channelCode = (code >= 'A' && code <= 'Z') ? static_cast<uint8_t>(code + 32) : code;
  ++s.cursor;
  if (!RequireOperand(s)) return false;
  if (*s.cursor != '"') {
    ReportError(s.run,
        "ERROR in line %d, statement %d - Channel name must be single "
        "character\n",
        s.lineNumber, s.statementNumber);
    return false;
  }
  ++s.cursor;

  int request = ChannelRequest(channelCode);
  if (request != NO_REQUEST && !RequireDevice(s, request)) {
    s.faultAt = channel;
    return false;
  }
  if (channelCode != 'm' && channelCode != 'd' && channelCode != 'n' &&
      channelCode != '#' && channelCode != TOKEN_CAT) {
    return true;
  }
  if (!StepPastSeparator(s) || !CheckNumericExpression(s)) return false;
  if (channelCode != 'm') return true;
  return CheckBeforeFilename(s);
}
