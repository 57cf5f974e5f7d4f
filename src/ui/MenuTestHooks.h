// The automation mode's touch calls: post the touch layer's events into SDL's queue and read the input state back.
#pragma once

struct lua_State;

namespace vortan::ui {

// Registers the menu input test hooks in the program's Lua state; only the
// automation mode's start calls it. A desktop has no touch layer, so these
// post the events one would: they enter SDL's queue and reach the menus
// through the same frame step as every other event.
//   TestHook_PostTouch(kind, a [, b]) -> true when SDL queued the event
//     "tap", "doubletap", "secondarytap": a gesture at window pixel (a, b);
//     "fingerdown", "fingermotion", "fingerup": a finger at window pixel (a, b);
//     "keyboard": the on-screen keyboard now covers a window pixels (0: gone);
//     "pinch": a pinch of amount a;
//     "pan": a pan by (a, b) window pixels; "paninertia": a pan released
//     with the velocity (a, b) window pixels per second.
//   TestHook_MenuInputState() -> edit focused (boolean), the video's viewport
//     top (negative while the picture is lifted) and the pointer's x and y
//     (window pixels)
void RegisterMenuTestHooks(lua_State* L);

}  // namespace vortan::ui
