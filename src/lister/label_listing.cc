#include "lister/label_listing.h"

#include <algorithm>
#include <utility>

#include "base/char_class.h"
#include "lister/rebuild.h"
#include "tokeniser/token_table.h"

namespace {

constexpr int START = 10, STEP = 10;  // what tambrix --labels numbers by

// The line the program goes to for a line number: the first one with that
// number, or with renumber the first from it on, as a Spectrum searches.
// -1 when there is none.
int FindLine(const std::vector<ProgramLine>& lines, int number, bool renumber) {
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].number == number) return static_cast<int>(i);
  }
  if (!renumber) return -1;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].number >= number) return static_cast<int>(i);
  }
  return -1;
}

std::string N(int number) { return std::to_string(number); }

// The statement text of a listed line, behind its "N ".
std::string StatementText(const ProgramLine& line) {
  size_t prefix = std::to_string(line.number).size() + 1;
  return line.listing.text.size() > prefix ? line.listing.text.substr(prefix) : "";
}

// Label mode would read such a text as a line number, a comment or a
// label, or the line as no line at all.
bool NeedsNumber(const std::string& text) {
  return text.empty() || IsDigit(static_cast<uint8_t>(text[0])) || text[0] == '#' ||
         text[0] == '@' || text[0] == ' ' || text[0] == '\t';
}

std::string LabelName(const ProgramLine& line) {
  std::string name = std::to_string(line.number);
  return name.insert(0, 1, 'l');
}

// text with each followed target written as `replacement(target line)`,
// from the back so that the offsets hold.
template <typename Replacement>
std::string ReplaceTargets(const ProgramLine& line, const std::vector<int>& resolved,
                           Replacement replacement) {
  std::string text = StatementText(line);
  size_t prefix = std::to_string(line.number).size() + 1;
  const std::vector<LineTarget>& targets = line.listing.targets;
  for (size_t k = targets.size(); k-- > 0;) {
    if (resolved[k] < 0) continue;
    text.replace(targets[k].at - prefix, targets[k].length, replacement(resolved[k]));
  }
  return text;
}

}  // namespace

LabelledProgram ListWithLabels(const std::vector<ProgramLine>& lines, unsigned autostart,
                               bool renumber, const std::string& shownName) {
  std::string aboutProgram = "WARNING - Program \"" + shownName + "\": ";
  LabelledProgram program;
  std::vector<bool> labelled(lines.size(), false);
  // For each line, for each of its targets, the line it follows (-1: none).
  std::vector<std::vector<int>> resolved(lines.size());
  for (size_t i = 0; i < lines.size(); ++i) {
    for (const LineTarget& target : lines[i].listing.targets) {
      const char* keyword = TokenTable[target.keyword].name;
      int at = -1;
      std::string line = "WARNING - Line " + N(lines[i].number) + ": ";
      if (target.line == LineTarget::COMPUTED) {
        program.warnings.push_back(line + "the line number after " + keyword +
                                   " is worked out as the program runs, so it cannot be "
                                   "followed\n");
        program.lost |= renumber;
      } else if (target.line == LineTarget::AS_WRITTEN) {
        program.warnings.push_back(line + "the line number after " + keyword +
                                   " is not written as plain digits, so it stays as it is\n");
        program.lost |= renumber;
      } else {
        at = FindLine(lines, target.line, renumber);
        std::string named = line + keyword + " " + N(target.line) + " names no line of the program";
        if (at < 0) {
          program.warnings.push_back(named + ", so it stays a number\n");
          program.lost |= renumber;
        } else if (lines[static_cast<size_t>(at)].number != target.line) {
          program.warnings.push_back(named + "; it follows line " +
                                     N(lines[static_cast<size_t>(at)].number) +
                                     ", the next one\n");
        }
      }
      if (at >= 0) labelled[static_cast<size_t>(at)] = true;
      resolved[i].push_back(at);
    }
  }
  if (autostart <= 9999) {
    int at = FindLine(lines, static_cast<int>(autostart), renumber);
    std::string named =
        "WARNING - The auto-start line " + N(static_cast<int>(autostart)) + " names no line of the program";
    if (at < 0) {
      program.warnings.push_back(named + ", so it stays a number\n");
      program.lost |= renumber;
    } else {
      const ProgramLine& line = lines[static_cast<size_t>(at)];
      if (line.number != static_cast<int>(autostart)) {
        program.warnings.push_back(named + "; it follows line " + N(line.number) +
                                   ", the next one\n");
      }
      labelled[static_cast<size_t>(at)] = true;
      program.autostartLabel = LabelName(line);
    }
  }

  int expected = START;
  for (size_t i = 0; i < lines.size(); ++i) {
    const ProgramLine& line = lines[i];
    std::string text = ReplaceTargets(
        line, resolved[i], [&](int at) { return "@" + LabelName(lines[static_cast<size_t>(at)]); });
    bool numbered = NeedsNumber(text) || (!renumber && line.number != expected);
    std::string written = labelled[i] ? "@" + LabelName(line) + ": " : "";
    if (numbered) written += std::to_string(line.number) + (text.empty() ? "" : " ");
    program.text += written + text + "\n";
    if (numbered || !renumber) expected = line.number + STEP;
  }

  // Read back as tambrix --labels reads it. With renumber the program is
  // numbered afresh, in steps that keep it below 10000.
  int start = START, step = STEP;
  size_t count = lines.size();
  if (renumber && count > 0 && START + (count - 1) * STEP > 9999) {
    step = std::max(1, static_cast<int>(9999 / count));
    start = step;
    program.warnings.push_back(aboutProgram + "its " + std::to_string(count) +
                               " lines go past line 9999 when numbered in tens: rebuild with "
                               "--labels=" + N(start) + "," + N(step) + " or smaller steps\n");
  }
  bool allExact = std::all_of(lines.begin(), lines.end(),
                              [](const ProgramLine& l) { return l.listing.exact; });
  std::vector<RebuiltRecord> records;
  std::string error;
  if (!RebuildLabelledListing(program.text, start, step, records, error) ||
      records.size() != lines.size()) {
    // A line that cannot be listed exactly has been named already.
    if (allExact) {
      program.warnings.push_back(aboutProgram + "its listing for tambrix --labels cannot be read "
                                 "back (" + error + ")\n");
    }
    program.lost = true;
    return program;
  }
  for (size_t i = 0; i < lines.size(); ++i) {
    const ProgramLine& line = lines[i];
    if (!line.listing.exact) continue;
    const RebuiltRecord& record = records[i];
    std::string want;
    int wantNumber = line.number;
    if (renumber) {
      // The line as if typed with its new number and the new numbers of
      // the lines it names.
      std::string text = ReplaceTargets(line, resolved[i], [&](int at) {
        return std::to_string(records[static_cast<size_t>(at)].number);
      });
      RebuiltLine typed = RebuildLine(std::to_string(record.number) + " " + text);
      want.assign(typed.body.begin(), typed.body.end());
      wantNumber = record.number;
    } else {
      want = line.body;
    }
    std::string made(record.line.body.begin(), record.line.body.end());
    if (record.line.ok && record.number == wantNumber && made == want) continue;
    std::string reason = record.line.ok ? "it comes back different" : record.line.error;
    program.warnings.push_back("WARNING - Line " + std::to_string(line.number) +
                               " cannot be listed exactly for tambrix --labels: " + reason +
                               "\n");
    program.lost = true;
  }
  return program;
}
