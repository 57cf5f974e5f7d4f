// Automation-only calls of the spellbooks.
#pragma once

struct lua_State;

namespace vortan {

// TestHook_TeachSpells(member, class, slots, spell...): the party member at
// that joining index becomes of the class (every identity it carries), gets
// `slots` memorisation slots on wizard and priest level 1 and learns the
// named spells; answers how many it knows on wizard level 1 (-1 without
// the member).
void RegisterSpellbookTestHooks(lua_State* L);

}  // namespace vortan
