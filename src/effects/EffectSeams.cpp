// The stand-in of the creature's effect lists.
#include "effects/EffectSeams.h"

#include "effects/CActiveEffect.h"

namespace vortan {

namespace {
CreatureEffects* g_installed = nullptr;
}

void CreatureEffects::AddEffect(CGameSprite&, CActiveEffect* effect) { delete effect; }

CreatureEffects& GetCreatureEffects() {
  static CreatureEffects standIn;
  return g_installed != nullptr ? *g_installed : standIn;
}

void SetCreatureEffects(CreatureEffects* effects) { g_installed = effects; }

}  // namespace vortan
