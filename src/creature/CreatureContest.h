// The contest of one creature against another, as the effects ask it.
#pragma once

#include "creature/GameSprite.h"
#include "framework/core/Random.h"

namespace vortan {

// Whether the source wins against the target: its first class level with a
// random margin of 0..3 reaches above the target's. What a won contest
// hands the target belongs to the creature's actions and is not done here.
inline bool CreatureContest(const CGameSprite& source, const CGameSprite& target) {
  constexpr int16_t kStatLevel = 34;
  const int32_t margin = Rand15() & 3;
  return int32_t(source.GetLiveStats().GetStat(kStatLevel)) + margin > int32_t(target.GetLiveStats().GetStat(kStatLevel));
}

}  // namespace vortan
