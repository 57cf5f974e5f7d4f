// The creature's effect lists as the game state reaches them.
#include "effects/EffectSeams.h"

#include "creature/GameSprite.h"
#include "effects/CActiveEffect.h"

namespace vortan {

namespace {
CreatureEffects* g_installed = nullptr;
}

void CreatureEffects::RemoveEffectsOfOpcode(CGameSprite& creature, uint16_t opcode) {
  creature.TimedEffectList().RemoveByOpcode(creature, opcode);
  creature.EquippedEffects().RemoveByOpcode(creature, opcode);
}

void CreatureEffects::AddEffect(CGameSprite& creature, CActiveEffect* effect) {
  // Until the creature's add-effect operation runs the arrival tests, a
  // handed effect joins its list by timing mode, and the creature's next
  // refresh rebuilds with it.
  if (effect->m_timing == CActiveEffect::kTimingWhileEquipped) creature.EquippedEffects().AddTail(effect);
  else creature.TimedEffectList().AddTail(effect);
  creature.m_bStateChanged = 1;
}

CreatureEffects& GetCreatureEffects() {
  static CreatureEffects standIn;
  return g_installed != nullptr ? *g_installed : standIn;
}

void SetCreatureEffects(CreatureEffects* effects) { g_installed = effects; }

}  // namespace vortan
