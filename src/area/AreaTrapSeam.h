// The maker of the projectiles an area file keeps waiting (its 28-byte trap records), installed by the effects subsystem.
#pragma once

#include <cstdint>
#include <span>

class CGameArea;

namespace vortan {

// Makes one waiting projectile on the area from its record and its effect
// images, caught up by the ticks the area was away; false when nothing was
// made (a missing, short or non-area projectile file, an expired record
// that is no trap). The effects subsystem installs it where the program
// starts (InstallProjectileSeams); without it no record makes anything.
using AreaTrapMaker = bool (*)(CGameArea* area, std::span<const uint8_t> record, std::span<const uint8_t> images,
                               uint32_t ticksAway);
void SetAreaTrapMaker(AreaTrapMaker maker);
bool MakeAreaTrap(CGameArea* area, std::span<const uint8_t> record, std::span<const uint8_t> images,
                  uint32_t ticksAway);

}  // namespace vortan
