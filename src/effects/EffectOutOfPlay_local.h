// The familiar, the ways out of play and the image effects: their classes (EffectFamiliar.cpp, EffectOutOfPlay.cpp, EffectImages.cpp).
#pragma once

#include "effects/EffectClasses_local.h"

// Opcode 192: the caster calls its familiar (the game chooses its file by
// mage level and alignment) and hangs the upkeep and death effects on it.
class CEffect192 : public CActiveEffect {
 public:
  VORTAN_EFFECT_CONSTRUCTOR(CEffect192)
  uint32_t ApplyEffect(CGameSprite& caster) override;
};

// Opcode 195: on the familiar; when it dies its master loses constitution
// and hit points and takes damage.
class CEffect195 : public CActiveEffect {
 public:
  VORTAN_EFFECT_CONSTRUCTOR(CEffect195)
  uint32_t ApplyEffect(CGameSprite& familiar) override;
};

// Opcode 196: on the familiar; tells the game whether its familiar lives
// and swaps the familiar once for its expansion form. A list read from
// stored records runs it at once, so the game knows before the first tick.
class CEffect196 : public CActiveEffect {
 public:
  VORTAN_EFFECT_CONSTRUCTOR(CEffect196)
  uint32_t ApplyEffect(CGameSprite& familiar) override;
  void OnLoad(CGameSprite& owner) override { ApplyEffect(owner); }
};

// Opcode 151: the creature is replaced by one of a creature file.
class CEffect151 : public CActiveEffect {
 public:
  VORTAN_EFFECT_CONSTRUCTOR(CEffect151)
  uint32_t ApplyEffect(CGameSprite& creature) override;
};

// Opcode 168: the creature leaves the party and the game.
class CEffect168 : public CActiveEffect {
 public:
  VORTAN_EFFECT_CONSTRUCTOR(CEffect168)
  uint32_t ApplyEffect(CGameSprite& creature) override;
};

// Opcode 186: the creature moves to another area, tried again until it
// stands there.
class CEffect186 : public CActiveEffect {
 public:
  VORTAN_EFFECT_CONSTRUCTOR(CEffect186)
  uint32_t ApplyEffect(CGameSprite& creature) override;
};

// Opcode 187: a local variable of the creature, the form the variables
// take in a stored creature.
class CEffect187 : public CActiveEffect {
 public:
  VORTAN_EFFECT_CONSTRUCTOR(CEffect187)
  uint32_t ApplyEffect(CGameSprite& creature) override;
};

// Opcode 209: death for a creature of fewer than 60 hit points.
class CEffect209 : public CActiveEffect {
 public:
  VORTAN_EFFECT_CONSTRUCTOR(CEffect209)
  uint32_t ApplyEffect(CGameSprite& creature) override;
};

// Opcode 210: a stun whose rounds depend on the hit points.
class CEffect210 : public CActiveEffect {
 public:
  VORTAN_EFFECT_CONSTRUCTOR(CEffect210)
  uint32_t ApplyEffect(CGameSprite& creature) override;
  void OnRemove(CGameSprite& creature) override;
};

// Opcode 211: imprisonment; the creature stays inactive until freed.
class CEffect211 : public CActiveEffect {
 public:
  VORTAN_EFFECT_CONSTRUCTOR(CEffect211)
  uint32_t ApplyEffect(CGameSprite& creature) override;
};

// Opcode 212: freedom from imprisonment and the maze.
class CEffect212 : public CActiveEffect {
 public:
  VORTAN_EFFECT_CONSTRUCTOR(CEffect212)
  uint32_t ApplyEffect(CGameSprite& creature) override;
};

// Opcode 213: the maze; the creature is inactive for a time its
// intelligence sets, then a delayed freedom brings it back.
class CEffect213 : public CActiveEffect {
 public:
  VORTAN_EFFECT_CONSTRUCTOR(CEffect213)
  uint32_t ApplyEffect(CGameSprite& creature) override;
  uint32_t OnAddSpecific(CGameSprite& creature) override;
  void OnRemove(CGameSprite& creature) override;
};

// Opcode 236: an image of the creature set down beside it (decoy,
// projected image or simulacrum by parameter 2), made once.
class CEffect236 : public CActiveEffect {
 public:
  VORTAN_EFFECT_CONSTRUCTOR(CEffect236)
  uint32_t ApplyEffect(CGameSprite& target) override;
};

// Opcode 237: on an image, the link to its master (statistics 138, 139 on
// the image, 141 on the master), written at every rebuild.
class CEffect237 : public CActiveEffect {
 public:
  VORTAN_EFFECT_CONSTRUCTOR(CEffect237)
  uint32_t ApplyEffect(CGameSprite& image) override;
};

namespace vortan::detail {
// A decoy's script name from its level-3 script's: "M" as the eighth
// character of an eight-character name, else appended; empty for none.
CResRef ImageScriptName(const CResRef& level3);
}  // namespace vortan::detail
