// Automation-only hook that loads an area into the game and shows it.
#pragma once

struct lua_State;

namespace vortan {

//   TestHook_LoadArea(name)   loads the area (CMerGame::LoadArea), makes it
//                             the visible area and logs its slot; logs the
//                             failure and answers false when it cannot.
void RegisterLoadAreaTestHooks(lua_State* L);

}  // namespace vortan
