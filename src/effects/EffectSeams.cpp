// The creature's effect lists as the game state reaches them: the timed list's stored images.
#include "effects/EffectSeams.h"

#include "creature/GameSprite.h"
#include "effects/CActiveEffect.h"
#include "effects/EffectImage.h"

namespace vortan {

namespace {
CreatureEffects* g_installed = nullptr;
}

void CreatureEffects::RemoveEffectsOfOpcode(CGameSprite& creature, uint16_t opcode) {
  creature.RemoveTimedEffectsOfOpcode(opcode);
}

void CreatureEffects::AddEffect(CGameSprite& creature, CActiveEffect* effect) {
  // An effect that does its work when applied joins the creature's timed
  // list, and the creature's next refresh rebuilds with it.
  if (CActiveEffect::RunsWhenApplied(effect->m_opcode)) {
    creature.TimedEffectList().AddTail(effect);
    creature.m_bStateChanged = 1;
    return;
  }
  uint8_t image[kEffectImageSize];
  EffectImageFromEffect(*effect, image);
  creature.AddTimedEffectImage(image);
  delete effect;
}

CreatureEffects& GetCreatureEffects() {
  static CreatureEffects standIn;
  return g_installed != nullptr ? *g_installed : standIn;
}

void SetCreatureEffects(CreatureEffects* effects) { g_installed = effects; }

}  // namespace vortan
