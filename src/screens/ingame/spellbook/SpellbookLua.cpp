// The spellbooks' Lua globals and calls, through the menus' one protected call.
#include <lua.hpp>

#include "framework/core/CTalkTable.h"
#include "framework/core/ProcessContext.h"
#include "screens/ingame/spellbook/Spellbook_local.h"
#include "ui/MenuTable.h"

namespace vortan::spellbook {

void SetBool(const char* name, bool value) {
  lua_State* L = LuaState();
  if (L == nullptr) return;
  lua_pushboolean(L, value ? 1 : 0);
  lua_setglobal(L, name);
}

void SetNumber(const char* name, double value) {
  lua_State* L = LuaState();
  if (L == nullptr) return;
  lua_pushnumber(L, value);
  lua_setglobal(L, name);
}

void SetString(const char* name, const char* value) {
  lua_State* L = LuaState();
  if (L == nullptr) return;
  lua_pushstring(L, value != nullptr ? value : "");
  lua_setglobal(L, name);
}

bool Call(const char* name, const char* text, bool useNumber, double number) {
  lua_State* L = LuaState();
  if (L == nullptr) return false;
  const int top = lua_gettop(L);
  lua_getglobal(L, name);
  if (!lua_isfunction(L, -1)) {
    lua_settop(L, top);
    return false;
  }
  int args = 0;
  if (text != nullptr) {
    lua_pushstring(L, text);
    args = 1;
  } else if (useNumber) {
    lua_pushnumber(L, number);
    args = 1;
  }
  bool result = false;
  if (ui::CallMenuLua(L, args, 1, nullptr) == LUA_OK) result = lua_toboolean(L, -1) != 0;
  lua_settop(L, top);
  return result;
}

void SetToken(const char* name, const char* value) {
  if (CTalkTable* table = ApplicationTalkTable()) table->m_tokens.SetAt(name, value);
}

}  // namespace vortan::spellbook
