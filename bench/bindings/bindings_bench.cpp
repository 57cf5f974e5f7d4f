// Benchmarks of the binding module: bound method calls (the timer, a world screen field, a store panel button) against a bare C function, and a missing-global read with the module's globals metatable against a plain state.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <lua.hpp>
#include <unistd.h>

#include <cstdlib>
#include <memory>

#include "framework/app/Startup.h"
#include "framework/app/VortanKestra.h"
#include "framework/core/ProcessContext.h"
#include "rules/tables/CStoreData.h"
#include "scripting/ScriptApi.h"
#include "screens/ScreenStandIns.h"

namespace {

void QuietLog(void*, int, SDL_LogPriority, const char*) {}

// One application object for the whole run, made once.
CVortanKestra* App() {
  static CVortanKestra* app = [] {
    setenv("VORTAN_HEADLESS", "1", 1);
    setenv("ALSOFT_DRIVERS", "null", 1);
    SDL_LogSetOutputFunction(QuietLog, nullptr);
    char folder[] = "/tmp/vortan-bindings-bench-XXXXXX";
    if (mkdtemp(folder) == nullptr || chdir(folder) != 0) abort();
    setenv("HOME", folder, 1);
    setenv("XDG_DOCUMENTS_DIR", folder, 1);
    vortan::ComputeRoots();
  LuaStartup();
    auto* a = new CVortanKestra(0, nullptr);
    a->ApplicationStartup();
    g_pVortanKestra = a;
    return a;
  }();
  return app;
}

int BareTime(lua_State* L) {
  lua_pushnumber(L, 42);
  return 1;
}

constexpr int kCallsPerRun = 1000;

// Runs `body` kCallsPerRun times inside one Lua loop per iteration.
void RunLoop(benchmark::State& state, lua_State* L, const char* body) {
  const std::string code = std::string("local n = ") + std::to_string(kCallsPerRun) +
                           " return function() local x for i = 1, n do " + body + " end return x end";
  if (luaL_dostring(L, code.c_str()) != LUA_OK) {
    state.SkipWithError(lua_tostring(L, -1));
    return;
  }
  const int fn = luaL_ref(L, LUA_REGISTRYINDEX);
  for (auto _ : state) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, fn);
    if (lua_pcall(L, 0, 1, 0) != LUA_OK) {
      state.SkipWithError(lua_tostring(L, -1));
      break;
    }
    lua_pop(L, 1);
  }
  luaL_unref(L, LUA_REGISTRYINDEX, fn);
  state.SetItemsProcessed(state.iterations() * kCallsPerRun);
}

lua_State* ModuleState() {
  App();
  static lua_State* L = [] {
    lua_State* s = luaL_newstate();
    luaL_openlibs(s);
    InitLuaConsole(s);
    lua_register(s, "bareTime", BareTime);
    return s;
  }();
  return L;
}

void BM_BareCFunction(benchmark::State& state) { RunLoop(state, ModuleState(), "x = bareTime()"); }
BENCHMARK(BM_BareCFunction);

// Through the usertype: the metatable lookup, the self and argument checks
// and the push.
void BM_BoundTimerGetCurrentTime(benchmark::State& state) {
  RunLoop(state, ModuleState(), "x = timer:GetCurrentTime()");
}
BENCHMARK(BM_BoundTimerGetCurrentTime);

// A screen's field read in the binding, and a screen operation with one
// converted argument behind a store with its panel buttons.
void BM_BoundWorldCheckIfPaused(benchmark::State& state) {
  RunLoop(state, ModuleState(), "x = worldScreen:CheckIfPaused()");
}
BENCHMARK(BM_BoundWorldCheckIfPaused);

void BM_BoundStoreGetPanelButtonSequence(benchmark::State& state) {
  CScreenStore* store = App()->m_pStore;
  store->m_pStore = std::make_unique<CStoreData>();
  store->m_panelButtons[1] = 7;
  RunLoop(state, ModuleState(), "x = storeScreen:GetPanelButtonSequence(1)");
  store->m_pStore.reset();
}
BENCHMARK(BM_BoundStoreGetPanelButtonSequence);

void BM_BoundOptionRead(benchmark::State& state) { RunLoop(state, ModuleState(), "x = gameOptions.m_gore"); }
BENCHMARK(BM_BoundOptionRead);

void BM_MissingGlobalPlainState(benchmark::State& state) {
  static lua_State* L = [] {
    lua_State* s = luaL_newstate();
    luaL_openlibs(s);
    return s;
  }();
  RunLoop(state, L, "x = notAGlobal");
}
BENCHMARK(BM_MissingGlobalPlainState);

// The module gives the globals table a metatable (for g_pVortanKestra), so
// every read of a missing global goes through it.
void BM_MissingGlobalModuleState(benchmark::State& state) { RunLoop(state, ModuleState(), "x = notAGlobal"); }
BENCHMARK(BM_MissingGlobalModuleState);

}  // namespace
