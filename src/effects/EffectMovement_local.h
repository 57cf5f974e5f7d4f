// The effects that move a creature, lay a trap, grant a wish, fire a projectile from the creature or reach the whole party.
#pragma once

#include "effects/EffectClasses_local.h"

// Opcode 222: a blink to a random point near the target point.
class CEffect222 : public CActiveEffect {
 public:
  VORTAN_EFFECT_CONSTRUCTOR(CEffect222)
  uint32_t ApplyEffect(CGameSprite& creature) override;
};
// Opcode 274: a jump to a random enemy in sight.
class CEffect274 : public CActiveEffect {
 public:
  VORTAN_EFFECT_CONSTRUCTOR(CEffect274)
  uint32_t ApplyEffect(CGameSprite& creature) override;
};
// Opcode 342: the first override byte, the blood colour or the personal
// space in place of the animation's own; the personal space is given back
// when the effect leaves.
class CEffect342 : public CActiveEffect {
 public:
  VORTAN_EFFECT_CONSTRUCTOR(CEffect342)
  uint32_t ApplyEffect(CGameSprite& creature) override;
  void OnRemove(CGameSprite& creature) override;
};
// Opcode 343: the creature and its source exchange hit points.
class CEffect343 : public CActiveEffect {
 public:
  VORTAN_EFFECT_CONSTRUCTOR(CEffect343)
  uint32_t ApplyEffect(CGameSprite& creature) override;
};
// Opcode 252: the creature sets a trap at the target point.
class CEffect252 : public CActiveEffect {
 public:
  VORTAN_EFFECT_CONSTRUCTOR(CEffect252)
  uint32_t ApplyEffect(CGameSprite& creature) override;
};
// Opcode 311: a random wish the creature's wisdom allows.
class CEffect311 : public CActiveEffect {
 public:
  VORTAN_EFFECT_CONSTRUCTOR(CEffect311)
  uint32_t ApplyEffect(CGameSprite& creature) override;
};
// Opcode 327: a projectile from the creature at itself or at the point.
class CEffect327 : public CActiveEffect {
 public:
  VORTAN_EFFECT_CONSTRUCTOR(CEffect327)
  uint32_t ApplyEffect(CGameSprite& creature) override;
};
// Opcode 307: nearby creatures and spawn points become trackable, and the
// area's tracking text is shown.
class CEffect307 : public CActiveEffect {
 public:
  VORTAN_EFFECT_CONSTRUCTOR(CEffect307)
  uint32_t ApplyEffect(CGameSprite& creature) override;
};
// Opcode 339: projectiles from the named static animations near the point
// at the creature, and a change of those animations' flags.
class CEffect339 : public CActiveEffect {
 public:
  VORTAN_EFFECT_CONSTRUCTOR(CEffect339)
  uint32_t ApplyEffect(CGameSprite& creature) override;
};
// Opcode 304: an opcode-32 effect for every party member.
class CEffect304 : public CActiveEffect {
 public:
  VORTAN_EFFECT_CONSTRUCTOR(CEffect304)
  uint32_t ApplyEffect(CGameSprite& creature) override;
};
