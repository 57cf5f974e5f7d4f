// The effects that store spells in contingencies and sequencers, release them, open the mage book to choose them, guard spell pools, and cast under a condition.
#pragma once

#include "effects/EffectProxies_local.h"

// Opcode 232: a contingency of up to three spells, fired when its trigger
// comes true for the creature; rebuilt at every pass.
class CEffect232 : public CActiveEffect {
 public:
  VORTAN_EFFECT_CONSTRUCTOR(CEffect232)
  uint32_t ApplyEffect(CGameSprite& creature) override;
};
// Opcode 256: a sequencer of up to three spells, released on demand.
class CEffect256 : public CActiveEffect {
 public:
  VORTAN_EFFECT_CONSTRUCTOR(CEffect256)
  uint32_t ApplyEffect(CGameSprite& creature) override;
};
// Opcodes 258 and 260: the stored sequencers of the spell in the resource
// are released at the creator (258) or at the target point (260).
class CEffect258 : public CActiveEffect {
 public:
  VORTAN_EFFECT_CONSTRUCTOR(CEffect258)
  uint32_t ApplyEffect(CGameSprite& creature) override;
};
class CEffect260 : public CActiveEffect {
 public:
  VORTAN_EFFECT_CONSTRUCTOR(CEffect260)
  uint32_t ApplyEffect(CGameSprite& creature) override;
};
// Opcodes 234 and 257: the mage book in contingency or sequencer mode for
// the creature's party slot; waits while the book is open.
class CEffect234 : public CActiveEffect {
 public:
  VORTAN_EFFECT_CONSTRUCTOR(CEffect234)
  uint32_t ApplyEffect(CGameSprite& creature) override;
};
class CEffect257 : public CActiveEffect {
 public:
  VORTAN_EFFECT_CONSTRUCTOR(CEffect257)
  uint32_t ApplyEffect(CGameSprite& creature) override;
};

// Opcodes 223, 226, 227, 228 (school and secondary-type pools) and 259 (the
// spell trap): protected spell levels while the pool lasts, the closing
// spell once it is spent.
class CEffectSpellPool : public CActiveEffect {
 public:
  VORTAN_EFFECT_CONSTRUCTOR(CEffectSpellPool)
  uint32_t ApplyEffect(CGameSprite& creature) override;
};
// Opcode 333: a spell cast again and again, one strike per delayed copy.
class CEffect333 : public CActiveEffect {
 public:
  VORTAN_EFFECT_CONSTRUCTOR(CEffect333)
  uint32_t ApplyEffect(CGameSprite& creature) override;
  uint32_t UsesDice() const override { return 1; }
};
// Opcode 366: the resource cast once the creature walks.
class CEffect366 : public CActiveEffect {
 public:
  VORTAN_EFFECT_CONSTRUCTOR(CEffect366)
  uint32_t ApplyEffect(CGameSprite& creature) override;
};
// Opcode 326: the resource cast when a row of the spell-protection table
// holds for the creature and the source.
class CEffect326 : public CActiveEffect {
 public:
  VORTAN_EFFECT_CONSTRUCTOR(CEffect326)
  uint32_t ApplyEffect(CGameSprite& creature) override;
};
// Opcode 217: sleep for a creature below 20 hit points.
class CEffect217 : public CActiveEffect {
 public:
  VORTAN_EFFECT_CONSTRUCTOR(CEffect217)
  uint32_t ApplyEffect(CGameSprite& creature) override;
};
// Opcode 225: a glow for a creature that carries a dispellable effect.
class CEffect225 : public CActiveEffect {
 public:
  VORTAN_EFFECT_CONSTRUCTOR(CEffect225)
  uint32_t ApplyEffect(CGameSprite& creature) override;
};
// Opcode 238: death for creatures of one identity.
class CEffect238 : public CActiveEffect {
 public:
  VORTAN_EFFECT_CONSTRUCTOR(CEffect238)
  uint32_t ApplyEffect(CGameSprite& creature) override;
};
// Opcode 283: an EFF resource while the creature matches an identity, as
// opcode 177 but with the EA from the low byte of the first parameter and
// no arrival test of the inner effect; it leaves as 177 does.
class CEffect283 : public CEffect177 {
 public:
  CEffect283(const ItemEffectRecord& record, const EffectSourcePoint& source, int32_t sourceId,
             const EffectTargetPoint& target, bool dice)
      : CEffect177(record, source, sourceId, target, dice) {}
  CActiveEffect* Copy() const override { return CopyAs<CEffect283>(); }
  uint32_t ApplyEffect(CGameSprite& creature) override;
};
