// CNetMessageCastSpellAt: one object made to cast a spell at another at once, outside its action queue.
#pragma once

#include <cstdint>

#include "framework/core/CResRef.h"
#include "game/EffectNetMessages.h"

// Travels and runs as the cast between two objects does: on the machine
// that controls the caster (the target of the message) it casts the spell
// at the victim at once, without a range check. The caller is the object on
// whose behalf it was posted.
class CNetMessageCastSpellAt : public CNetMessageCastSpell {
 public:
  CNetMessageCastSpellAt() = default;
  CNetMessageCastSpellAt(int32_t target, int32_t caller, const CResRef& spell, int32_t victim)
      : CNetMessageCastSpell(spell.ToString(), victim, caller, target) {}
};
