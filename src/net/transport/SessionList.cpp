// The Lua session list, read and written through the Lua C API.
#include "net/transport/SessionList.h"

#include <lua.hpp>

#include "framework/core/LuaSandbox.h"
#include "framework/core/ProcessContext.h"

namespace vortan::sessions {
namespace {

// Gives C++ callers access to the scripts' session table by working directly on the Lua stack. The
// field accessors first call PushEntry, which leaves the entry's table on top, then read or write
// one field through the raw helpers and pop what they pushed, so the stack is level again on
// return. Only Length and CallSlotFunction call script functions, both through CallProtected.
constexpr const char* kList = "mp_sessions";

// Pushes entry n of the list; false (nothing pushed) when it is no table.
bool PushEntry(lua_State* L, int32_t n) {
  GetGlobalRaw(L, kList);
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    return false;
  }
  lua_rawgeti(L, -1, n);
  // Drops the list from under the entry, so on success the caller has exactly one value to pop.
  lua_remove(L, -2);
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    return false;
  }
  return true;
}

// Field access without metamethods: a script's metatable never runs
// unprotected from here.
void RawGetField(lua_State* L, int index, const char* key) {
  lua_pushstring(L, key);
  // Pushing the key shifts relative indices by one: a table at -1 is now at -2. Positive indices
  // count from the bottom and stay as they are.
  lua_rawget(L, index < 0 ? index - 1 : index);
}
void RawSetField(lua_State* L, int index, const char* key) {  // pops the value
  lua_pushstring(L, key);
  // lua_rawset wants the value on top and the key beneath it, so the key slides under the value.
  lua_insert(L, -2);
  lua_rawset(L, index < 0 ? index - 1 : index);
}

}  // namespace

int32_t Length() {
  lua_State* L = LuaState();
  if (L == nullptr) return 0;
  GetGlobalRaw(L, kList);
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    return 0;
  }
  GetGlobalRaw(L, "length");
  if (lua_isfunction(L, -1)) {
    // Passes a copy of the list as the argument; the original stays below and is popped together
    // with the result.
    lua_pushvalue(L, -2);
    if (CallProtected(L, 1, 1, "length(mp_sessions)", true) == LUA_OK) {
      const int32_t n = lua_isnumber(L, -1) ? int32_t(lua_tointeger(L, -1)) : 0;
      lua_pop(L, 2);
      return n;
    }
    lua_pop(L, 1);
    return 0;
  }
  lua_pop(L, 1);
  // With entries 1 to 3 this is 3; a list with holes may give any of its borders.
  const int32_t n = int32_t(lua_rawlen(L, -1));
  lua_pop(L, 1);
  return n;
}

bool NewEntry(int32_t n) {
  lua_State* L = LuaState();
  if (L == nullptr) return false;
  GetGlobalRaw(L, kList);
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    lua_newtable(L);
    // Two references are needed: SetGlobalRaw takes one, and the other stays for storing the entry
    // below.
    lua_pushvalue(L, -1);
    SetGlobalRaw(L, kList);
  }
  lua_newtable(L);
  // Replaces whatever was at n, so an existing entry loses all its fields.
  lua_rawseti(L, -2, n);
  lua_pop(L, 1);
  return true;
}

bool GetString(int32_t n, const char* key, std::string& out) {
  lua_State* L = LuaState();
  if (L == nullptr || !PushEntry(L, n)) return false;
  RawGetField(L, -1, key);
  const int type = lua_type(L, -1);
  const bool ok = type == LUA_TSTRING || type == LUA_TNUMBER;
  if (ok) {
    size_t length = 0;
    // A number is converted in the stack slot only, leaving the table's field a number. The text
    // is copied before the pop, after which Lua may collect it.
    const char* text = lua_tolstring(L, -1, &length);
    out.assign(text, length);
  }
  lua_pop(L, 2);
  return ok;
}

bool GetInt(int32_t n, const char* key, int32_t& out) {
  lua_State* L = LuaState();
  if (L == nullptr || !PushEntry(L, n)) return false;
  RawGetField(L, -1, key);
  int isNumber = 0;
  // Text that reads as a number is accepted too, so "47630" gives 47630. On failure the output
  // keeps the caller's value.
  const lua_Integer value = lua_tointegerx(L, -1, &isNumber);
  if (isNumber) out = int32_t(value);
  lua_pop(L, 2);
  return isNumber != 0;
}

bool HasField(int32_t n, const char* key) {
  lua_State* L = LuaState();
  if (L == nullptr || !PushEntry(L, n)) return false;
  RawGetField(L, -1, key);
  // Only nil counts as absent; a field holding false is present.
  const bool has = !lua_isnil(L, -1);
  lua_pop(L, 2);
  return has;
}

bool SetString(int32_t n, const char* key, const std::string& value) {
  lua_State* L = LuaState();
  if (L == nullptr || !PushEntry(L, n)) return false;
  lua_pushlstring(L, value.data(), value.size());
  RawSetField(L, -2, key);
  lua_pop(L, 1);
  return true;
}

bool SetInt(int32_t n, const char* key, int32_t value) {
  lua_State* L = LuaState();
  if (L == nullptr || !PushEntry(L, n)) return false;
  lua_pushinteger(L, value);
  RawSetField(L, -2, key);
  lua_pop(L, 1);
  return true;
}

void ResetTables() {
  lua_State* L = LuaState();
  if (L == nullptr) return;
  // A table the scripts never made has nothing to empty and stays absent.
  for (const char* name : {kList, "mp_sessions_jid"}) {
    GetGlobalRaw(L, name);
    const bool present = !lua_isnil(L, -1);
    lua_pop(L, 1);
    if (!present) continue;
    // The global gets a fresh table, so a script that kept a reference to the old one still sees
    // the old entries.
    lua_newtable(L);
    SetGlobalRaw(L, name);
  }
}

void CallSlotFunction(const char* name, int32_t n) {
  lua_State* L = LuaState();
  if (L == nullptr) return;
  GetGlobalRaw(L, name);
  if (!lua_isfunction(L, -1)) {
    lua_pop(L, 1);
    return;
  }
  // Arguments follow the function in parameter order, and no result is requested from the script.
  lua_pushinteger(L, n);
  lua_pushboolean(L, 0);
  CallProtected(L, 2, 0, name, true);
}

void SetGlobalInt(const char* name, int32_t value) {
  lua_State* L = LuaState();
  if (L == nullptr) return;
  lua_pushinteger(L, value);
  SetGlobalRaw(L, name);
}

}  // namespace vortan::sessions
