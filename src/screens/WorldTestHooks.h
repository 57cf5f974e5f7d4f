// Automation-only calls of the world screen.
#pragma once

struct lua_State;

namespace vortan {

// TestHook_LogWorldAreas(): one line "World areas: NAME updates N, ..." over
// the loaded area slots, counting the world update's area steps of each.
// TestHook_ScreenPointOf(name): x, y of the named creature's foot point on
// the virtual screen while it stands in view on the shown area (a click
// there reaches it), else nothing.
// TestHook_WorldKeyState(): "scroll S paused P input I cursor C tooltip T",
// the shown area's keyboard scroll, the pause, the input mode, the game
// cursor's number and 1 while the tooltip box is shown.
// TestHook_WorldWeather(): kind and level of the world screen's weather.
// TestHook_KillPortrait(i): the party member of portrait i gets a death
// effect; false when no member stands there.
void RegisterWorldScreenTestHooks(lua_State* L);

}  // namespace vortan
