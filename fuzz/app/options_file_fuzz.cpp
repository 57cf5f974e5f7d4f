// Fuzz target: loading an options file (the '#' first line, the chunk reader, text-only mode); the chunk is not run.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <lua.hpp>

#include "framework/app/Options.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static lua_State* L = luaL_newstate();
  if (size == 0) return 0;  // fmemopen refuses an empty buffer
  FILE* file = fmemopen(const_cast<uint8_t*>(data), size, "r");
  if (file == nullptr) return 0;
  int status = luaL_loadfp(L, file, "t");
  // Either a function or an error text, never anything else.
  if (status == LUA_OK && !lua_isfunction(L, -1)) __builtin_trap();
  if (status != LUA_OK && !lua_isstring(L, -1)) __builtin_trap();
  lua_settop(L, 0);
  return 0;
}
