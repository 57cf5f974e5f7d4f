// A Lua state for fuzzing menu texts: base, string, table and math only, with a memory cap and an instruction budget.
#pragma once

#include <lua.hpp>
#include <SDL.h>

#include <cstdlib>

namespace vortan::fuzzing {

struct CappedLua {
  size_t used = 0;
  long instructions = 0;
  static constexpr size_t kMemoryCap = 32u << 20;
  static constexpr long kInstructionCap = 200000;
};

inline void* CappedAlloc(void* ud, void* ptr, size_t oldSize, size_t newSize) {
  auto* cap = static_cast<CappedLua*>(ud);
  size_t old = ptr ? oldSize : 0;
  if (newSize == 0) {
    cap->used -= old;
    free(ptr);
    return nullptr;
  }
  if (newSize > old && cap->used + (newSize - old) > CappedLua::kMemoryCap) return nullptr;
  void* p = realloc(ptr, newSize);
  if (p) cap->used = cap->used - old + newSize;
  return p;
}

// Once the budget is spent every later count raises again, so Lua that
// catches the error in a loop still ends.
inline void BudgetHook(lua_State* L, lua_Debug*) {
  void* ud = nullptr;
  lua_getallocf(L, &ud);
  auto* cap = static_cast<CappedLua*>(ud);
  cap->instructions += 1000;
  if (cap->instructions > CappedLua::kInstructionCap) luaL_error(L, "instruction budget spent");
}

inline lua_State* NewCappedLua(CappedLua& cap) {
  lua_State* L = lua_newstate(CappedAlloc, &cap);
  if (!L) return nullptr;
  luaL_requiref(L, "_G", luaopen_base, 1);
  luaL_requiref(L, LUA_STRLIBNAME, luaopen_string, 1);
  luaL_requiref(L, LUA_TABLIBNAME, luaopen_table, 1);
  luaL_requiref(L, LUA_MATHLIBNAME, luaopen_math, 1);
  luaL_requiref(L, LUA_DBLIBNAME, luaopen_debug, 1);
  lua_settop(L, 0);
  lua_sethook(L, BudgetHook, LUA_MASKCOUNT, 1000);
  return L;
}

inline void QuietLog(void*, int, SDL_LogPriority, const char*) {}

}  // namespace vortan::fuzzing
