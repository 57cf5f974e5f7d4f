// Automation-only calls of the world screen.
#pragma once

struct lua_State;

namespace vortan {

// TestHook_LogWorldAreas(): one line "World areas: NAME updates N, ..." over
// the loaded area slots, counting the world update's area steps of each.
void RegisterWorldScreenTestHooks(lua_State* L);

}  // namespace vortan
