// A million Meridian_GetFrameCounter calls from Lua against a bare C function that pushes a number: the cost of the API's own path.
#include <benchmark/benchmark.h>
#include <lua.hpp>

#include "scripting/ScriptApi.h"

namespace {

int BareNumber(lua_State* L) {
  lua_pushnumber(L, 42);
  return 1;
}

void RunLoop(benchmark::State& state, const char* function) {
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  RegisterMeridianApi(L);
  lua_register(L, "BareNumber", BareNumber);
  const std::string code = std::string("local f = ") + function +
                           " return function() local s = 0 for i = 1, 1000000 do s = s + f() end return s end";
  if (luaL_dostring(L, code.c_str()) != LUA_OK) {
    state.SkipWithError(lua_tostring(L, -1));
    lua_close(L);
    return;
  }
  const int loop = luaL_ref(L, LUA_REGISTRYINDEX);
  for (auto _ : state) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, loop);
    lua_call(L, 0, 1);
    benchmark::DoNotOptimize(lua_tonumber(L, -1));
    lua_pop(L, 1);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * 1000000);
  lua_close(L);
}

// The baseline: the same Lua loop around a C function that does nothing
// but push a number.
void BM_BareCFunction(benchmark::State& state) { RunLoop(state, "BareNumber"); }
BENCHMARK(BM_BareCFunction)->Unit(benchmark::kMillisecond);

void BM_GetFrameCounter(benchmark::State& state) { RunLoop(state, "Meridian_GetFrameCounter"); }
BENCHMARK(BM_GetFrameCounter)->Unit(benchmark::kMillisecond);

}  // namespace
