// What the game state asks of a creature's effects: removing them by opcode and handing it new ones.
#pragma once

#include <cstdint>

class CActiveEffect;
class CGameSprite;

namespace vortan {

// The opcode under which a creature carries its variables into its file.
constexpr uint16_t kOpcodeStoredVariable = 187;

// A creature's effect lists as the game state reaches them. Until the
// effect subsystem gives creatures effect objects, the timed list is the
// creature's stored 264-byte images: removal drops the images of the
// opcode, and a handed effect is stored as its image and deleted; an effect
// that runs when applied (the hit-point effect) goes into the creature's
// timed effect list instead and marks the creature's state changed.
class CreatureEffects {
 public:
  virtual ~CreatureEffects() = default;
  // Removes every effect of the opcode, whatever its parameters.
  virtual void RemoveEffectsOfOpcode(CGameSprite& creature, uint16_t opcode);
  // Takes ownership of the effect.
  virtual void AddEffect(CGameSprite& creature, CActiveEffect* effect);
};

CreatureEffects& GetCreatureEffects();
// Null puts the stand-in back.
void SetCreatureEffects(CreatureEffects* effects);

}  // namespace vortan
