// Automation-only hooks of visual effects: a scene area with a wall where a script makes composites and bursts and steps them.
#pragma once

struct lua_State;

namespace vortan {

// Registers, in the automation mode only:
//   TestHook_EffectScene(w, h)          a seen area of w x h pixels with a
//                                       wall column 48 pixels west of its
//                                       middle (replaces an earlier scene)
//   TestHook_CreateVisualEffect(name, x, y) -> the composite's ID or -1, in
//                                       the scene, else in the game's
//                                       visible area
//   TestHook_CreateAreaBurst(kind, x, y, radius, speed) -> true when placed
//   TestHook_StepEffectScene(n)         n updates of every object of the
//                                       scene, then one log line: "Effect
//                                       scene: C cells, B burst animations
//                                       (W west of the wall, E east), S sounds,
//                                       V burst visuals (W west, E east)"
//                                       (n = 0 only counts); while a scene
//                                       lasts its live burst visuals are
//                                       drawn over every frame (view at 0, 0)
//   TestHook_ReleaseEffectScene()       destroys the scene and its objects
//   TestHook_RunVisibleArea()           one update of the game's visible
//                                       area (false when none); from the
//                                       first call its static animations and
//                                       effect cells draw straight into the
//                                       frame at the view and each ambient
//                                       sound start logs "Area sound NAME:
//                                       channel C, looping|once, volume V";
//                                       for areas that no running game's
//                                       world update drives
//   TestHook_FollowVisibleArea()        the same drawing and sound world
//                                       at the visible area without its
//                                       update, for a game whose world
//                                       screen runs the areas (false when
//                                       none)
void RegisterEffectTestHooks(lua_State* L);

}  // namespace vortan
