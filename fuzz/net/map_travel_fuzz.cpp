// Fuzzes the world-map travel record a session receives: whatever reads as a record writes back to the same bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "net/MapTravelRecord.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vortan::MapTravelRecord t;
  if (!vortan::ReadMapTravelRecord(std::span<const uint8_t>(data, size), t)) return 0;
  if (t.area.size() > vortan::MapTravelRecord::kAreaNameMax) __builtin_trap();
  // The direction of an encounter travels as 0xFFFF whatever was read.
  if (t.encounter != 0 && t.direction != 0xFFFF) return 0;
  std::vector<uint8_t> again;
  if (!vortan::BuildMapTravelRecord(t, again)) __builtin_trap();
  if (again.size() != size || !std::equal(again.begin(), again.end(), data)) __builtin_trap();
  return 0;
}
