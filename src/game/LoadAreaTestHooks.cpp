// The automation mode's area load.
#include "game/LoadAreaTestHooks.h"

#include <lua.hpp>

#include "area/GameArea.h"
#include "framework/core/Log.h"
#include "game/MerGame.h"

namespace {

int LoadArea(lua_State* L) {
  const char* name = luaL_checkstring(L, 1);
  CMerGame* game = vortan::GetGame();
  CGameArea* area = game != nullptr ? game->LoadArea(CString(name), 0, 0) : nullptr;
  if (area == nullptr) {
    vortan::LogWarn("TestHook_LoadArea %s: not loaded", name);
    lua_pushboolean(L, 0);
    return 1;
  }
  if (CGameArea* shown = game->GetVisibleArea(); shown != nullptr && shown != area) shown->OnDeactivate();
  game->SetVisibleAreaIndex(area->m_nSlot);
  area->OnActivate();
  vortan::LogInfo("TestHook_LoadArea %s: slot %d, %d x %d pixels", name, area->m_nSlot, area->m_nAreaWidth,
                  area->m_nAreaHeight);
  lua_pushboolean(L, 1);
  return 1;
}

}  // namespace

namespace vortan {

void RegisterLoadAreaTestHooks(lua_State* L) {
  if (L != nullptr) lua_register(L, "TestHook_LoadArea", LoadArea);
}

}  // namespace vortan
