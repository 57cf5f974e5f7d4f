// The installed maker of an area file's waiting projectiles.
#include "area/AreaTrapSeam.h"

namespace vortan {
namespace {
AreaTrapMaker g_maker = nullptr;
}  // namespace

void SetAreaTrapMaker(AreaTrapMaker maker) { g_maker = maker; }

bool MakeAreaTrap(CGameArea* area, std::span<const uint8_t> record, std::span<const uint8_t> images,
                  uint32_t ticksAway) {
  return g_maker != nullptr && g_maker(area, record, images, ticksAway);
}

}  // namespace vortan
