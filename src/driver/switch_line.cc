#include "driver/switch_line.h"

#include <cstring>

#include "base/report.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = static_cast<char>(c | 0x20);
  return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// The switches a listing may give; each takes its value in the same word.
bool MayStandInListing(const std::string& word) {
  static const char* const kLetters = "cnwasCNWAS";
  if (word.size() >= 2 && word[0] == '-' && word[1] != '-') {
    return std::strchr(kLetters, word[1]) != nullptr &&
           (word.size() == 2 || std::strchr("asAS", word[1]));
  }
  for (const char* name : {"--labels", "--autostart=", "--dialect="}) {
    size_t n = std::strlen(name);
    if (word.compare(0, n, name) == 0 &&
        (name[n - 1] == '=' || word.size() == n || word[n] == '=')) {
      return true;
    }
  }
  return false;
}

}  // namespace

bool SplitSwitchWords(const std::string& text, std::vector<std::string>& words) {
  size_t p = 0;
  while (true) {
    while (p < text.size() && IsBlank(text[p])) ++p;
    if (p == text.size()) return true;
    std::string word;
    while (p < text.size() && !IsBlank(text[p])) {
      char c = text[p];
      if (c == '\\' && p + 1 < text.size()) {
        word += text[p + 1];
        p += 2;
      } else if (c == '\'') {
        size_t close = text.find('\'', p + 1);
        if (close == std::string::npos) return false;
        word.append(text, p + 1, close - p - 1);
        p = close + 1;
      } else if (c == '"') {
        for (++p; p < text.size() && text[p] != '"'; ++p) {
          if (text[p] == '\\' && p + 1 < text.size()) ++p;
          word += text[p];
        }
        if (p == text.size()) return false;
        ++p;
      } else if (c == '$' && p + 1 < text.size() && text[p + 1] == '\'') {
        // The lister's form for bytes outside printable ASCII.
        for (p += 2; p < text.size() && text[p] != '\''; ++p) {
          if (text[p] == '\\' && p + 3 < text.size() && text[p + 1] == 'x' &&
              HexDigit(text[p + 2]) >= 0 && HexDigit(text[p + 3]) >= 0) {
            word += static_cast<char>(HexDigit(text[p + 2]) * 16 + HexDigit(text[p + 3]));
            p += 3;
          } else {
            if (text[p] == '\\' && p + 1 < text.size()) ++p;
            word += text[p];
          }
        }
        if (p == text.size()) return false;
        ++p;
      } else {
        word += c;
        ++p;
      }
    }
    words.push_back(word);
  }
}

bool TakeListingSwitches(RunState& run, CommandLine& cl, int argc, const char* const* argv,
                         FILE* source) {
  // At most one bounded text line, its line end included.
  std::string& head = run.conversion.sourceHead;
  head.clear();
  for (int c; head.size() < 1024 && (c = std::getc(source)) != EOF;) {
    head += static_cast<char>(c);
    if (c == '\n') break;
  }
  size_t start = head.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  size_t markLength = std::strlen(SWITCH_LINE_MARK);
  if (head.compare(start, markLength, SWITCH_LINE_MARK) != 0 ||
      (head.size() > start + markLength && !IsBlank(head[start + markLength]) &&
       head[start + markLength] != '\n' && head[start + markLength] != '\r')) {
    return true;
  }
  std::string text = head.substr(start + markLength);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  head.clear();
  run.conversion.sourceLineCount = 1;
  std::vector<std::string> words;
  bool split = SplitSwitchWords(text, words);
  for (const std::string& word : words) {
    if (split && MayStandInListing(word)) continue;
    ReportError(run,
                "ERROR - Text line 1: the listing may give -c, -n, -w, -a, -s, --labels, "
                "--autostart and --dialect, not \"%s\"\n",
                split ? word.c_str() : text.c_str());
    if (run.settings.gnuDiagnostics) FlushMessages(run, 1, 0);
    return false;
  }
  if (!split) {
    ReportError(run, "ERROR - Text line 1: a quote of the switches is not closed\n");
    if (run.settings.gnuDiagnostics) FlushMessages(run, 1, 0);
    return false;
  }
  // The listing's switches first, so that the command line's win.
  std::vector<const char*> args = {argv[0]};
  for (const std::string& word : words) args.push_back(word.c_str());
  for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
  RunState parsed;
  parsed.errorStream = run.errorStream;
  parsed.diagnostics.fileName = run.diagnostics.fileName;
  parsed.settings.gnuDiagnostics = run.settings.gnuDiagnostics;
  CommandLine again = ParseCommandLine(parsed, static_cast<int>(args.size()), args.data());
  if (again.badValueExit || again.usage) {
    if (parsed.settings.gnuDiagnostics) FlushMessages(parsed, 1, 0);
    return false;
  }
  run.settings = parsed.settings;
  cl.labelMode = again.labelMode;
  cl.zmakebasLabels = again.zmakebasLabels;
  return true;
}
