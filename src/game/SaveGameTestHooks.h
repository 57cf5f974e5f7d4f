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
//   TestHook_NewGame()        a new game from the game data's game file,
//                             the party placed at the start and its area
//                             shown; true when the party stands there.
//   NewGame(), SaveGame(name) and LoadGame(name) are the same three calls
//   under the names the screens' scripts will use.
//   TestHook_LogGame()        logs one "Game state:" line: time, gold, the
//                             party and where it stands, the variables, the
//                             journal count and the shown area's objects.
//   TestHook_KillAtReplacingStep(step)  the next save's folder replacement
//                             stops the program with SIGKILL at that step
//                             (1 filled, 2 synced, 3 marked complete, 4 old
//                             folder set aside, 5 new one in place, 6 old
//                             one removed; 0 never), as a kill from outside
//                             would there.
void RegisterSaveGameTestHooks(lua_State* L);

}  // namespace vortan
