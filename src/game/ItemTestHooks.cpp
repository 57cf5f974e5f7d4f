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
#include "effects/CActiveEffect.h"
#include "framework/core/StandInCalls.h"
#include "game/GameServices.h"
#include "game/WorldScreenSeam.h"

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

// Member `index` gets the thief skills open locks, remove traps and pick
// pockets (its file's bytes, so the live statistics follow at the next
// refresh); a skill above the difficulty by 10 wins whatever the d10 gives.
int SetThiefSkills(lua_State* L) {
  CMerGame* game = vortan::GetGame();
  CGameSprite* c = game != nullptr ? game->GetPartyCreature(int32_t(luaL_checkinteger(L, 1))) : nullptr;
  if (c == nullptr) return 0;
  c->m_baseStats.SetU8(0x67, uint8_t(luaL_checkinteger(L, 2)));
  c->m_baseStats.SetU8(0x69, uint8_t(luaL_checkinteger(L, 3)));
  c->m_baseStats.SetU8(0x6A, uint8_t(luaL_optinteger(L, 4, 0)));
  c->m_bRefreshRequested = 1;
  return 0;
}

// The object ID of the shown area's container of that script name (the
// number an open-container order carries); -1 when there is none.
int ContainerId(lua_State* L) {
  CGameContainer* c = FindContainer(luaL_checkstring(L, 1));
  lua_pushinteger(L, c != nullptr ? c->m_id : -1);
  return 1;
}

// The container is searched for traps as a find-traps effect of member 0
// would: a trap it holds becomes found and highlighted.
int SearchContainerTrap(lua_State* L) {
  CGameContainer* c = FindContainer(luaL_checkstring(L, 1));
  CMerGame* game = vortan::GetGame();
  CActiveEffect* e = c != nullptr ? vortan::NewEffect(150) : nullptr;
  if (e == nullptr) {
    lua_pushboolean(L, 0);
    return 1;
  }
  if (CGameSprite* member = game != nullptr ? game->GetPartyCreature(0) : nullptr) e->m_sourceId = member->m_id;
  c->AddEffect(e);
  lua_pushboolean(L, 1);
  return 1;
}

// Logs "Container NAME: flags F, trapped T, detected D, highlight H, open
// O by U, starts S, world C": O 1 while the game holds it as the open
// container (used by U), S the world screen's container openings, C its
// latest kept container-panel call; answers flags, trapped, highlight, open.
int ContainerState(lua_State* L) {
  const char* name = luaL_checkstring(L, 1);
  CGameContainer* c = FindContainer(name);
  CMerGame* game = vortan::GetGame();
  if (c == nullptr || game == nullptr) return 0;
  const bool open = game->m_nOpenContainer == c->m_id;
  std::string calls = "-";
  vortan::WorldScreenSeam* world = vortan::CurrentGameServices().world;
  // Menus ask the screen for things every frame: the latest panel call
  // among the kept ones is the one that tells.
  if (auto* kept = dynamic_cast<vortan::StandInCalls*>(world))
    for (auto it = kept->m_calls.rbegin(); it != kept->m_calls.rend(); ++it)
      if (it->rfind("StartContainer", 0) == 0 || it->rfind("StopContainer", 0) == 0) {
        calls = *it;
        break;
      }
  vortan::LogInfo("Container %s: flags 0x%X, trapped %u, detected %u, highlight %d, open %d by %d, starts %d, world %s",
                  name, unsigned(c->m_flags), unsigned(c->m_trap[2]), unsigned(c->m_trap[3]),
                  int(c->m_nHighlightCountdown), open ? 1 : 0, open ? game->m_nContainerUser : -1,
                  world != nullptr ? int(world->m_nContainerStarts) : -1, calls.c_str());
  lua_pushinteger(L, c->m_flags);
  lua_pushinteger(L, c->m_trap[2]);
  lua_pushinteger(L, c->m_nHighlightCountdown);
  lua_pushboolean(L, open);
  return 4;
}

// The world screen's highlight key held (true) or let go.
int HoldHighlightKey(lua_State* L) {
  if (vortan::WorldScreenSeam* world = vortan::CurrentGameServices().world)
    world->m_nHighlightRequest = lua_toboolean(L, 1) ? 1 : 0;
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
  lua_register(L, "TestHook_SetThiefSkills", SetThiefSkills);
  lua_register(L, "TestHook_ContainerId", ContainerId);
  lua_register(L, "TestHook_SearchContainerTrap", SearchContainerTrap);
  lua_register(L, "TestHook_ContainerState", ContainerState);
  lua_register(L, "TestHook_HoldHighlightKey", HoldHighlightKey);
}

}  // namespace vortan
