// Spell numbers and names, the record of changes to one cast, and the ability a caster level reaches.
#pragma once

#include <cstdint>

#include "framework/core/CString.h"

class CSpellRef;

// Changes to one cast, made by the random outcome of casting and read by
// the two cast operations; a new record holds the values of a plain cast.
struct CSpellCastModifiers {
  uint16_t projectileOverride = 0;       // non-zero: the projectile used instead
  int32_t projectileSpeedPercentage = 100;
  int32_t durationPercentage = 100;      // of the effects of timing mode 0
  int32_t casterLevelPercentage = 100;   // used as a signed 16-bit value
  int32_t deliverEffects = 1;            // 0: no effect is handed out
  int32_t savingThrowAdjustment = 0;
  int32_t matchAll = 0;                  // the projectile strikes every kind of object
  int32_t selfEffectsOnProjectile = 0;   // target-type 1 effects ride the projectile
};

namespace vortan {
// "SPPR", "SPWI", "SPIN", "SPCL" for thousands 1..4, else "MARW", then the
// rest of the number as three digits (5123: MARW123, 7: MARW007).
CString SpellIdToResRef(int32_t number);
// Upper-cases the name in place; the base by the prefix (4000 unless it
// is SPPR, SPWI or SPIN) plus level × 100 plus the last two characters as
// a number. A name of fewer than two characters gives 0.
int32_t SpellResRefToId(CString& name, int32_t level);
// The last ability whose minimum caster level is at most the level; -1
// when the first already needs more (or there is none).
int32_t ChooseSpellAbility(CSpellRef& spell, int32_t level);
}  // namespace vortan
