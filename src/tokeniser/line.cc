#include "tokeniser/line.h"

#include <cstdint>

#include "base/char_class.h"
#include "base/report.h"
#include "tokeniser/brace_escape.h"
#include "tokeniser/keyword.h"
#include "tokeniser/token_table.h"

namespace {

bool IsLetterOrDigit(unsigned char c) {
  return IsLetter(c) || IsDigit(c);
}

// Records where the body bytes written since the last call came from: the
// characters copied as they stand one by one, everything else (a token, a
// number's form, an escape's codes) at the start of what made it.
void Attribute(BodyMap& map, const LineBody& body, const char* start) {
  size_t j = 0;
  bool same = true;
  for (size_t k = map.size(); k < body.size(); ++k) {
    same = same && start[j] != '\0' && static_cast<uint8_t>(start[j]) == body[k];
    map.push_back(start + j);
    if (same) ++j;
  }
}

// copiedBlankAt: where the last blank copied from the text went, if any.
void WritePlaceholder(LineBody& body, size_t copiedBlankAt, BodyMap* map,
                      const char* cursor) {
  static const uint8_t placeholder[6] = {NUMBER_MARKER, 0, 0, 0, 0, 0};
  // The placeholder belongs right behind the parameter's name, not behind
  // a blank that followed it. Only a copied blank counts: a 0x20 ending a
  // number's form or an escape's bytes is no blank.
  size_t at = body.size();
  if (!body.empty() && copiedBlankAt == body.size() - 1) --at;
  body.insert(body.begin() + static_cast<long>(at), placeholder, placeholder + 6);
  if (map) map->insert(map->begin() + static_cast<long>(at), 6, cursor);
}

// Everything after REM is text: only brace escapes are expanded.
template <bool Track>
bool CopyRemText(RunState& run, int lineNumber, const char*& cursor, LineBody& body,
                 BodyMap* map) {
  while (*cursor != '\0') {
    const char* start = cursor;
    if constexpr (Track) SetWorkSpot(run, start);
    int r = ExpandBraceSequence(run, lineNumber, cursor, body, false);
    if (r < 0) return false;
    if (r == 0) body.push_back(static_cast<uint8_t>(*cursor++));
    if constexpr (Track) Attribute(*map, body, start);
  }
  return true;
}

// Two instances: with Track, where each byte came from is recorded and the
// messages say where they belong; without, the plain run pays nothing.
template <bool Track>
bool Scan(RunState& run, int lineNumber, const char* cursor, LineBody& body,
          BodyMap* map) {
  bool expectKeyword = true, inQuotes = false;
  bool inDefFn = false, inDefFnParams = false;
  int bracketDepth = 0, statementNumber = 1;
  uint8_t statementKeyword = 0;
  size_t copiedBlankAt = SIZE_MAX;
  // Where the numbers of the last colour or position escape end: a 0xC4
  // there is a colour, not a BIN token.
  size_t controlEnd = SIZE_MAX;
  const char* start = cursor;  // where the element being scanned began
  if constexpr (Track) map->clear();
  while (*cursor != '\0') {
    if constexpr (Track) {
      Attribute(*map, body, start);
      SetWorkSpot(run, cursor);
    }
    start = cursor;
    unsigned char c = static_cast<unsigned char>(*cursor);
    if (inQuotes) {
      if (c == '"') {
        body.push_back(c);
        ++cursor;
        inQuotes = false;
        while (*cursor == ' ') ++cursor;
        continue;
      }
      int r = ExpandBraceSequence(run, lineNumber, cursor, body, false);
      if (r < 0) return false;
      if (r == 0) {
        body.push_back(c);
        ++cursor;
      }
      continue;
    }
    if (c == '"') {
      if (expectKeyword) {
        ReportError(run,
            "ERROR in line %d, statement %d - Expected keyword but got quote\n",
            lineNumber, statementNumber);
        return false;
      }
      body.push_back(c);
      ++cursor;
      inQuotes = true;
      continue;
    }
    uint8_t token = 0;
    if (expectKeyword) {
      // Colour codes may stand before a keyword, as in lines saved from a
      // real machine.
      if (ExpandControlEscape(cursor, body)) continue;
      int r = MatchKeyword(run, lineNumber, true, cursor, token);
      if (r == 0) {
        ReportError(run,
            "ERROR in line %d, statement %d - Expected keyword but got \"%s\"\n",
            lineNumber, statementNumber, CodeName(c));
        return false;
      }
      if (r < 0) return false;
      body.push_back(token);
      if (token == ':') continue;
      expectKeyword = false;
      statementKeyword = token;
      if (token == TOKEN_DEF_FN) {
        inDefFn = true;
        inDefFnParams = false;
      } else if (token == TOKEN_REM) {
        if constexpr (Track) Attribute(*map, body, start);
        return CopyRemText<Track>(run, lineNumber, cursor, body, map);
      }
      continue;
    }
    if (c == '(') {
      body.push_back(c);
      ++cursor;
      ++bracketDepth;
      if (inDefFn && !inDefFnParams) inDefFnParams = true;
      continue;
    }
    if (c == ')') {
      if (inDefFn && inDefFnParams) {
        WritePlaceholder(body, copiedBlankAt, map, cursor);
        inDefFn = inDefFnParams = false;
      }
      if (--bracketDepth < 0) {
        ReportError(run,
            "ERROR in line %d, statement %d - Too many closing brackets\n",
            lineNumber, statementNumber);
        return false;
      }
      body.push_back(c);
      ++cursor;
      continue;
    }
    if (c == ',' && inDefFn && inDefFnParams) {
      WritePlaceholder(body, copiedBlankAt, map, cursor);
      body.push_back(c);
      ++cursor;
      continue;
    }
    int r = MatchKeyword(run, lineNumber, false, cursor, token);
    if (r == -1 && token == TOKEN_OUT && statementKeyword == TOKEN_OPEN) {
      r = 1;  // the open mode OUT of OPEN #
    }
    if (r == -1) {
      ReportError(run, "ERROR in line %d, statement %d - Unexpected keyword \"%s\"\n",
                  lineNumber, statementNumber, CodeName(token));
      return false;
    }
    if (r < 0) return false;
    if (r == 1) {
      body.push_back(token);
      if (token == ':' || token == TOKEN_THEN) {
        expectKeyword = true;
        inDefFn = false;
        // A separator may give both messages before the line stops.
        bool unclosed = bracketDepth != 0;
        if (unclosed) {
          ReportError(run,
              "ERROR in line %d, statement %d - Too few closing brackets\n",
              lineNumber, statementNumber);
        }
        if (++statementNumber > 127) {
          ReportError(run, "ERROR - Line %d has too many statements\n", lineNumber);
          return false;
        }
        if (unclosed) return false;
      }
      continue;
    }
    bool afterBin = !body.empty() && body.back() == TOKEN_BIN &&
                    body.size() != controlEnd;
    r = EncodeNumber(run, lineNumber, cursor, body, afterBin);
    if (r < 0) return false;
    if (r > 0) continue;
    size_t escapeStart = body.size();
    r = ExpandBraceSequence(run, lineNumber, cursor, body, true);
    if (r < 0) return false;
    if (r > 0) {
      // Only the control escapes write more than one byte.
      if (body.size() - escapeStart > 1) controlEnd = body.size();
      continue;
    }
    if (c == ' ' && run.settings.zmakebas) {
      // The dialect's translation keeps blanks only to part what it wrote.
      ++cursor;
      continue;
    }
    if (c == ' ') copiedBlankAt = body.size();
    body.push_back(c);
    ++cursor;
    if (IsLetter(c)) {
      while (IsLetterOrDigit(static_cast<unsigned char>(*cursor))) {
        body.push_back(static_cast<uint8_t>(*cursor++));
      }
    }
  }
  if constexpr (Track) Attribute(*map, body, start);
  if (bracketDepth != 0) {
    if constexpr (Track) SetWorkSpot(run, cursor);
    ReportError(run, "ERROR in line %d, statement %d - Too few closing brackets\n",
                lineNumber, statementNumber);
    return false;
  }
  return true;
}

}  // namespace

bool TokeniseLine(RunState& run, int lineNumber, const char* cursor, LineBody& body,
                  BodyMap* map) {
  return map ? Scan<true>(run, lineNumber, cursor, body, map)
             : Scan<false>(run, lineNumber, cursor, body, nullptr);
}
