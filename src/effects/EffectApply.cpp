// The hit-point body (opcode 17).
#include <algorithm>

#include "creature/CreatureFile.h"
#include "creature/GameSprite.h"
#include "effects/CActiveEffect.h"
#include "effects/EffectClasses_local.h"

// Adds hit points to the base statistics, capped at the derived maximum. The effect is spent
// before the alive test, so a dead creature uses it up too.
uint32_t CEffect17::ApplyEffect(CGameSprite& creature) {
  if (m_bSpent) return 1;
  m_bSpent = true;
  // The dead are not brought back by hit points.
  if (!creature.IsAlive()) return 1;
  using F = CCreatureFileHeader;
  const int64_t maximum = creature.m_derivedStats.GetStat(1);
  const int64_t current = int16_t(creature.m_baseStats.U16(F::kHitPoints));
  // With parameter 2 = 2, parameter 1 is a percentage: 50 of a maximum of 45 gives 2250 / 100 =
  // 22.
  const int64_t amount = m_param2 == 2 ? maximum * int64_t(int32_t(m_param1)) / 100 : int64_t(int32_t(m_param1));
  if (current >= maximum) return 1;
  creature.m_baseStats.SetU16(F::kHitPoints, uint16_t(std::min(maximum, current + amount)));
  return 1;
}
