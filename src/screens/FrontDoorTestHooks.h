// Automation-only calls of the front-end screens.
#pragma once

struct lua_State;

namespace vortan {

// TestHook_SeedRandom(n): seeds the 15-bit generator with n now, and makes
// the start screen's first tick seed it with n in place of the time of day,
// so that a run repeats. TestHook_ChargenState(): character generation in one
// line, "step S state E creature ID gender G race R class C kit 0xK
// alignment 0xA abilities STR/EXTRA DEX CON INT WIS CHA extra N" (or "...
// no creature"). TestHook_LevelState(n): party member n's levels,
// experience, hit points and THAC0 from its creature record, "level
// L1/L2/L3 xp X hp H/MAX thac0 T" (or "no member N").
void RegisterFrontDoorTestHooks(lua_State* L);

}  // namespace vortan
