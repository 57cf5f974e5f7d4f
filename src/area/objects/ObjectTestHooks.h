// TestHook_ToggleAreaObjects and TestHook_ShowRegions: the automation mode's switches of the visible area's doors, tiled objects and region outlines.
#pragma once

struct lua_State;

namespace vortan {
// Registers TestHook_ToggleAreaObjects() (automation mode only): every
// closed door of the game's visible area opens (its lock ignored) and every
// tiled object toggles; answers the number of doors and tiled objects
// switched and logs them. The next drawn frame shows the tile swaps.
// TestHook_ShowRegions(on) sets the show-regions toggle (the world view's
// F3 key flips it) and answers its state.
void RegisterAreaObjectTestHooks(lua_State* L);
}  // namespace vortan
