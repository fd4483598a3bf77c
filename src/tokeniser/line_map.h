// Where the bytes of a converted line came from: the work line's characters
// in the text line, and the body's bytes in the work line. Messages stand
// on a spot in one of those forms; this takes it back to the text line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/run_state.h"
#include "tokeniser/line.h"

struct LineMaps {
  const std::string* workLine;
  std::vector<uint32_t> workToRaw;  // with the end of the text last
  BodyMap bodyToWork;
};

// 1-based column in the text line of a spot; 0 when it says nothing.
size_t ColumnOf(const Spot& spot, const LineMaps& maps);
