// The creature's take-an-effect operation as the creature core carries it (stopping and the AI step are the actions' stand-ins).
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

void CGameSprite::AddEffect(CActiveEffect* effect, uint8_t list, bool noSave, bool immediateRefresh) {
  // The arrival tests and the immediate hand-over belong to the effects'
  // arrival code; until it runs here every effect is kept, and the
  // creature's next refresh rebuilds with it.
  (void)noSave, (void)immediateRefresh;
  if (!effect) return;
  if (FileEffect(effect, list)) m_bStateChanged = 1;
}
