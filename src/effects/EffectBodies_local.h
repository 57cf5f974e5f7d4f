// The classes of the creature-type protections and immunities, the slaying by type, turning to stone and back, and the borrowed and gendered bodies.
#pragma once

#include "effects/EffectClasses_local.h"

// Opcodes 100 (a creature-type pattern), 101 (one opcode), 102 (one spell
// level) and 120 (a kind of weapon): an entry in the statistics under
// rebuild at every rebuild, read by the arrival test and the hit test.
// Opcode 101 also takes its own entry out at once when it leaves.
class CEffectImmunityEntry : public CActiveEffect {
 public:
  VORTAN_EFFECT_CONSTRUCTOR(CEffectImmunityEntry)
  uint32_t ApplyEffect(CGameSprite& creature) override;
  void OnRemove(CGameSprite& creature) override;
};

// Opcode 55: a death of kind 4 for a creature of the type (the same type
// test as the hold by creature type); acts once.
class CEffect55 : public CActiveEffect {
 public:
  VORTAN_EFFECT_CONSTRUCTOR(CEffect55)
  uint32_t ApplyEffect(CGameSprite& creature) override;
};

// Opcode 134 turns the creature to stone (state 0x80, grey, out of the
// party) and stops the rest of its list's pass; opcode 43 gives it back its
// flesh with 1 hit point, or kills it in a deathmatch. Both are run again on
// the other machines through the stone message.
class CEffect134 : public CActiveEffect {
 public:
  VORTAN_EFFECT_CONSTRUCTOR(CEffect134)
  uint32_t ApplyEffect(CGameSprite& creature) override;
};
class CEffect43 : public CActiveEffect {
 public:
  VORTAN_EFFECT_CONSTRUCTOR(CEffect43)
  uint32_t ApplyEffect(CGameSprite& creature) override;
};

// Opcode 53 lends the creature another body (an animation ID, or with
// parameter 2 = 1 its source's); the creature rebuilds its own when the
// effect goes. Parameter 2 = 2 takes every other such effect away first.
class CEffect53 : public CActiveEffect {
 public:
  VORTAN_EFFECT_CONSTRUCTOR(CEffect53)
  uint32_t ApplyEffect(CGameSprite& creature) override;
  uint32_t OnAddSpecific(CGameSprite& target) override;
  void OnRemove(CGameSprite& creature) override;
};

// Opcode 71 switches a character between its two gendered bodies (bit 0x10
// of the animation ID) and sets the gender of its identity: toggled
// (parameter 2 = 0, statistic 193 keeping the toggle) or set (1).
class CEffect71 : public CActiveEffect {
 public:
  VORTAN_EFFECT_CONSTRUCTOR(CEffect71)
  uint32_t ApplyEffect(CGameSprite& creature) override;
  void OnRemove(CGameSprite& creature) override;
};
