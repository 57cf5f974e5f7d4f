// Automation-only calls of the front-end screens.
#pragma once

struct lua_State;

namespace vortan {

// TestHook_SeedRandom(n): seeds the 15-bit generator with n now, and makes
// the start screen's first tick seed it with n in place of the time of day,
// so that a run repeats.
void RegisterFrontDoorTestHooks(lua_State* L);

}  // namespace vortan
