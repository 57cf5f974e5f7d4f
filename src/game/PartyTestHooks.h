// Automation-only hooks of the party: a walkable area with two selected party creatures, clicks on it and their queues.
#pragma once

struct lua_State;

namespace vortan {

// Registers (the automation mode only):
//   TestHook_BuildPartyArea(w, h)   a visible, explored, walkable area of
//                                   w x h pixels with two party creatures,
//                                   both selected; the world timer runs
//   TestHook_AreaMouse(kind, x, y)  hands the area a screen-point mouse event
//                                   as the world screen does: "down", "move",
//                                   "up", "double", "rdown", "rup"
//   TestHook_LogPartyQueues()       logs each member's queued actions
//   TestHook_ReleasePartyArea()     takes the area and the creatures away
void RegisterPartyTestHooks(lua_State* L);

}  // namespace vortan
