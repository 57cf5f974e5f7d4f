// The automation mode's save and load of the running game by name.
#include "game/SaveGameTestHooks.h"

#include <lua.hpp>

#include "framework/core/Log.h"
#include "game/MerGame.h"

namespace {

int SaveGame(lua_State* L) {
  const char* name = luaL_checkstring(L, 1);
  CMerGame* game = vortan::GetGame();
  bool ok = false;
  if (game != nullptr) {
    game->m_saveName = name;
    ok = game->SaveGame(1, 0, 1, 0) == 1;
  }
  vortan::LogInfo("Save game %s: %s", name, ok ? "written" : "not written");
  lua_pushboolean(L, ok ? 1 : 0);
  return 1;
}

int LoadGame(lua_State* L) {
  const char* name = luaL_checkstring(L, 1);
  CMerGame* game = vortan::GetGame();
  bool ok = false;
  if (game != nullptr) {
    const CString previous = game->m_saveName;
    game->m_saveName = name;
    ok = game->LoadGame(1, 0);
    if (!ok) game->m_saveName = previous;
  }
  vortan::LogInfo("Load game %s: %s", name, ok ? "loaded" : "not loaded");
  lua_pushboolean(L, ok ? 1 : 0);
  return 1;
}

}  // namespace

namespace vortan {

void RegisterSaveGameTestHooks(lua_State* L) {
  lua_register(L, "TestHook_SaveGame", SaveGame);
  lua_register(L, "TestHook_LoadGame", LoadGame);
}

}  // namespace vortan
