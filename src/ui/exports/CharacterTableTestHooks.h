// Automation-only calls of the character exports (test hooks).
#pragma once

struct lua_State;

namespace vortan {

// TestHook_ShowCharacter(resref): makes a creature from the creature
// resource, puts it into the party, sets the Lua global `id` to its ID and
// builds its entry of `characters`; answers the ID (-1 when the resource
// is missing). Registered only in the automation mode.
void RegisterCharacterTableTestHooks(lua_State* L);

}  // namespace vortan
