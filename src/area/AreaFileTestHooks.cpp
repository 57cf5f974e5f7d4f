// The area-file writer's automation-only hook: the visible area's file stored and written into a folder.
#include "area/AreaFileTestHooks.h"

#include <lua.hpp>

#include "area/GameArea.h"
#include "framework/core/Log.h"
#include "framework/resources/CResource.h"
#include "game/MerGame.h"

namespace {

// Lets a Lua script save the visible area and copy the result into a folder. SaveAreaFile stores
// the area as a resource, which is then looked up again by the area's name and written out; the
// script gets true only if that write succeeded.
int SaveAreaFile(lua_State* L) {
  // A missing folder argument raises a Lua error here, before anything is stored.
  const char* folder = luaL_checkstring(L, 1);
  CMerGame* game = vortan::GetGame();
  CGameArea* area = game != nullptr ? game->GetVisibleArea() : nullptr;
  bool written = false;
  if (area != nullptr && area->SaveAreaFile() != 0) {
    CResource* r = dimmFindResource(area->m_resRef, CGameArea::kAreaResourceType, false);
    const uint32_t size = r != nullptr ? r->m_size : 0;
    written = r != nullptr && r->m_data != nullptr && r->WriteToFolder(folder, r->m_data, size);
    // The name is printed with a limit of 8 characters, so it needs no terminator.
    vortan::LogInfo("Area file: %.8s, %u bytes%s", reinterpret_cast<const char*>(area->m_resRef.GetResRef()), size,
                    written ? "" : " (not written)");
  } else {
    vortan::LogInfo("Area file: none (no visible area or nothing built)");
  }
  lua_pushboolean(L, written ? 1 : 0);
  return 1;
}

}  // namespace

namespace vortan {

void RegisterAreaFileTestHooks(lua_State* L) {
  if (L != nullptr) lua_register(L, "TestHook_SaveAreaFile", SaveAreaFile);
}

}  // namespace vortan
