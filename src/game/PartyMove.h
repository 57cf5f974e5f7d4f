// The host's delayed party move: the living members elsewhere gather on one area.
#pragma once

#include <cstdint>
#include <string>

class CMerGame;

namespace vortan {
class WorldScreenSeam;

// Moves every living party member that stands in another area than
// `area` to (x, y) there, facing `facing`; when the group leader is not on
// `area`, to the leader's area and position instead. The second name is the
// area-loading state's and is carried along. Answers the members moved.
int32_t GatherPartyInArea(CMerGame& game, int32_t x, int32_t y, uint16_t facing, const std::string& area,
                          const std::string& second);
// The world screen's name for the same gathering.
inline int32_t JoinPartyInArea(CMerGame& game, int32_t x, int32_t y, uint16_t facing, const std::string& area,
                               const std::string& entrance) {
  return GatherPartyInArea(game, x, y, facing, area, entrance);
}
// The world update's step on the host: a pending move whose due time has
// come is disarmed (due -1) and run. True when it ran.
bool RunDuePartyMove(WorldScreenSeam& world, CMerGame& game, uint64_t nowMs);
}  // namespace vortan
