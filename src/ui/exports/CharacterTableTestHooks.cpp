// The automation mode's character page: a creature from a resource joins the party and its characters entry is built.
#include "ui/exports/CharacterTableTestHooks.h"

#include <lua.hpp>

#include "creature/GameSprite.h"
#include "framework/core/Log.h"
#include "framework/resources/CResource.h"
#include "game/MerGame.h"
#include "ui/exports/CharacterTable.h"

namespace vortan {

namespace {

constexpr int32_t kCreatureType = 1009;

int ShowCharacter(lua_State* L) {
  const char* name = luaL_checkstring(L, 1);
  CResourceHolder<kCreatureType> holder;
  holder.SetResRef(CResRef(name));
  const uint8_t* image = holder.GetData();
  if (image == nullptr) {
    LogWarn("TestHook_ShowCharacter: no creature %s", name);
    lua_pushinteger(L, -1);
    return 1;
  }
  // The party owns it from here (the registry and the game free it).
  auto* c = new CGameSprite(image, holder.GetDataSize(), 0, 0xFFFFFFFFu, 0, 0, 0x7FFFFFFF, -1, -1, 0, true, name);
  c->SetResRef(CResRef(name));
  CMerGame* game = GetGame();
  const bool joined = game != nullptr && game->AddCharacterToParty(c->m_id, -1);
  lua_pushinteger(L, c->m_id);
  lua_setglobal(L, "id");
  ExportCharacterTable(*c);
  LogInfo("TestHook_ShowCharacter: creature %d from %s%s", c->m_id, name, joined ? " joined the party" : "");
  lua_pushinteger(L, c->m_id);
  return 1;
}

}  // namespace

void RegisterCharacterTableTestHooks(lua_State* L) { lua_register(L, "TestHook_ShowCharacter", ShowCharacter); }

}  // namespace vortan
