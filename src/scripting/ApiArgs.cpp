// The Meridian_ functions' argument readers and result pushers.
#include "scripting/ApiArgs.h"

#include <lua.hpp>

#include <cmath>

namespace vortan::api {

namespace {

// Turns Lua stack slots into C++ values and pushes C++ values back as results. The readers test
// for an absent argument first and count index 0 as absent, so the result of FromLast can go
// straight into them. Whole numbers pass through Number, then truncation or rounding, then one
// shared saturation step.
bool Absent(lua_State* L, int index) { return index == 0 || lua_type(L, index) == LUA_TNONE; }

int32_t Saturate(double n) {
  // NaN has to be caught first: it fails both comparisons below and would reach the cast, which is
  // undefined for it.
  if (std::isnan(n)) return 0;
  if (n >= 2147483647.0) return INT32_MAX;
  if (n <= -2147483648.0) return INT32_MIN;
  return int32_t(n);
}

}  // namespace

double Number(lua_State* L, int index) {
  if (Absent(L, index)) return 0;
  return double(lua_tonumberx(L, index, nullptr));
}

int32_t Int(lua_State* L, int index) { return Saturate(std::trunc(Number(L, index))); }

int32_t FlagOrInt(lua_State* L, int index) {
  if (!Absent(L, index) && lua_isboolean(L, index)) return lua_toboolean(L, index);
  return Int(L, index);
}

int32_t RoundedInt(lua_State* L, int index) {
  if (!Absent(L, index) && lua_isboolean(L, index)) return lua_toboolean(L, index);
  // nearbyint rounds in the current mode, which is to-nearest-even unless
  // someone changed it; the API never does.
  return Saturate(std::nearbyint(Number(L, index)));
}

bool Flag(lua_State* L, int index) { return !Absent(L, index) && lua_toboolean(L, index) != 0; }

const char* String(lua_State* L, int index) {
  if (Absent(L, index)) return nullptr;
  return lua_tolstring(L, index, nullptr);
}

std::string_view StringOrEmpty(lua_State* L, int index) {
  if (Absent(L, index)) return {};
  size_t size = 0;
  // The length is passed on so that text with zero bytes inside stays whole. The view points into
  // Lua's own string, so it must not outlive that value.
  const char* s = lua_tolstring(L, index, &size);
  return s != nullptr ? std::string_view(s, size) : std::string_view();
}

bool IsNilArgument(lua_State* L, int index) { return !Absent(L, index) && lua_isnil(L, index); }

int FromLast(lua_State* L, int n) {
  const int top = lua_gettop(L);
  // With three arguments, n = 0 gives 3, n = 2 gives 1 and n = 3 gives 0.
  return n >= 0 && n < top ? top - n : 0;
}

void PushBoolean(lua_State* L, bool yes) { lua_pushboolean(L, yes ? 1 : 0); }

void PushOneOrZero(lua_State* L, bool yes) { lua_pushinteger(L, yes ? 1 : 0); }

void PushOneOrNil(lua_State* L, bool yes) {
  if (yes) {
    lua_pushinteger(L, 1);
  } else {
    lua_pushnil(L);
  }
}

void PushInt(lua_State* L, int32_t value) { lua_pushnumber(L, lua_Number(value)); }

void PushUnsigned(lua_State* L, uint32_t value) { lua_pushnumber(L, lua_Number(value)); }

void PushRecord(lua_State* L, const void* record) {
  if (record != nullptr) {
    lua_pushlightuserdata(L, const_cast<void*>(record));
  } else {
    lua_pushnil(L);
  }
}

}  // namespace vortan::api
