// The loot export: the ground piles in a creature's sight, written for the quick-loot menu and kept as the creature's quick-loot list.
#include "ui/exports/LootTable.h"

#include <lua.hpp>

#include <algorithm>
#include <memory>

#include "ai/ScriptObjectSpec.h"
#include "area/GameArea.h"
#include "area/GameContainer.h"
#include "creature/GameSprite.h"
#include "framework/core/Log.h"
#include "framework/core/ProcessContext.h"
#include "game/ObjectRegistrySeam.h"
#include "game/SelectionGroup.h"

namespace vortan {

namespace {

// Collects the items of nearby ground piles in one pass into two forms: a new Lua table for the
// menu and records in the creature's own list. The list is cleared before the search, so a
// creature without an area or a pile in sight ends with an empty one. Records are built even
// without a Lua state. The selection export either runs this pass for the group's first creature
// or writes an empty Lua table and leaves the creature's list alone.
constexpr int32_t kPageSize = 10;
constexpr uint32_t kQuickLootFirst = 0x1;  // item file flag: the item heads the list

// The ground pile behind an ID, or null for anything else and for a
// stale ID.
CGameContainer* GroundPile(int32_t id) {
  CAreaObject* object = ResolveObject(id);
  if (object == nullptr || object->GetObjectType() != CAreaObject::kTypeContainer) return nullptr;
  auto* container = dynamic_cast<CGameContainer*>(object);
  return container != nullptr && container->m_containerType == CGameContainer::kGroundPile ? container : nullptr;
}

std::unique_ptr<CGameSprite::QuickLootRecord> RecordOf(CItemInstance& item, int32_t container, int32_t slot) {
  auto r = std::make_unique<CGameSprite::QuickLootRecord>();
  r->containerId = container;
  r->slot = slot;
  r->item = item.GetItemName();
  item.GetIcon(r->icon);
  r->count = item.GetMaxStackable() > 1 ? item.GetUsageCount(0) : 0;
  r->flags = item.GetFlags();
  return r;
}

void SetNumber(lua_State* L, const char* key, lua_Number value) {
  lua_pushnumber(L, value);
  lua_setfield(L, -2, key);
}

}  // namespace

void ExportLootTable(CGameSprite& creature) {
  auto& list = creature.m_quickLoot;
  list.clear();

  // Everything in sight, area objects included (the last flag), the dead
  // left out.
  CObjectIdList ids(10);
  if (CGameArea* area = creature.m_pArea)
    area->GetObjectsInRange(creature.m_pos, CScriptObjectSpec::ANYONE, creature.GetSightRadius(),
                            creature.GetTerrainTable(), ids, 1, 0, 1);

  lua_State* L = LuaState();
  const int top = L != nullptr ? lua_gettop(L) : 0;
  if (L != nullptr) lua_newtable(L);  // groundItems
  int32_t n = 0;
  for (POSITION pos = ids.GetHeadPosition(); pos != nullptr;) {
    const int32_t id = ids.GetNext(pos);
    CGameContainer* pile = GroundPile(id);
    if (pile == nullptr) continue;
    // Indexes count every entry, the emptied ones too.
    const int32_t entries = int32_t(std::min<size_t>(pile->m_items.size(), 0x7FFF));
    // The cap of 0x7FFF keeps i within the int16_t that GetItem is given below.
    for (int32_t i = 0; i < entries; ++i) {
      CItemInstance* item = pile->GetItem(int16_t(i));
      if (item == nullptr) continue;
      if (L != nullptr) {
        lua_newtable(L);
        item->PushLuaTable(L, true);
        lua_setfield(L, -2, "item");
        SetNumber(L, "containerId", id);
        SetNumber(L, "slotId", i);
        // n runs on over all piles while i restarts in each: slots 0 and 2 of one pile and slot 0
        // of the next get keys 0, 1 and 2.
        lua_rawseti(L, -2, n);
      }
      ++n;
      auto record = RecordOf(*item, id, i);
      // A flagged item goes in front of those already listed, so flagged A, plain B, flagged C end
      // as C, A, B while the Lua keys keep A, B, C.
      if ((item->GetItemFlags() & kQuickLootFirst) != 0)
        list.insert(list.begin(), std::move(record));
      else
        list.push_back(std::move(record));
    }
  }

  if (L != nullptr) {
    lua_getglobal(L, "loot");
    if (lua_istable(L, -1)) {
      lua_pushvalue(L, -2);
      lua_setfield(L, -2, "groundItems");
    } else {
      LogError("LUA ERROR: loot is not a table; the ground items of %d are not shown", int(creature.m_id));
    }
    lua_settop(L, top);
  }

  // Pages count from 0. With 23 records the last is (23 + 9) / 10 - 1 = 2, so a page of 5 becomes
  // 2; with 20 records the last is 1.
  const int32_t m = int32_t(list.size());
  int32_t& page = creature.m_nQuickLootPage;
  if (m == 0)
    page = 0;
  else if (page > (m + kPageSize - 1) / kPageSize - 1)
    page = (m + kPageSize - 1) / kPageSize - 1;
}

void ExportSelectionLoot(const CSelectionGroup& group, bool quickLootShown) {
  auto* first = dynamic_cast<CGameSprite*>(ResolveObject(group.GetFirstId()));
  if (first != nullptr && quickLootShown) {
    ExportLootTable(*first);
    return;
  }
  lua_State* L = LuaState();
  if (L == nullptr) return;
  const int top = lua_gettop(L);
  lua_getglobal(L, "loot");
  if (lua_istable(L, -1)) {
    lua_newtable(L);
    lua_setfield(L, -2, "groundItems");
  }
  lua_settop(L, top);
}

}  // namespace vortan
