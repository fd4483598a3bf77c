// The variables of a listing and the functions of its DEF FNs: every place
// a name is used, the kind of name it is, and where it is given a value,
// for navigation, hover and renaming.
#pragma once

#include <string>
#include <vector>

#include "lsp/analysis.h"
#include "lsp/server.h"

struct VariableUse {
  enum Kind { NUMBER, STRING, ARRAY, FUNCTION } kind = NUMBER;
  Span span;
  std::string key;      // the name in small letters with its kind: "n:total", "s:a$"
  bool assigns = false;  // LET, FOR, DIM, INPUT, READ, DEF FN give it a value here
  bool control = false;  // the variable of a FOR or NEXT
};

std::vector<VariableUse> VariableUses(const OpenDocument& open);

// The use at a byte of a line, or null.
const VariableUse* VariableAt(const std::vector<VariableUse>& uses, size_t line, size_t byte);

// Whether `name` may stand for the variable (one letter for strings,
// arrays, FOR variables and functions; a letter and then letters and
// digits for the others; no keyword); `why` says why not.
bool ValidVariableName(const std::vector<VariableUse>& uses, const VariableUse& use,
                       const std::string& name, std::string& why);
