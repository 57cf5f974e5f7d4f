// Automation-only hooks of the area: a script builds a small test area and runs its per-frame update.
#pragma once

struct lua_State;

namespace vortan {

// Registers the area's test hooks (the automation mode only):
//   TestHook_BuildTestArea(w, h)  a loaded area of w x h pixels with two
//                                 creatures, update masks 1 and 3
//   TestHook_UpdateTestArea()     one area update (the program's frame
//                                 counter and the world timer's running flag)
//   TestHook_LogTestArea()        logs the frames seen and each creature's
//                                 update count
//   TestHook_ReleaseTestArea()    destroys the area and its creatures
void RegisterAreaTestHooks(lua_State* L);

}  // namespace vortan
