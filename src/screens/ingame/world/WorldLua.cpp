// The world screen's Lua globals and calls, through the menus' one protected call.
#include <lua.hpp>

#include "framework/core/Log.h"
#include "framework/core/ProcessContext.h"
#include "screens/ingame/world/WorldLua_local.h"
#include "ui/MenuTable.h"

namespace vortan::world {

std::string GetGlobalString(const char* name) {
  lua_State* L = LuaState();
  if (L == nullptr) return {};
  lua_getglobal(L, name);
  std::string out;
  // Tests the type itself because lua_tolstring also accepts numbers: a global holding 5 reads as
  // "", not "5".
  if (lua_type(L, -1) == LUA_TSTRING) {
    size_t n = 0;
    const char* s = lua_tolstring(L, -1, &n);
    // Copied before the pop, since Lua owns the bytes and may free them afterwards; the explicit
    // length keeps embedded zeros.
    out.assign(s, n);
  }
  lua_pop(L, 1);
  return out;
}

void SetGlobalString(const char* name, const std::string& value) {
  lua_State* L = LuaState();
  if (L == nullptr) return;
  lua_pushlstring(L, value.data(), value.size());
  lua_setglobal(L, name);
}

double GetGlobalNumber(const char* name) {
  lua_State* L = LuaState();
  if (L == nullptr) return 0;
  lua_getglobal(L, name);
  // No coercion from text: a global holding the string "5" gives 0.
  const double v = lua_type(L, -1) == LUA_TNUMBER ? lua_tonumber(L, -1) : 0;
  lua_pop(L, 1);
  return v;
}

void SetGlobalNumber(const char* name, double value) {
  lua_State* L = LuaState();
  if (L == nullptr) return;
  lua_pushnumber(L, value);
  lua_setglobal(L, name);
}

void SetGlobalEmptyTable(const char* name) {
  lua_State* L = LuaState();
  if (L == nullptr) return;
  lua_newtable(L);
  lua_setglobal(L, name);
}

void CallGlobal(const char* name, const char* arg) {
  lua_State* L = LuaState();
  if (L == nullptr) return;
  lua_getglobal(L, name);
  // A table with a __call metamethod fails this test too, and the pop keeps the stack level.
  if (!lua_isfunction(L, -1)) {
    lua_pop(L, 1);
    return;
  }
  if (arg != nullptr) lua_pushstring(L, arg);
  ui::CallMenuLua(L, arg != nullptr ? 1 : 0, 0, nullptr);
}

bool RunStatement(const std::string& statement) {
  lua_State* L = LuaState();
  if (L == nullptr) return false;
  // Mode "t" refuses precompiled chunks, and the "=" makes messages show the chunk name as plain
  // world.
  if (luaL_loadbufferx(L, statement.data(), statement.size(), "=world", "t") != LUA_OK) {
    LogWarn("world screen: %s", lua_tostring(L, -1));
    lua_pop(L, 1);
    return false;
  }
  return ui::CallMenuLua(L, 0, 0, nullptr) == LUA_OK;
}

// The number is pasted in as decimal text, so 12 runs popupInfo(12); a failure is dropped here.
void ShowPopupInfo(uint32_t strref) { (void)RunStatement("popupInfo(" + std::to_string(strref) + ")"); }

double EvaluateNumber(const std::string& expression) {
  lua_State* L = LuaState();
  if (L == nullptr) return 0;
  // The prefix turns an expression into a chunk with a result: "2 + 3" runs as "return 2 + 3" and
  // gives 5.
  const std::string chunk = "return " + expression;
  if (luaL_loadbufferx(L, chunk.data(), chunk.size(), "=world", "t") != LUA_OK) {
    lua_pop(L, 1);
    return 0;
  }
  // Exactly one result is requested, so an expression yielding nothing leaves nil, which reads as
  // 0 below.
  if (ui::CallMenuLua(L, 0, 1, nullptr) != LUA_OK) return 0;
  const double v = lua_type(L, -1) == LUA_TNUMBER ? lua_tonumber(L, -1) : 0;
  lua_pop(L, 1);
  return v;
}

}  // namespace vortan::world
