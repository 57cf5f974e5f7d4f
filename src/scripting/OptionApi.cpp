// The options pages' Lua functions: Meridian_GetOption, Meridian_ChangeOption and Meridian_SetKey.
#include <lua.hpp>

#include "game/MerGame.h"
#include "scripting/MeridianApi_local.h"

namespace {

// A check box arrives as a boolean or a number.
int32_t IntegerArgument(lua_State* L, int index) {
  if (lua_isboolean(L, index)) return lua_toboolean(L, index);
  return int32_t(luaL_checkinteger(L, index));
}

}  // namespace

namespace vortan::api {

// Meridian_GetOption(id, group): the control's value; without a game the id.
int GetOption(lua_State* L) {
  const int32_t id = IntegerArgument(L, 1);
  const int32_t group = IntegerArgument(L, 2);
  CMerGame* game = GetGame();
  lua_pushinteger(L, game != nullptr ? game->m_options.GetOptionValue(id, group) : id);
  return 1;
}

// Meridian_ChangeOption(id, value, group).
int ChangeOption(lua_State* L) {
  const int32_t id = IntegerArgument(L, 1);
  const int32_t value = IntegerArgument(L, 2);
  const int32_t group = IntegerArgument(L, 3);
  if (CMerGame* game = GetGame()) game->m_options.ChangeOptionValue(id, value, group);
  return 0;
}

// Meridian_SetKey(key, slot).
int SetKey(lua_State* L) {
  const int32_t key = IntegerArgument(L, 1);
  const int32_t slot = IntegerArgument(L, 2);
  if (CMerGame* game = GetGame()) game->SetKeyBinding(key, slot);
  return 0;
}

}  // namespace vortan::api
