// The module's entry in its luaopen form, the removal of the run time's unsafe functions, the sealed class views and the defined number conversions.
#include "scripting/bindings/VortanLua.h"

#include "scripting/bindings/Bindings_local.h"

#include <cstring>
#include <string>
#include <vector>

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

// Assignments through a class's sealed view: fields of its own names go to
// the class, the metamethod names ("__gc", "__index", ...) are refused.
int SealedClassNewIndex(lua_State* L) {
  if (lua_type(L, 2) == LUA_TSTRING && std::strncmp(lua_tostring(L, 2), "__", 2) == 0)
    return luaL_error(L, "the field %s of a bound class cannot be set", lua_tostring(L, 2));
  lua_settop(L, 3);
  lua_settable(L, lua_upvalueindex(1));
  return 0;
}

// Each bound class's table is also the metatable of its objects. A script
// that held it could put a finalizer there (or take the guard off its
// assignments), and finalizers run inside the collector, where the script
// budget's hook never fires: a looping one would hang the program for good.
// So scripts reach a class only through a sealed view: an empty table that
// reads through to the class, takes the class's own fields and refuses
// metamethod names, whose metatable is hidden; the class answers
// getmetatable on its objects with the same view. The run time still knows
// the view as the class (the registry maps it to the class's name), so
// static calls such as CLUAConsole:new() go on working.
void SealBoundClasses(lua_State* L) {
  lua_pushglobaltable(L);
  const int globals = lua_gettop(L);
  std::vector<std::string> classes;
  lua_pushnil(L);
  while (lua_next(L, globals) != 0) {
    if (lua_type(L, -2) == LUA_TSTRING && lua_istable(L, -1)) {
      lua_pushvalue(L, -1);
      lua_rawget(L, LUA_REGISTRYINDEX);
      if (lua_type(L, -1) == LUA_TSTRING) classes.emplace_back(lua_tostring(L, -3));
      lua_pop(L, 1);
    }
    lua_pop(L, 1);
  }
  for (const std::string& name : classes) {
    lua_pushstring(L, name.c_str());
    lua_rawget(L, globals);
    const int cls = lua_gettop(L);
    lua_newtable(L);  // the view
    const int view = lua_gettop(L);
    lua_newtable(L);  // its metatable
    lua_pushvalue(L, cls);
    lua_setfield(L, -2, "__index");
    lua_pushvalue(L, cls);
    lua_pushcclosure(L, SealedClassNewIndex, 1);
    lua_setfield(L, -2, "__newindex");
    lua_pushboolean(L, 0);
    lua_setfield(L, -2, "__metatable");
    lua_setmetatable(L, view);
    lua_pushvalue(L, view);  // registry[view] = registry[class]
    lua_pushvalue(L, cls);
    lua_rawget(L, LUA_REGISTRYINDEX);
    lua_rawset(L, LUA_REGISTRYINDEX);
    lua_pushliteral(L, "__metatable");
    lua_pushvalue(L, view);
    lua_rawset(L, cls);
    lua_pushstring(L, name.c_str());
    lua_pushvalue(L, view);
    lua_rawset(L, globals);
    lua_settop(L, globals);
  }
  lua_settop(L, globals - 1);
}

}  // namespace

void OpenBindingModule(lua_State* L) {
  const int top = lua_gettop(L);
  tolua_VortanLUA_open(L);  // pushes luaopen_VortanLUA and calls it with "VortanLUA"
  RemoveNullCollectors(L);
  SealBoundClasses(L);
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
