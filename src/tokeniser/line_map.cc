#include "tokeniser/line_map.h"

size_t ColumnOf(const Spot& spot, const LineMaps& maps) {
  const char* work = spot.work;
  switch (spot.space) {
    case Spot::NONE:
      return 0;
    case Spot::RAW:
      return spot.index + 1;
    case Spot::BODY:
      // The final 13 and anything behind the map: the end of the line.
      work = spot.index < maps.bodyToWork.size() ? maps.bodyToWork[spot.index] : nullptr;
      if (!work) return maps.workToRaw.empty() ? 0 : maps.workToRaw.back() + 1;
      break;
    case Spot::WORK:
      break;
  }
  size_t at = static_cast<size_t>(work - maps.workLine->data());
  if (at >= maps.workToRaw.size()) return 0;
  return maps.workToRaw[at] + 1;
}
