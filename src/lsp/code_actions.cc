#include "lsp/code_actions.h"

#include <cstring>

#include "lister/label_listing.h"
#include "lister/line_render.h"
#include "lister/rebuild.h"
#include "lsp/queries.h"
#include "tokeniser/labels.h"

namespace {

// The program's lines as the converter makes them, when every line of the
// document converts.
bool ProgramOf(const OpenDocument& open, std::vector<ProgramLine>& lines) {
  lines.clear();
  const Document& document = open.document;
  if (open.analysis.labelMode) {
    std::vector<RebuiltRecord> records;
    std::string error;
    if (!RebuildLabelledListing(GetText(document), open.analysis.settings.labelStart,
                                open.analysis.settings.labelStep, records, error)) {
      return false;
    }
    for (const RebuiltRecord& record : records) {
      if (!record.line.ok) return false;
      const LineBody& body = record.line.body;
      ProgramLine line;
      line.number = record.number;
      line.body.assign(body.begin(), body.end());
      line.listing = ListLine(record.number, body.data(), body.size(), false, true);
      lines.push_back(std::move(line));
    }
    return !lines.empty();
  }
  for (size_t i = 0; i < document.lines.size(); ++i) {
    const LineCheck& check = document.lines[i].check;
    if (check.lineNumber == -2 || (check.lineNumber == -1 && check.messages.empty())) continue;
    Tokenised t;
    TokeniseAgain(open, i, t);
    if (!t.verdict.ok) return false;
    const LineBody& body = t.verdict.body;
    ProgramLine line;
    line.number = t.verdict.lineNumber;
    line.body.assign(body.begin(), body.end());
    line.listing = ListLine(line.number, body.data(), body.size(), false, true);
    lines.push_back(std::move(line));
  }
  return !lines.empty();
}

bool Errors(const OpenDocument& open) {
  for (const Diagnostic& d : Diagnostics(open.document, open.analysis)) {
    if (d.severity == Severity::ERROR) return true;
  }
  return false;
}

// Records as a numbered listing, when every line lists exactly.
bool NumberedText(const std::vector<RebuiltRecord>& records, std::string& text) {
  text.clear();
  for (const RebuiltRecord& record : records) {
    if (!record.line.ok) return false;
    LineListing listing =
        ListLine(record.number, record.line.body.data(), record.line.body.size());
    if (!listing.exact) return false;
    text += listing.text + "\n";
  }
  return true;
}

bool SameProgram(const std::vector<ProgramLine>& lines, const std::vector<RebuiltRecord>& records) {
  if (lines.size() != records.size()) return false;
  for (size_t i = 0; i < lines.size(); ++i) {
    const LineBody& body = records[i].line.body;
    if (!records[i].line.ok || records[i].number != lines[i].number ||
        std::string(body.begin(), body.end()) != lines[i].body) {
      return false;
    }
  }
  return true;
}

Json WholeDocumentEdit(const Server& server, const Document& document, const std::string& text) {
  size_t last = document.lines.size() - 1;
  Json range = {{"start", {{"line", 0}, {"character", 0}}},
                {"end", PositionJson(server, document, last, SIZE_MAX)}};
  return {{"changes", {{document.uri, {{{"range", range}, {"newText", text}}}}}}};
}

Json Action(const std::string& title, const char* kind, Json edit) {
  return {{"title", title}, {"kind", kind}, {"edit", std::move(edit)}};
}

// The rewrites of the whole program.
void ProgramActions(const Server& server, const OpenDocument& open, Json& actions) {
  if (Errors(open)) return;
  std::vector<ProgramLine> lines;
  if (!ProgramOf(open, lines)) return;
  const Document& document = open.document;
  const CheckSettings& settings = open.analysis.settings;
  std::string current = GetText(document);
  // Renumbered: the lister's label form with no number kept, numbered
  // afresh from START in steps of STEP.
  LabelledProgram renumbered = ListWithLabels(lines, NO_AUTOSTART, true, "");
  std::vector<RebuiltRecord> records;
  std::string error, text;
  // In label mode the numbers are the settings' already.
  if (!open.analysis.labelMode && !renumbered.lost &&
      RebuildLabelledListing(renumbered.text, settings.labelStart, settings.labelStep, records,
                             error) &&
      records.size() == lines.size() && NumberedText(records, text) && text != current) {
    actions.push_back(Action("Renumber the program from " + std::to_string(settings.labelStart) +
                                 " in steps of " + std::to_string(settings.labelStep),
                             "source", WholeDocumentEdit(server, document, text)));
  }
  if (!open.analysis.labelMode) {
    LabelledProgram labelled = ListWithLabels(lines, NO_AUTOSTART, false, "");
    records.clear();
    Document probe;
    SetText(probe, labelled.text);
    // Read back as this server will read it, with the settings' numbering.
    if (!labelled.lost &&
        RebuildLabelledListing(labelled.text, settings.labelStart, settings.labelStep, records,
                               error) &&
        SameProgram(lines, records) && UsesLabelMode(probe, settings)) {
      actions.push_back(
          Action("To label form", "refactor.rewrite", WholeDocumentEdit(server, document, labelled.text)));
    }
  } else {
    std::vector<RebuiltRecord> same;
    for (const ProgramLine& line : lines) {
      RebuiltRecord record;
      record.number = line.number;
      record.line.ok = true;
      record.line.body.assign(line.body.begin(), line.body.end());
      same.push_back(std::move(record));
    }
    if (NumberedText(same, text)) {
      actions.push_back(
          Action("To numbered form", "refactor.rewrite", WholeDocumentEdit(server, document, text)));
    }
  }
}

// The letters of a word at a byte.
size_t WordLength(const std::string& text, size_t at) {
  size_t end = at;
  while (end < text.size() && ((text[end] >= 'a' && text[end] <= 'z') ||
                               (text[end] >= 'A' && text[end] <= 'Z'))) {
    ++end;
  }
  return end - at;
}

// The fix of one hint, if it has one: the span to replace and the text.
bool HintFix(const TextLine& line, const Diagnostic& d, const std::string& hint, Span& span,
             std::string& text, std::string& title) {
  const std::string& written = line.text;
  span = d.span;
  if (span.wholeLine) return false;
  const char* write = "write ";
  const char* capitals = "keywords are written in capitals (";
  if (hint.compare(0, std::strlen(write), write) == 0) {
    size_t end = hint.find(" for the Spectrum keyword");
    if (end == std::string::npos) return false;
    text = hint.substr(std::strlen(write), end - std::strlen(write));
    span.length = static_cast<uint32_t>(WordLength(written, span.column));
    title = "Write " + text;
    return span.length > 0;
  }
  if (hint.compare(0, std::strlen(capitals), capitals) == 0) {
    size_t end = hint.find(')', std::strlen(capitals));
    if (end == std::string::npos) return false;
    text = hint.substr(std::strlen(capitals), end - std::strlen(capitals));
    span.length = static_cast<uint32_t>(text.size());
    if (span.column + span.length > written.size()) return false;
    title = "Write " + text + " in capitals";
    return true;
  }
  if (hint.find("starts with a tab") != std::string::npos) {
    size_t tabs = written.find_first_not_of('\t');
    span = {span.line, 0, static_cast<uint32_t>(tabs == std::string::npos ? written.size() : tabs), false};
    text.clear();
    title = "Remove the tab before the line number";
    return span.length > 0;
  }
  if (hint.find("has no Spectrum character") != std::string::npos) {
    // The character's bytes as they stand, each as its escape.
    text.clear();
    char escape[8];
    for (uint32_t k = 0; k < span.length && span.column + k < written.size(); ++k) {
      std::snprintf(escape, sizeof escape, "{%02X}",
                    static_cast<unsigned char>(written[span.column + k]));
      text += escape;
    }
    title = "Write the bytes as escapes: " + text;
    return !text.empty();
  }
  return false;
}

}  // namespace

FeatureResult CodeActions(Server& server, const Json& params) {
  FeatureResult result;
  result.value = Json::array();
  OpenDocument* open = Find(server, params);
  if (!open) return result;
  const Document& document = open->document;
  size_t first, last;
  LinesOf(params, document, first, last);
  for (const Diagnostic& d : Diagnostics(document, open->analysis)) {
    if (d.span.line < first || d.span.line > last) continue;
    for (const Related& related : d.related) {
      Span span;
      std::string text, title;
      if (!HintFix(document.lines[d.span.line], d, related.message, span, text, title)) continue;
      Json action = Action(title, "quickfix",
                           {{"changes", {{document.uri, {TextEditJson(server, document, span, text)}}}}});
      action["diagnostics"] = {DiagnosticJson(server, document, d)};
      action["isPreferred"] = true;
      result.value.push_back(std::move(action));
    }
  }
  ProgramActions(server, *open, result.value);
  return result;
}
