// Fuzz target: the transition, party-travel and creature-move records of arbitrary bytes; an accepted record builds back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <span>
#include <vector>

#include "game/TransitionRecords.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  if (auto t = vortan::ParseTransitionRecord(bytes)) {
    const std::vector<uint8_t> back = vortan::BuildTransitionRecord(*t);
    if (back.size() != size || !std::equal(back.begin(), back.end(), data)) std::abort();
  }
  if (auto r = vortan::ParseTravelRecord(bytes)) {
    const std::vector<uint8_t> back = vortan::BuildTravelRecord(*r);
    if (back.size() != size || !std::equal(back.begin(), back.end(), data)) std::abort();
  }
  // The area name of a move may be read in a normal form, so its bytes can
  // differ from the input; what it builds must read back to the same bytes.
  if (auto m = vortan::ParseSpriteMoveRecord(bytes)) {
    const std::vector<uint8_t> back = vortan::BuildSpriteMoveRecord(*m);
    auto again = vortan::ParseSpriteMoveRecord(back);
    if (!again || vortan::BuildSpriteMoveRecord(*again) != back) std::abort();
  }
  return 0;
}
