// The classes of the look-changing effects (tints, sparkles, the alignment reveal, exploring) and of the inventory, spell-slot, script, portrait, gold, teleport and speed effects.
#pragma once

#include "effects/EffectClasses_local.h"

// Opcodes 51 and 52: a tint of kind 0 (51) or 2 (52) over one colour
// location or all of them, handed to the animation and recorded in the
// tint list at every pass.
class CEffectTint : public CActiveEffect {
 public:
  VORTAN_EFFECT_CONSTRUCTOR(CEffectTint)
  uint32_t ApplyEffect(CGameSprite& creature) override;
};

// Opcode 41: sparkles over a creature that stands in an area, once.
class CEffect41 : public CActiveEffect {
 public:
  VORTAN_EFFECT_CONSTRUCTOR(CEffect41)
  uint32_t ApplyEffect(CGameSprite& creature) override;
};

// Opcode 115: a creature of the alignment the second parameter names
// shows it with a pulse, a sound and a feedback line; once.
class CEffect115 : public CActiveEffect {
 public:
  VORTAN_EFFECT_CONSTRUCTOR(CEffect115)
  uint32_t ApplyEffect(CGameSprite& creature) override;
};

// Opcode 117: the creature's area is explored whole on every machine.
class CEffect117 : public CActiveEffect {
 public:
  VORTAN_EFFECT_CONSTRUCTOR(CEffect117)
  uint32_t ApplyEffect(CGameSprite& creature) override;
};

// Opcodes 42 (wizard) and 62 (priest): more memorisation slots by level,
// at every pass.
class CEffectSpellSlots : public CActiveEffect {
 public:
  VORTAN_EFFECT_CONSTRUCTOR(CEffectSpellSlots)
  uint32_t ApplyEffect(CGameSprite& creature) override;
};

// Opcode 58: dispel magic over both lists, and perhaps the summoned weapon.
class CEffect58 : public CActiveEffect {
 public:
  VORTAN_EFFECT_CONSTRUCTOR(CEffect58)
  uint32_t ApplyEffect(CGameSprite& creature) override;
};

// Opcode 82: a script of the resource at one of the creature's levels.
class CEffect82 : public CActiveEffect {
 public:
  VORTAN_EFFECT_CONSTRUCTOR(CEffect82)
  uint32_t ApplyEffect(CGameSprite& creature) override;
};

// Opcode 103: the creature's name string reference.
class CEffect103 : public CActiveEffect {
 public:
  VORTAN_EFFECT_CONSTRUCTOR(CEffect103)
  uint32_t ApplyEffect(CGameSprite& creature) override;
};

// Opcode 105: a creature's own gold, or the party's for a member.
class CEffect105 : public CActiveEffect {
 public:
  VORTAN_EFFECT_CONSTRUCTOR(CEffect105)
  uint32_t ApplyEffect(CGameSprite& creature) override;
};

// Opcode 107: a portrait replaced while the effect lasts; the one it
// replaced is kept in resource 2 and comes back when the effect leaves.
class CEffect107 : public CActiveEffect {
 public:
  VORTAN_EFFECT_CONSTRUCTOR(CEffect107)
  uint32_t ApplyEffect(CGameSprite& creature) override;
  void OnRemove(CGameSprite& creature) override;
};

// Opcode 111: a summoned weapon in slot 34, with its removal when its time
// is up.
class CEffect111 : public CActiveEffect {
 public:
  VORTAN_EFFECT_CONSTRUCTOR(CEffect111)
  uint32_t ApplyEffect(CGameSprite& creature) override;
};

// Opcode 112: the first carried item of the resource is destroyed, with a
// sound.
class CEffect112 : public CActiveEffect {
 public:
  VORTAN_EFFECT_CONSTRUCTOR(CEffect112)
  uint32_t ApplyEffect(CGameSprite& creature) override;
};

// Opcode 119: mirror images through an opcode-159 effect.
class CEffect119 : public CActiveEffect {
 public:
  VORTAN_EFFECT_CONSTRUCTOR(CEffect119)
  uint32_t ApplyEffect(CGameSprite& creature) override;
};

// Opcodes 122 and 255: an item (one of up to three resources) created in
// the inventory, perhaps wearing off.
class CEffect122 : public CActiveEffect {
 public:
  VORTAN_EFFECT_CONSTRUCTOR(CEffect122)
  uint32_t ApplyEffect(CGameSprite& creature) override;
};

// Opcode 123: the first carried item of the resource is destroyed quietly.
class CEffect123 : public CActiveEffect {
 public:
  VORTAN_EFFECT_CONSTRUCTOR(CEffect123)
  uint32_t ApplyEffect(CGameSprite& creature) override;
};

// Opcode 124: teleports by the second parameter.
class CEffect124 : public CActiveEffect {
 public:
  VORTAN_EFFECT_CONSTRUCTOR(CEffect124)
  uint32_t ApplyEffect(CGameSprite& creature) override;
};

// Opcodes 126 and 176: the animation's current movement speed, at every
// pass.
class CEffect126 : public CActiveEffect {
 public:
  VORTAN_EFFECT_CONSTRUCTOR(CEffect126)
  uint32_t ApplyEffect(CGameSprite& creature) override;
};

// Opcodes 110, 113, 118, 121, 313, 338 and 360: nothing, while the timing
// lasts.
class CEffectNoOp : public CActiveEffect {
 public:
  VORTAN_EFFECT_CONSTRUCTOR(CEffectNoOp)
};

// Opcodes 125, 149, 150 and 319: done at once.
class CEffectDoneAtOnce : public CActiveEffect {
 public:
  VORTAN_EFFECT_CONSTRUCTOR(CEffectDoneAtOnce)
  uint32_t ApplyEffect(CGameSprite&) override {
    m_bSpent = true;
    return 1;
  }
};
