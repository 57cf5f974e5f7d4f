// The statistic-modifier tests' shared pieces: an effect from a short row and the rebuild as the state refresh runs it.
#pragma once

#include <cstdint>

#include "creature/GameSprite.h"
#include "effects/CActiveEffect.h"

namespace vortan::testing::statmod {

struct Fx {
  uint16_t opcode;
  int32_t param1;
  uint32_t param2;
  uint32_t timing = 0;
  uint32_t special = 0;
  bool equipped = false;
};

inline CActiveEffect* Make(const Fx& f) {
  CActiveEffect* e = NewEffect(f.opcode);
  e->m_param1 = uint32_t(f.param1);
  e->m_param2 = f.param2;
  e->m_timing = f.equipped ? CActiveEffect::kTimingWhileEquipped : f.timing;
  e->m_special = f.special;
  e->m_duration = 1000;  // long enough for every rebuild of a test
  return e;
}

// The rebuild as the state refresh runs it: the last result is the live
// snapshot while the passes run.
inline void Rebuild(CGameSprite& c) {
  c.m_tempStats = c.m_derivedStats;
  c.m_bStatsLive = 0;
  c.RebuildDerivedStats();
  c.m_bStatsLive = 1;
}

}  // namespace vortan::testing::statmod
