// The effect lists' apply loop and searches by opcode and by source.
#include "effects/CActiveEffect.h"

bool CEffectList::ApplyEffects(CGameSprite& creature) {
  bool again = false;
  POSITION pos = GetHeadPosition();
  while (pos != nullptr) {
    auto* effect = static_cast<CActiveEffect*>(GetNext(pos));
    if (effect != nullptr && effect->ApplyEffect(creature)) again = true;
  }
  return again;
}

CActiveEffect* CEffectList::FindByOpcode(uint32_t opcode, int32_t param2) const {
  POSITION pos = GetHeadPosition();
  while (pos != nullptr) {
    auto* effect = static_cast<CActiveEffect*>(GetNext(pos));
    if (effect != nullptr && effect->m_opcode == opcode && (param2 == -1 || effect->m_param2 == uint32_t(param2)))
      return effect;
  }
  return nullptr;
}

int32_t CEffectList::RemoveBySource(CGameSprite& creature, const CResRef& source) {
  int32_t removed = 0;
  POSITION pos = GetHeadPosition();
  while (pos != nullptr) {
    POSITION at = pos;
    auto* effect = static_cast<CActiveEffect*>(GetNext(pos));
    if (effect != nullptr && effect->m_sourceRes == source) {
      RemoveAt(at);
      effect->OnRemove(creature);
      delete effect;
      ++removed;
    }
  }
  return removed;
}
