// The module's entry in its luaopen form, the removal of the run time's unsafe functions and the defined number conversions.
#include "scripting/bindings/VortanLua.h"

#include "scripting/bindings/Bindings_local.h"

namespace vortan {

namespace bind {

int64_t TruncToI64(double value) {
  // -2^63 is exact as a double; 2^63 is the first value past the range.
  if (!(value >= -9223372036854775808.0 && value < 9223372036854775808.0)) return INT64_MIN;
  return static_cast<int64_t>(value);
}

int32_t TruncToI32(double value) {
  if (!(value > -2147483649.0 && value < 2147483648.0)) return INT32_MIN;
  return static_cast<int32_t>(value);
}

}  // namespace bind

namespace {

// No bound class has a collector, yet the run time stores one per class
// metatable all the same: a C function with a null pointer under
// ".collector", which any Lua code could call through an object
// (worldScreen[".collector"]()) to jump to address 0. With the ownership
// functions gone nothing reads it, so it goes.
void RemoveNullCollectors(lua_State* L) {
  lua_pushnil(L);
  while (lua_next(L, LUA_REGISTRYINDEX) != 0) {
    if (lua_istable(L, -1)) {
      lua_pushliteral(L, ".collector");
      lua_rawget(L, -2);
      const bool nullCollector = lua_iscfunction(L, -1) && lua_tocfunction(L, -1) == nullptr;
      lua_pop(L, 1);
      if (nullCollector) {
        lua_pushliteral(L, ".collector");
        lua_pushnil(L);
        lua_rawset(L, -3);
      }
    }
    lua_pop(L, 1);
  }
}

}  // namespace

void OpenBindingModule(lua_State* L) {
  const int top = lua_gettop(L);
  tolua_VortanLUA_open(L);  // pushes luaopen_VortanLUA and calls it with "VortanLUA"
  RemoveNullCollectors(L);
  lua_getglobal(L, "tolua");
  if (lua_istable(L, -1)) {
    for (const char* name : {"cast", "takeownership", "releaseownership"}) {
      lua_pushnil(L);
      lua_setfield(L, -2, name);
    }
  }
  lua_settop(L, top);
}

}  // namespace vortan
