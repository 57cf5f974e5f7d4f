// The item moves' automation-only hooks: a party member, the cursor item, container and backpack swaps, and their log line.
#include "game/ItemTestHooks.h"

#include <lua.hpp>

#include <cstring>
#include <string>

#include "area/AreaObjectKinds.h"
#include "area/GameArea.h"
#include "creature/CreatureOrders.h"
#include "creature/CreatureTestHooks.h"
#include "creature/GameSprite.h"
#include "rules/records/ItemSeams.h"
#include "framework/core/Log.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "rules/records/CItemInstance.h"

namespace {

// The item on the cursor, as the inventory screens hold it.
CItemInstance* g_hand = nullptr;

CGameContainer* FindContainer(const char* scriptName) {
  CMerGame* game = vortan::GetGame();
  CGameArea* area = game != nullptr ? game->GetVisibleArea() : nullptr;
  if (area == nullptr || scriptName == nullptr) return nullptr;
  for (CObjectIdList& layer : area->m_layers)
    for (POSITION p = layer.GetHeadPosition(); p != nullptr;) {
      auto* c = dynamic_cast<CGameContainer*>(vortan::ResolveObject(layer.GetNext(p)));
      if (c != nullptr && std::strcmp(c->m_scriptName.GetString(), scriptName) == 0) return c;
    }
  return nullptr;
}

std::string Describe(CItemInstance* item) {
  if (item == nullptr) return "-";
  std::string text = item->GetItemName().ToString().GetString();
  if (item->GetMaxStackable() > 1) text += " x" + std::to_string(item->GetUsageCount(0));
  return text;
}

int ItemMember(lua_State* L) {
  const CPoint at{int32_t(luaL_checkinteger(L, 1)), int32_t(luaL_checkinteger(L, 2))};
  CMerGame* game = vortan::GetGame();
  CGameArea* area = game != nullptr ? game->GetVisibleArea() : nullptr;
  if (area == nullptr) {
    lua_pushinteger(L, -1);
    return 1;
  }
  auto* c = new CGameSprite;
  int32_t id = -1;
  CObjectRegistry::Add(id, c);
  if (id == -1) {
    delete c;
    lua_pushinteger(L, -1);
    return 1;
  }
  c->m_id = id;
  vortan::GiveLivingAttributes(*c);
  c->AddToArea(area, at, 0, 0);
  vortan::CreatureOrders().SetSelected(*c, false);
  const bool joined = game->AddCharacterToParty(id, -1);
  const int32_t index = joined ? game->GetCharacterSlot(id) : -1;
  vortan::LogInfo("Items: member %d at party index %d", id, index);
  lua_pushinteger(L, index);
  return 1;
}

int HandItem(lua_State* L) {
  const char* name = luaL_checkstring(L, 1);
  const auto count = uint16_t(luaL_optinteger(L, 2, 1));
  CMerGame* game = vortan::GetGame();
  if (game == nullptr) return 0;
  if (g_hand != nullptr) game->AddDeferredItem(g_hand);
  g_hand = new CItemInstance(CResRef(name), count, 0, 0, 0, CItemInstance::kIdentified);
  return 0;
}

int ContainerSwap(lua_State* L) {
  const char* name = luaL_checkstring(L, 1);
  const auto slot = uint16_t(luaL_checkinteger(L, 2));
  const auto count = uint16_t(luaL_optinteger(L, 3, 65535));
  CMerGame* game = vortan::GetGame();
  CGameContainer* c = FindContainer(name);
  uint32_t word = 0;
  const uint32_t result =
      game != nullptr && c != nullptr ? game->SwapContainerItem(c->m_id, slot, g_hand, word, count, 0) : 0;
  vortan::LogInfo("Items: container %s slot %d count %d: result %u", name, slot, count, result);
  lua_pushinteger(L, result);
  return 1;
}

int ContainerFind(lua_State* L) {
  CGameContainer* c = FindContainer(luaL_checkstring(L, 1));
  lua_pushinteger(L, c != nullptr ? c->FindItemByResRef(CResRef(luaL_checkstring(L, 2))) : -1);
  return 1;
}

int BackpackSwap(lua_State* L) {
  const auto slot = int16_t(luaL_checkinteger(L, 1));
  const auto count = uint16_t(luaL_optinteger(L, 2, 65535));
  const auto autoStack = int32_t(luaL_optinteger(L, 3, 0));
  const auto moveAside = int32_t(luaL_optinteger(L, 4, 0));
  CMerGame* game = vortan::GetGame();
  uint32_t strref = 0xFFFFFFFFu;
  const uint32_t result =
      game != nullptr ? game->SwapInventorySlotItem(0, g_hand, slot, strref, count, 0, autoStack, moveAside) : 0;
  vortan::LogInfo("Items: backpack slot %d count %d: result %u, strref 0x%X", slot, count, result, strref);
  lua_pushinteger(L, result);
  lua_pushinteger(L, strref);
  return 2;
}

int LogItems(lua_State* L) {
  const char* name = luaL_checkstring(L, 1);
  CMerGame* game = vortan::GetGame();
  if (game == nullptr) return 0;
  std::string line = std::string("Items: ") + name + " [";
  if (CGameContainer* c = FindContainer(name))
    for (size_t i = 0; i < c->m_items.size(); ++i)
      line += (i ? ", " : "") + Describe(c->m_items[i].get());
  line += "] backpack [";
  if (CGameSprite* member = game->GetPartyCreature(0)) {
    bool first = true;
    for (int32_t s = 18; s <= 33; ++s)
      if (CItemInstance* item = member->m_equipment[s].get()) {
        line += (first ? "" : ", ") + std::to_string(s) + "=" + Describe(item);
        first = false;
      }
  }
  line += "] hand " + Describe(g_hand) + " gold " + std::to_string(game->GetPartyGold());
  vortan::LogInfo("%s", line.c_str());
  return 0;
}

}  // namespace

namespace vortan {

void RegisterItemTestHooks(lua_State* L) {
  if (L == nullptr) return;
  lua_register(L, "TestHook_ItemMember", ItemMember);
  lua_register(L, "TestHook_HandItem", HandItem);
  lua_register(L, "TestHook_ContainerSwap", ContainerSwap);
  lua_register(L, "TestHook_ContainerFind", ContainerFind);
  lua_register(L, "TestHook_BackpackSwap", BackpackSwap);
  lua_register(L, "TestHook_LogItems", LogItems);
}

}  // namespace vortan
