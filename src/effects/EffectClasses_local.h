// The effect classes whose bodies are written, and the stand-in for those still to come.
#pragma once

#include "effects/CActiveEffect.h"

// Every class is made by the factory through the same constructor: the
// record, the points, the source and the dice flag the table gives it.
#define VORTAN_EFFECT_CONSTRUCTOR(Class)                                                                     \
  Class(const ItemEffectRecord& record, const EffectSourcePoint& source, int32_t sourceId,                   \
        const EffectTargetPoint& target, bool dice)                                                          \
      : CActiveEffect(record, source, sourceId, target, dice, -1) {}                                         \
  CActiveEffect* Copy() const override { return CopyAs<Class>(); }

// The class of an opcode whose body is not written yet: it applies nothing
// and answers the dice question as its table entry says, so that its records
// and images convert as the real class's will.
class CEffectStandIn : public CActiveEffect {
 public:
  VORTAN_EFFECT_CONSTRUCTOR(CEffectStandIn)
  uint32_t UsesDice() const override;
};

// Opcode 12, damage: its dice are dice, and it has a twelfth operation of its
// own, the damage text and its sound for the amount the target resisted.
// Until its body lands it applies nothing and shows nothing.
class CEffect12 : public CActiveEffect {
 public:
  VORTAN_EFFECT_CONSTRUCTOR(CEffect12)
  uint32_t UsesDice() const override { return 1; }
  virtual void DisplayDamage(CGameSprite& target, int32_t resisted) { (void)target, (void)resisted; }
};

// Opcode 18, maximum hit points: its dice are dice, and it is the one class
// with a field of its own, the heal-once flag, which every new object and
// every copy starts with set and which the body clears once it has healed.
class CEffect18 : public CActiveEffect {
 public:
  VORTAN_EFFECT_CONSTRUCTOR(CEffect18)
  uint32_t UsesDice() const override { return 1; }
  uint32_t m_bHealOnce = 1;
};

// Opcode 17, hit points: once, its first parameter (with second parameter 2
// that percentage of the maximum) is added to the current hit points, at
// most to the maximum, and not for the dead.
class CEffect17 : public CActiveEffect {
 public:
  VORTAN_EFFECT_CONSTRUCTOR(CEffect17)
  uint32_t ApplyEffect(CGameSprite& creature) override;
  uint32_t UsesDice() const override { return 1; }
};
