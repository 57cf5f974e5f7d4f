// The summoning effect classes: one creature (67), creatures from a table (127 and 331) and the unsummon effect (68).
#pragma once

#include "effects/EffectClasses_local.h"

// Opcode 67: one creature of the effect's resource near the target point
// (or the summoner, by the second parameter), its allegiance and facing by
// the second parameter and special, within the party's limits.
class CEffect67 : public CActiveEffect {
 public:
  VORTAN_EFFECT_CONSTRUCTOR(CEffect67)
  uint32_t ApplyEffect(CGameSprite& summoner) override;
};

// Opcodes 127 and 331: creatures drawn from a summoning table until the
// count or experience budget in parameter 1 is used up; 331 reads dice
// and marks special bit 0.
class CEffect127 : public CActiveEffect {
 public:
  VORTAN_EFFECT_CONSTRUCTOR(CEffect127)
  uint32_t ApplyEffect(CGameSprite& summoner) override;
  // Only 331 was made with dice; 127 keeps its level range whatever its
  // special word says, so the record written back carries the levels.
  uint32_t UsesDice() const override { return m_opcode == 331; }
};

// Opcode 68: takes a summoned creature out of its area with a closing
// visual once its delay has run; party members stay, a creature in no
// area waits.
class CEffect68 : public CActiveEffect {
 public:
  VORTAN_EFFECT_CONSTRUCTOR(CEffect68)
  uint32_t ApplyEffect(CGameSprite& creature) override;
  void DisplayFeedback(CGameSprite& creature) override;
};
