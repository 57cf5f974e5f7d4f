// The world-state, spell-and-item and list-filling effect classes of the upper opcode range.
#pragma once

#include "effects/EffectClasses_local.h"

// One class per opcode: each has only its own ApplyEffect, except where a
// class says otherwise.
#define VORTAN_UPPER_EFFECT(Class)                          \
  class Class : public CActiveEffect {                      \
   public:                                                  \
    VORTAN_EFFECT_CONSTRUCTOR(Class)                        \
    uint32_t ApplyEffect(CGameSprite& creature) override;   \
  };

// ---- World state (EffectWorldState.cpp)
VORTAN_UPPER_EFFECT(CEffect231)  // time stop for everyone but the creature
VORTAN_UPPER_EFFECT(CEffect239)  // a far sight picked on the area map
VORTAN_UPPER_EFFECT(CEffect253)  // a map note added
VORTAN_UPPER_EFFECT(CEffect254)  // a map note's text removed
VORTAN_UPPER_EFFECT(CEffect265)  // a game variable set or added to
VORTAN_UPPER_EFFECT(CEffect269)  // the view shakes
VORTAN_UPPER_EFFECT(CEffect273)  // a 2DA table applied to the creature's area
VORTAN_UPPER_EFFECT(CEffect298)  // a cutscene starts
VORTAN_UPPER_EFFECT(CEffect309)  // a creature variable set or added to
VORTAN_UPPER_EFFECT(CEffect320)  // weather starts in the shown area

// Opcode 322 holds back every effect behind it in its list while it lasts:
// its body answers 0, which ends the pass; the saving-throw check reads its
// presence.
class CEffect322 : public CActiveEffect {
 public:
  VORTAN_EFFECT_CONSTRUCTOR(CEffect322)
  uint32_t ApplyEffect(CGameSprite& creature) override;
};

// Opcode 365, a countdown with flags for the creature's scripts: written on
// every pass, cleared when the effect leaves.
class CEffect365 : public CActiveEffect {
 public:
  VORTAN_EFFECT_CONSTRUCTOR(CEffect365)
  uint32_t ApplyEffect(CGameSprite& creature) override;
  void OnRemove(CGameSprite& creature) override;
};

// ---- Spells, items and speech (EffectUpperSpells.cpp)
VORTAN_UPPER_EFFECT(CEffect243)  // item charges drained
VORTAN_UPPER_EFFECT(CEffect244)  // memorised wizard spells drained
VORTAN_UPPER_EFFECT(CEffect251)  // the bard song's replacement spell
VORTAN_UPPER_EFFECT(CEffect261)  // one memorised spell restored
VORTAN_UPPER_EFFECT(CEffect264)  // an item dropped
VORTAN_UPPER_EFFECT(CEffect316)  // spells and charges back as after a rest
VORTAN_UPPER_EFFECT(CEffect329)  // poison and periodic effects slowed
VORTAN_UPPER_EFFECT(CEffect330)  // random spoken lines
VORTAN_UPPER_EFFECT(CEffect334)  // a sound on a won contest
VORTAN_UPPER_EFFECT(CEffect336)  // visuals counted down by ended grants
VORTAN_UPPER_EFFECT(CEffect340)  // the second replacement spell

// Opcode 335, a granted ability: one flag of the 256-bit set per grant,
// the spell learnt once; leaving takes the memorised copies away and one
// step off every opcode-336 visual.
class CEffect335 : public CActiveEffect {
 public:
  VORTAN_EFFECT_CONSTRUCTOR(CEffect335)
  uint32_t ApplyEffect(CGameSprite& creature) override;
  void OnRemove(CGameSprite& creature) override;
};

// ---- Lists of the statistics under rebuild (EffectHitLists.cpp)
VORTAN_UPPER_EFFECT(CEffect219)  // saving-throw bonus against a creature type
VORTAN_UPPER_EFFECT(CEffect248)  // an EFF handed on by melee hits
VORTAN_UPPER_EFFECT(CEffect249)  // an EFF handed on by ranged hits
VORTAN_UPPER_EFFECT(CEffect267)  // refuses opcode 139 with one text
VORTAN_UPPER_EFFECT(CEffect296)  // refuses opcode 215 with one resource
VORTAN_UPPER_EFFECT(CEffect318)  // 318 and 324: protection from a spell while a condition holds
VORTAN_UPPER_EFFECT(CEffect344)  // creature-type condition with a bonus
VORTAN_UPPER_EFFECT(CEffect345)  // creature-type condition by weapon kind
// 301, 341, 361, 362: a resource condition entry.
VORTAN_UPPER_EFFECT(CEffectResourceCondition)

#undef VORTAN_UPPER_EFFECT
