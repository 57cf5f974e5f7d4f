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

// Opcode 17, hit points: once, its first parameter (with second parameter 2
// that percentage of the maximum) is added to the current hit points, at
// most to the maximum, and not for the dead.
class CEffect17 : public CActiveEffect {
 public:
  VORTAN_EFFECT_CONSTRUCTOR(CEffect17)
  uint32_t ApplyEffect(CGameSprite& creature) override;
  uint32_t UsesDice() const override { return 1; }
};
