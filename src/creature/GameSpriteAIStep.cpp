// The creature's add-effect operation (stopping and the AI step are the actions' stand-ins).
#include "creature/GameSprite.h"
#include "game/MerGame.h"

namespace {
constexpr uint8_t kTimedListSelector = 1;
constexpr uint32_t kDeadBit = 0x800;
constexpr uint32_t kOpcodeStoredVariable = 187;
}  // namespace

bool CGameSprite::FileEffect(CActiveEffect* effect, uint8_t list) {
  if (effect == nullptr) return false;
  if (list != kTimedListSelector || effect->m_timing == CActiveEffect::kTimingWhileEquipped) {
    m_equippedEffects.AddTail(effect);
    return true;
  }
  // The dead carry nothing in force but their stored variables, which must
  // survive into the saved creature.
  if ((m_baseStats.U32(CCreatureFileHeader::kState) & kDeadBit) && effect->m_opcode != kOpcodeStoredVariable) {
    delete effect;
    return false;
  }
  m_timedEffects.AddTail(effect);
  return true;
}

void CGameSprite::AddEffect(CActiveEffect* effect, uint8_t list, bool force, bool immediate) {
  if (!effect) return;
  if (vortan::IsPlaceholderIdentity(*this)) {
    delete effect;
    return;
  }
  if (!effect->TakesHold(*this)) {
    if (!force) {
      delete effect;
      return;
    }
    // A forced effect is kept as if it had taken hold.
    effect->OnAdd(*this);
    effect->DisplayFeedback(*this);
  }
  m_bStateChanged = 1;
  if (immediate) {
    // The effect applies now, against the live statistics as they stand.
    if (&GetLiveStats() != &m_tempStats) m_tempStats = GetLiveStats();
    effect->Process(*this);
    if (effect->m_bSpent) {
      delete effect;
      effect = nullptr;
    }
  }
  if (effect != nullptr) FileEffect(effect, list);
  // An effect handed over by the creature's own rebuild (the death of an
  // empty ability) has been processed already; a nested refresh would only
  // be deferred into another round that hands it over again.
  const CMerGame* game = vortan::GetGame();
  if (immediate && game != nullptr && game->m_worldTimer.m_active && m_bStatsLive) RefreshState();
}
