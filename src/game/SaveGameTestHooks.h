// Automation-only hooks that save the running game and load a save by name.
#pragma once

struct lua_State;

namespace vortan {

//   TestHook_SaveGame(name)   saves the running game under that name
//                             (CMerGame::SaveGame with progress and
//                             pictures); answers true when it was written.
//   TestHook_LoadGame(name)   loads the save of that name; answers false,
//                             the running game left as it was, for a
//                             missing or broken save.
void RegisterSaveGameTestHooks(lua_State* L);

}  // namespace vortan
