// The forms of each keyword as a reader of the listing wants them shown:
// every form the checker takes, with the machine or interface a form needs.
// For hover, completion and signature help.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct KeywordSyntax {
  uint8_t token;
  std::vector<const char*> forms;  // "DRAW x,y[,angle]"
  const char* needs;               // "" for any Spectrum
};

// The entry of a keyword; null for one without.
const KeywordSyntax* SyntaxOf(uint8_t token);

// The operands of a form, as offsets into it: what follows the keyword
// (and its colour items), split at the commas and semicolons outside
// brackets.
std::vector<std::pair<size_t, size_t>> FormParameters(const std::string& form,
                                                      const std::string& keyword);
