// The automation mode's area load.
#include "game/LoadAreaTestHooks.h"

#include <lua.hpp>

#include <cstring>
#include <string>

#include "area/GameArea.h"
#include "creature/GameSprite.h"
#include "framework/core/Log.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"

namespace {

// Each creature the set-up made: its script name and display name, hit
// points and the slots that hold an item.
void LogCreatures(CGameArea& area) {
  for (CObjectIdList& layer : area.m_layers) {
    // GetNext moves p on before the body runs, so each continue below still advances to the next
    // entry.
    for (POSITION p = layer.GetHeadPosition(); p != nullptr;) {
      CAreaObject* object = vortan::ResolveObject(layer.GetNext(p));
      // An ID that resolves to no object is skipped, and the type check must come before the cast
      // to CGameSprite, which checks nothing itself.
      if (object == nullptr || object->GetObjectType() != CAreaObject::kTypeCreature) continue;
      auto* creature = static_cast<CGameSprite*>(object);
      std::string slots;
      for (int slot = 0; slot < CGameSpriteEquipment::kSlotCount; ++slot) {
        const CItemInstance* item = creature->m_equipment[slot].get();
        if (item == nullptr || !item->GetItemName().IsValid()) continue;
        // Appended piece by piece: GCC 12 sees an overlap (-Wrestrict) in
        // " " + std::string that cannot happen.
        slots.append(" ").append(std::to_string(slot)).append("=").append(item->GetItemName().ToString().GetString());
      }
      // The length stops at 32 bytes, so a name without a terminating zero is not read past that
      // bound.
      const std::string script(reinterpret_cast<const char*>(creature->m_scriptName),
                               strnlen(reinterpret_cast<const char*>(creature->m_scriptName), 32));
      // The raw 16-bit hit points are read as signed: 0xFFFF is logged as -1, not 65535.
      vortan::LogInfo("TestHook_LoadArea creature %s [%s]: hit points %d/%d, slots:%s", script.c_str(),
                      creature->GetNameText().GetString(),
                      int(int16_t(creature->m_baseStats.U16(CCreatureFileHeader::kHitPoints))),
                      int(int16_t(creature->m_baseStats.U16(CCreatureFileHeader::kMaxHitPoints))), slots.c_str());
    }
  }
}

// Called from Lua: a missing or non-string argument (numbers convert) raises a Lua error and never
// reaches the load; otherwise one boolean is left as the result.
int LoadArea(lua_State* L) {
  const char* name = luaL_checkstring(L, 1);
  CMerGame* game = vortan::GetGame();
  CGameArea* area = game != nullptr ? game->LoadArea(CString(name), 0, 0) : nullptr;
  if (area == nullptr) {
    vortan::LogWarn("TestHook_LoadArea %s: not loaded", name);
    lua_pushboolean(L, 0);
    return 1;
  }
  // The area on show is fetched before the index changes, while it can still be told from the new
  // one. Loading the area already visible skips OnDeactivate but still runs OnActivate.
  if (CGameArea* shown = game->GetVisibleArea(); shown != nullptr && shown != area) shown->OnDeactivate();
  game->SetVisibleAreaIndex(area->m_nSlot);
  area->OnActivate();
  vortan::LogInfo("TestHook_LoadArea %s: slot %d, %d x %d pixels", name, area->m_nSlot, area->m_nAreaWidth,
                  area->m_nAreaHeight);
  LogCreatures(*area);
  lua_pushboolean(L, 1);
  return 1;
}

}  // namespace

namespace vortan {

void RegisterLoadAreaTestHooks(lua_State* L) {
  // A null state registers nothing; otherwise the hook becomes a Lua global, replacing any value
  // of that name.
  if (L != nullptr) lua_register(L, "TestHook_LoadArea", LoadArea);
}

}  // namespace vortan
