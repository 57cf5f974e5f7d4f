// The creature's effect lists as the game state reaches them: the timed list's stored images.
#include "effects/EffectSeams.h"

#include "creature/GameSprite.h"
#include "effects/CActiveEffect.h"
#include "framework/core/ByteReader.h"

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
  ByteWriter out;
  static_cast<const EffectFileRecord&>(*effect).Write(out);
  uint8_t image[EffectFileRecord::kSize];
  std::memcpy(image, out.buffer().data(), sizeof image);
  creature.AddTimedEffectImage(image);
  delete effect;
}

CreatureEffects& GetCreatureEffects() {
  static CreatureEffects standIn;
  return g_installed != nullptr ? *g_installed : standIn;
}

void SetCreatureEffects(CreatureEffects* effects) { g_installed = effects; }

}  // namespace vortan
