#include "driver/line_loop.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "checker/checker.h"
#include "driver/report.h"
#include "driver/run_state.h"
#include "tape/tap_writer.h"
#include "tokeniser/brace_escape.h"
#include "tokeniser/char_class.h"
#include "tokeniser/keyword.h"
#include "tokeniser/preprocess.h"
#include "tokeniser/token_table.h"

namespace {

constexpr size_t MAX_READ = 1024;  // one read takes at most this many chars

// Reads the source in large blocks and hands out lines the way a bounded
// line read does: at most MAX_READ characters, the line end included when it
// fits. A line ends at a LF, a CR LF, or a CR followed by anything else.
struct LineReader {
  FILE* source;
  std::vector<char> buffer = std::vector<char>(1 << 16);
  size_t pos = 0, end = 0;
  bool failed = false;
  bool atStart = true;

  bool Refill() {
    end = std::fread(buffer.data(), 1, buffer.size(), source);
    pos = 0;
    if (end == 0) failed = std::ferror(source) != 0;
    // fread only comes back short at the end, so a byte order mark is
    // always whole here; an editor's mark is not part of the listing.
    if (atStart && end >= 3 && std::memcmp(buffer.data(), "\xEF\xBB\xBF", 3) == 0) {
      pos = 3;
    }
    atStart = false;
    return pos < end;
  }

  // False at the end of the source (or on a read error, `failed`). The line
  // is counted in bytes as read, zero bytes included, and ends with a zero.
  bool ReadLine(std::vector<char>& line) {
    line.clear();
    bool afterCr = false;  // only a LF may still join the line
    while (line.size() < MAX_READ) {
      if (pos == end && !Refill()) break;
      const char* start = buffer.data() + pos;
      if (afterCr) {
        if (*start == '\n') {
          line.push_back('\n');
          ++pos;
        }
        break;
      }
      size_t want = MAX_READ - line.size();
      size_t avail = end - pos;
      size_t take = avail < want ? avail : want;
      const char* nl = static_cast<const char*>(std::memchr(start, '\n', take));
      size_t limit = nl ? static_cast<size_t>(nl - start) : take;
      const char* cr = static_cast<const char*>(std::memchr(start, '\r', limit));
      if (cr && cr + 1 != nl) {
        take = static_cast<size_t>(cr - start) + 1;
        afterCr = true;
      } else if (nl) {
        take = limit + 1;
      }
      line.insert(line.end(), start, start + take);
      pos += take;
      if (nl && !afterCr) break;
    }
    if (failed) return false;
    if (line.empty()) return false;
    line.push_back('\0');
    return true;
  }
};

bool IsLetterOrDigit(unsigned char c) {
  return IsLetter(c) || IsDigit(c);
}

// copiedBlankAt: where the last blank copied from the text went, if any.
void WritePlaceholder(LineBody& body, size_t copiedBlankAt) {
  static const uint8_t placeholder[6] = {NUMBER_MARKER, 0, 0, 0, 0, 0};
  // The placeholder belongs right behind the parameter's name, not behind
  // a blank that followed it. Only a copied blank counts: a 0x20 ending a
  // number's form or an escape's bytes is no blank.
  auto at = body.end();
  if (!body.empty() && copiedBlankAt == body.size() - 1) --at;
  body.insert(at, placeholder, placeholder + 6);
}

// Everything after REM is text: only brace escapes are expanded.
bool CopyRemText(int lineNumber, const char*& cursor, LineBody& body) {
  while (*cursor != '\0') {
    int r = ExpandBraceSequence(lineNumber, cursor, body, false);
    if (r < 0) return false;
    if (r == 0) body.push_back(static_cast<uint8_t>(*cursor++));
  }
  return true;
}

}  // namespace

bool TokeniseLine(int lineNumber, const char* cursor, LineBody& body) {
  bool expectKeyword = true, inQuotes = false;
  bool inDefFn = false, inDefFnParams = false;
  int bracketDepth = 0, statementNumber = 1;
  uint8_t statementKeyword = 0;
  size_t copiedBlankAt = SIZE_MAX;
  // Where the numbers of the last colour or position escape end: a 0xC4
  // there is a colour, not a BIN token.
  size_t controlEnd = SIZE_MAX;
  while (*cursor != '\0') {
    unsigned char c = static_cast<unsigned char>(*cursor);
    if (inQuotes) {
      if (c == '"') {
        body.push_back(c);
        ++cursor;
        inQuotes = false;
        while (*cursor == ' ') ++cursor;
        continue;
      }
      int r = ExpandBraceSequence(lineNumber, cursor, body, false);
      if (r < 0) return false;
      if (r == 0) {
        body.push_back(c);
        ++cursor;
      }
      continue;
    }
    if (c == '"') {
      if (expectKeyword) {
        ReportError(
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
      int r = MatchKeyword(lineNumber, true, cursor, token);
      if (r == 0) {
        ReportError(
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
        return CopyRemText(lineNumber, cursor, body);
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
        WritePlaceholder(body, copiedBlankAt);
        inDefFn = inDefFnParams = false;
      }
      if (--bracketDepth < 0) {
        ReportError(
            "ERROR in line %d, statement %d - Too many closing brackets\n",
            lineNumber, statementNumber);
        return false;
      }
      body.push_back(c);
      ++cursor;
      continue;
    }
    if (c == ',' && inDefFn && inDefFnParams) {
      WritePlaceholder(body, copiedBlankAt);
      body.push_back(c);
      ++cursor;
      continue;
    }
    int r = MatchKeyword(lineNumber, false, cursor, token);
    if (r == -1 && token == TOKEN_OUT && statementKeyword == TOKEN_OPEN) {
      r = 1;  // the open mode OUT of OPEN #
    }
    if (r == -1) {
      ReportError("ERROR in line %d, statement %d - Unexpected keyword \"%s\"\n",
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
          ReportError(
              "ERROR in line %d, statement %d - Too few closing brackets\n",
              lineNumber, statementNumber);
        }
        if (++statementNumber > 127) {
          ReportError("ERROR - Line %d has too many statements\n", lineNumber);
          return false;
        }
        if (unclosed) return false;
      }
      continue;
    }
    bool afterBin = !body.empty() && body.back() == TOKEN_BIN &&
                    body.size() != controlEnd;
    r = EncodeNumber(lineNumber, cursor, body, afterBin);
    if (r < 0) return false;
    if (r > 0) continue;
    size_t escapeStart = body.size();
    r = ExpandBraceSequence(lineNumber, cursor, body, true);
    if (r < 0) return false;
    if (r > 0) {
      // Only the control escapes write more than one byte.
      if (body.size() - escapeStart > 1) controlEnd = body.size();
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
  if (bracketDepth != 0) {
    ReportError("ERROR in line %d, statement %d - Too few closing brackets\n",
                lineNumber, statementNumber);
    return false;
  }
  return true;
}

void ConvertListing(FILE* source, FILE* output) {
  LineReader reader{source};
  std::vector<char> line;
  line.reserve(MAX_READ + 1);
  LineBody body, record;
  body.reserve(8192);
  record.reserve(8192);
  ConversionState& state = conversionState;
  while (state.conversionOk) {
    if (!reader.ReadLine(line)) {
      if (reader.failed) {
        ReportSystemError("ERROR - Read error");
        state.readFailed = true;
        state.conversionOk = false;
      }
      return;
    }
    ++state.sourceLineCount;
    // Every byte read counts, zero bytes too; a zero byte in a line of
    // fair length still ends its text (pre-processing stops there).
    if (line.size() - 1 >= MAX_READ) {
      ReportError("ERROR - Line %d too long\n", state.sourceLineCount);
      state.conversionOk = false;
      return;
    }
    const char* cursor = nullptr;
    int lineNumber = PreprocessLine(line.data(), state.sourceLineCount, cursor);
    if (lineNumber == -1) {
      state.conversionOk = false;
      return;
    }
    if (lineNumber < 0) continue;
    if (lineNumber >= 10000) {
      ReportError("ERROR - Line number %d is larger than the maximum allowed\n",
                  lineNumber);
      state.conversionOk = false;
      return;
    }
    if (!runSettings.quiet) {
      std::fprintf(messageStream, "\rConverting line %4d -> %4d\r",
                   state.sourceLineCount, lineNumber);
      std::fflush(messageStream);
    }
    body.clear();
    bool ok = TokeniseLine(lineNumber, cursor, body);
    body.push_back(END_OF_LINE);
    if (ok && runSettings.syntaxCheck) {
      ok = CheckLineSyntax(lineNumber, body.data(), body.size());
    }
    if (!ok) {
      state.conversionOk = false;
      return;
    }
    size_t length = body.size();
    record.clear();
    record.push_back(static_cast<uint8_t>(lineNumber >> 8));
    record.push_back(static_cast<uint8_t>(lineNumber & 0xFF));
    record.push_back(static_cast<uint8_t>(length & 0xFF));
    record.push_back(static_cast<uint8_t>((length >> 8) & 0xFF));
    record.insert(record.end(), body.begin(), body.end());
    if (!AppendLineRecord(output, record.data(), record.size(), lineNumber)) {
      state.conversionOk = false;
      return;
    }
  }
}
