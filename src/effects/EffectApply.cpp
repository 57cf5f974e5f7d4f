// The effect lists' apply loop, the plain effect's hit-point restoration and searches by opcode and by source.
#include <algorithm>

#include "creature/CreatureFile.h"
#include "creature/GameSprite.h"
#include "effects/CActiveEffect.h"

bool CActiveEffect::ApplyEffect(CGameSprite& creature) {
  if (m_opcode != kOpcodeHitPoints || m_bSpent) return false;
  m_bSpent = true;
  // The dead are not brought back by hit points.
  if (!creature.IsAlive()) return false;
  using F = CCreatureFileHeader;
  const int64_t maximum = creature.m_derivedStats.GetStat(1);
  const int64_t current = int16_t(creature.m_baseStats.U16(F::kHitPoints));
  const int64_t amount = m_param2 == 2 ? maximum * int64_t(m_param1) / 100 : int64_t(m_param1);
  if (current >= maximum) return false;
  creature.m_baseStats.SetU16(F::kHitPoints, uint16_t(std::min(maximum, current + amount)));
  return false;
}

bool CEffectList::ApplyEffects(CGameSprite& creature) {
  bool again = false;
  POSITION pos = GetHeadPosition();
  while (pos != nullptr) {
    const POSITION at = pos;
    auto* effect = static_cast<CActiveEffect*>(GetNext(pos));
    if (effect == nullptr) continue;
    if (effect->ApplyEffect(creature)) again = true;
    // A spent effect has done all it does: it leaves the list.
    if (effect->m_bSpent) {
      RemoveAt(at);
      delete effect;
    }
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
