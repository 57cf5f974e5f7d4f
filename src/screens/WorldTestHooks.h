// Automation-only calls of the world screen.
#pragma once

struct lua_State;

namespace vortan {

// TestHook_LogWorldAreas(): one line "World areas: NAME updates N, ..." over
// the loaded area slots, counting the world update's area steps of each.
// TestHook_ScreenPointOf(name): x, y of the named creature's foot point on
// the virtual screen while it stands in view on the shown area (a click
// there reaches it), else nothing.
void RegisterWorldScreenTestHooks(lua_State* L);

}  // namespace vortan
