// Automation-only calls of the shared world events' whole-program tests.
#pragma once

struct lua_State;

namespace vortan {
// TestHook_SetLeaderAreaFlags(flags, type): the header's area flags and the
// area type of the area the first party member stands in (a made-up area
// may forbid resting).
void RegisterWorldEventTestHooks(lua_State* L);
}  // namespace vortan
