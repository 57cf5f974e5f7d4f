// Automation-only hooks of the party: a walkable area with up to six selected party creatures, walls, clicks and group moves on it, their queues and walks.
#pragma once

struct lua_State;

namespace vortan {

// Registers (the automation mode only):
//   TestHook_BuildPartyArea(w, h, n)  a visible, explored, walkable area of
//                                   w x h pixels with n party creatures (2
//                                   when not given, at most 6) in a row 40
//                                   pixels apart from (w / 4, h - 60), all
//                                   selected, each wearing the walking
//                                   monster 0x7F61; the world timer runs
//   TestHook_WallPartyRing(x0, y0, x1, y1)  the border of that rectangle of
//                                   the shown area's search-map cells
//                                   becomes wall
//   TestHook_PartyGroupMove(x, y)   the game's whole party selected and
//                                   ordered to the point in the game's
//                                   formation; from then on the members'
//                                   path requests are logged and counted
//   TestHook_LogPartyWalk()         logs each member's place, current action
//                                   (with its two numbers), path requests
//                                   and queued actions, then a current
//                                   move as "current 23(x,y)"
//   TestHook_AreaMouse(kind, x, y)  hands the area a screen-point mouse event
//                                   as the world screen does: "down", "move",
//                                   "up", "double", "rdown", "rup"
//   TestHook_LogPartyQueues()       logs each member's queued actions
//   TestHook_ReleasePartyArea()     takes the area and the creatures away
void RegisterPartyTestHooks(lua_State* L);

}  // namespace vortan
