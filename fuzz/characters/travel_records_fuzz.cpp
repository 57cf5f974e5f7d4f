// Fuzz target: the transition and party-travel records of arbitrary bytes; an accepted record builds back to the same bytes.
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
  return 0;
}
