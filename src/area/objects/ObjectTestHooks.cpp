// TestHook_ToggleAreaObjects: opens the visible area's closed doors and toggles its tiled objects; TestHook_ShowRegions sets the show-regions toggle.
#include "area/objects/ObjectTestHooks.h"

#include <lua.hpp>

#include <vector>

#include "area/AreaObjectKinds.h"
#include "area/GameArea.h"
#include "area/objects/AreaTiledObject.h"
#include "area/objects/ObjectServices.h"
#include "framework/core/Log.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"

namespace {

// Two Lua-callable functions act on the visible area for automation, and a registration function
// publishes them as Lua globals. The toggle gathers object ids from the area's lists, resolves
// each again at the moment of use, and goes by the object's type to open a door or toggle a tiled
// object. The regions function passes its argument to a shared switch and reads the state back.
// Results go to the script on the Lua stack and also to the log.
int ToggleAreaObjects(lua_State* L) {
  CMerGame* game = vortan::GetGame();
  CGameArea* area = game != nullptr ? game->GetVisibleArea() : nullptr;
  if (area == nullptr) {
    vortan::LogWarn("TestHook_ToggleAreaObjects: no visible area");
    // Two zeros are pushed so that a script reading two results still gets numbers, not nil.
    lua_pushinteger(L, 0);
    lua_pushinteger(L, 0);
    return 2;
  }
  // IDs first: opening a door may touch the lists it stands in.
  std::vector<int32_t> ids;
  for (int layer = 0; layer < CGameArea::kLayers; ++layer)
    for (CObjectIdList* list : {&area->m_layers[layer], &area->m_pendingAdd[layer]})
      for (POSITION p = list->GetHeadPosition(); p != nullptr;) ids.push_back(list->GetNext(p));
  int doors = 0, tiled = 0;
  CScriptObjectSpec nobody;
  for (int32_t id : ids) {
    CAreaObject* obj = vortan::ResolveObject(id);
    if (obj == nullptr) continue;
    if (obj->GetObjectType() == CAreaObject::kTypeDoor) {
      auto* door = static_cast<CGameDoor*>(obj);
      if (door->IsOpen()) continue;
      door->SetDoorOpen(nobody, 1);
      vortan::LogInfo("TestHook_ToggleAreaObjects: door %d, tile entry %d, wanted state %d", door->m_id,
                      int(door->m_tileState.m_doorIndex), int(door->m_tileState.m_wanted));
      // The door is asked again, so one that stayed closed after the call is not counted.
      doors += door->IsOpen() ? 1 : 0;
    } else if (obj->GetObjectType() == CAreaObject::kTypeTiledObject) {
      // The type tag alone does not prove the class; an object that fails the cast is neither
      // toggled nor counted.
      if (auto* object = dynamic_cast<CAreaTiledObject*>(obj)) {
        object->Toggle();
        ++tiled;
      }
    }
  }
  vortan::LogInfo("TestHook_ToggleAreaObjects: %d doors opened, %d tiled objects toggled", doors, tiled);
  lua_pushinteger(L, doors);
  lua_pushinteger(L, tiled);
  return 2;
}

// TestHook_ShowRegions(on): sets the show-regions toggle as its hot key
// would; answers the toggle's state.
int ShowRegions(lua_State* L) {
  // Lua truth applies: nil, false or a missing argument gives off, while the number 0 gives on.
  vortan::SetRegionsShown(lua_toboolean(L, 1) != 0);
  vortan::LogInfo("TestHook_ShowRegions: %s", vortan::RegionsShown() ? "on" : "off");
  lua_pushboolean(L, vortan::RegionsShown() ? 1 : 0);
  return 1;
}

}  // namespace

namespace vortan {

void RegisterAreaObjectTestHooks(lua_State* L) {
  if (L == nullptr) return;
  lua_register(L, "TestHook_ToggleAreaObjects", ToggleAreaObjects);
  lua_register(L, "TestHook_ShowRegions", ShowRegions);
}

}  // namespace vortan
