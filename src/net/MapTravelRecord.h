// The world-map travel record the session sends: the arrival's area, link, entry point, direction, encounter flag and ticks.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vortan {

// Names travel with a length byte; an area name holds at most 8
// characters, an entry point 255. The direction travels as 0xFFFF when
// the encounter flag is set (an encounter has no arrival edge).
struct MapTravelRecord {
  static constexpr size_t kAreaNameMax = 8;
  static constexpr size_t kEntryNameMax = 255;
  std::string area, entry;
  uint32_t link = 0, ticks = 0;
  uint16_t direction = 0;
  uint8_t encounter = 0;
};

// False (nothing written) when a name is too long.
bool BuildMapTravelRecord(const MapTravelRecord& t, std::vector<uint8_t>& out);
// False unless the payload is exactly one whole record.
bool ReadMapTravelRecord(std::span<const uint8_t> payload, MapTravelRecord& t);

}  // namespace vortan
