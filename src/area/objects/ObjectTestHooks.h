// TestHook_ToggleAreaObjects: the automation mode's switch of the visible area's doors and tiled objects.
#pragma once

struct lua_State;

namespace vortan {
// Registers TestHook_ToggleAreaObjects() (automation mode only): every
// closed door of the game's visible area opens (its lock ignored) and every
// tiled object toggles; answers the number of doors and tiled objects
// switched and logs them. The next drawn frame shows the tile swaps.
void RegisterAreaObjectTestHooks(lua_State* L);
}  // namespace vortan
