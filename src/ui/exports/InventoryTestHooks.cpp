// The inventory demo's automation-only calls: items into a party member's slots, a member selected alone.
#include "ui/exports/InventoryTestHooks.h"

#include <lua.hpp>

#include <memory>

#include "area/GameContainer.h"
#include "creature/GameSprite.h"
#include "framework/core/Log.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "rules/records/CItemInstance.h"

namespace vortan {

namespace {

// Lets Lua scripts set up inventory scenes: place an item in a party member's slot, select a
// portrait, or add items to the ground pile at a member's feet. The three functions stand alone
// and share no state but the game object. They check for a missing game or member before touching
// anything and, apart from the selection, report failure through their return value and a warning.
int PutItem(lua_State* L) {
  const auto member = int32_t(luaL_checkinteger(L, 1));
  const auto slot = int32_t(luaL_checkinteger(L, 2));
  const char* name = luaL_checkstring(L, 3);
  // Narrowed to 16 bits: a count of 65537 becomes 1.
  const auto count = uint16_t(luaL_optinteger(L, 4, 0));
  const auto flags = uint32_t(luaL_optinteger(L, 5, CItemInstance::kIdentified));
  CMerGame* game = GetGame();
  CGameSprite* c = game != nullptr ? game->GetPartyCreature(member) : nullptr;
  // The range test protects the array index below; the fist slot is refused although it lies
  // within the range.
  if (c == nullptr || slot < 0 || slot >= CGameSprite::kSlotCount || slot == CGameSprite::kSlotFist) {
    LogWarn("TestHook_PutItem: no member %d or no slot %d", member, slot);
    lua_pushboolean(L, 0);
    return 1;
  }
  // The assignment destroys the item that was in the slot, so pointers to it must not be used
  // afterwards.
  c->m_equipment[slot] = std::make_unique<CItemInstance>(CResRef(name), count, 0, 0, 0, flags);
  c->SyncItemFields();
  LogInfo("TestHook_PutItem: %s x%u in slot %d of member %d", name, unsigned(count), slot, member);
  lua_pushboolean(L, 1);
  return 1;
}

int SelectMember(lua_State* L) {
  const auto member = int32_t(luaL_checkinteger(L, 1));
  CMerGame* game = GetGame();
  // The range is checked before the cast, since -1 would otherwise become portrait 65535.
  if (game != nullptr && member >= 0 && member < game->m_nPartySize) game->SelectPortrait(uint16_t(member));
  return 0;
}

int DropPile(lua_State* L) {
  const auto member = int32_t(luaL_checkinteger(L, 1));
  CMerGame* game = GetGame();
  CGameSprite* c = game != nullptr ? game->GetPartyCreature(member) : nullptr;
  const int32_t id = c != nullptr ? game->FindOrCreateGroundPile(c->m_id) : -1;
  // The cast gives null both for an ID without an object and for an object that is not a
  // container, so one test covers both.
  auto* pile = dynamic_cast<CGameContainer*>(ResolveObject(id));
  if (pile == nullptr) {
    LogWarn("TestHook_DropPile: no pile at member %d", member);
    lua_pushinteger(L, -1);
    return 1;
  }
  int items = 0;
  // Takes name and count in pairs from the second argument on. A last name without a count is
  // ignored: with four arguments, just the pair at 2 and 3 is used.
  for (int arg = 2; arg + 1 <= lua_gettop(L); arg += 2) {
    auto* item = new CItemInstance(CResRef(luaL_checkstring(L, arg)), uint16_t(luaL_checkinteger(L, arg + 1)), 0, 0,
                                   0, CItemInstance::kIdentified);
    // The pile takes the item either way.
    if (pile->AddItem(item, 0, -1, 0)) ++items;
  }
  LogInfo("TestHook_DropPile: pile %d at member %d holds %d new items", id, member, items);
  lua_pushinteger(L, id);
  return 1;
}

}  // namespace

void RegisterInventoryTestHooks(lua_State* L) {
  lua_register(L, "TestHook_PutItem", PutItem);
  lua_register(L, "TestHook_SelectMember", SelectMember);
  lua_register(L, "TestHook_DropPile", DropPile);
}

}  // namespace vortan
