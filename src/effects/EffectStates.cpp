// The state effects that set a bit of the creature's state word: invisibility (opcode 20).
#include <memory>

#include "creature/CreatureFile.h"
#include "creature/GameSprite.h"
#include "effects/CActiveEffect.h"
#include "effects/EffectClasses_local.h"
#include "effects/EffectShared_local.h"

namespace {

constexpr uint32_t kStateInvisible = 0x10;
constexpr uint32_t kStateImprovedInvisible = 0x400000;
// The visual state selectors of the shimmer byte: 2 with the first bit, 9
// with the second.
constexpr uint8_t kShimmerFirst = 2, kShimmerSecond = 9;

}  // namespace

uint32_t CEffect20::ApplyEffect(CGameSprite& creature) {
  // The shimmer goes out to every machine unless it already shows and the
  // creature is in the middle of a rebuild (the live statistics are the
  // snapshot): once the rebuild is over, the shimmer is announced again.
  vortan::detail::SendVisualStateOn(creature, m_param2 == 1 ? kShimmerSecond : kShimmerFirst);
  const uint32_t bit = m_param2 == 0 ? kStateInvisible : m_param2 == 1 ? kStateImprovedInvisible : 0;
  if (bit == 0) return 1;
  creature.m_derivedStats.m_nState |= bit;
  if (m_timing == kTimingPermanent) {
    using F = CCreatureFileHeader;
    creature.m_baseStats.SetU32(F::kState, creature.m_baseStats.U32(F::kState) | bit);
  }
  return 1;
}

uint32_t CEffect20::OnAddSpecific(CGameSprite& target) {
  // The second invisibility never comes alone: the first rides with it.
  if (m_param2 == 1) {
    CActiveEffect* first = Copy();
    first->m_param2 = 0;
    target.AddEffect(first, 1, true, true);
  }
  return 1;
}
