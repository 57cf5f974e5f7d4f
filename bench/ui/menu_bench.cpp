// Loading a generated 20,000-item menu text against running the same Lua definitions alone.
#include <benchmark/benchmark.h>
#include <lua.hpp>
#include <SDL.h>

#include <cstdio>
#include <string>
#include <vector>

#include "ui/MenuLoader.h"
#include "ui/MenuTable.h"

namespace {

// Generates a text of 20,000 buttons in menus of 500, together with the Lua functions that loading
// it defines, and times the full load against those definitions alone. Each iteration starts with
// a new Lua state, whose creation is timed in both benchmarks, while closing it is not. The
// difference is thus the scanning, parsing and building of menus.
constexpr int kItems = 20000;

void QuietLog(void*, int, SDL_LogPriority, const char*) {}

// The text and, beside it, the definitions its loading makes: one statement
// function and one expression function per button.
struct Generated {
  std::string menu;
  std::vector<std::string> definitions;
};

const Generated& Texts() {
  static const Generated g = [] {
    Generated out;
    int tag = 0;
    char line[256];
    for (int first = 0; first < kItems; first += 500) {
      out.menu += "menu { name 'M" + std::to_string(first) + "'\n";
      for (int i = first; i < first + 500 && i < kItems; ++i) {
        snprintf(line, sizeof line,
                 "  button { name 'b%d' area %d %d 40 20 action 'clicked = %d' enabled 'true' }\n", i, i % 800,
                 i % 600, i);
        out.menu += line;
        // One counter numbers both kinds of function, in hex. Button 5 takes 11 and 12, which
        // gives actionb and enabledc.
        snprintf(line, sizeof line, "function action%x () clicked = %d end", ++tag, i);
        out.definitions.emplace_back(line);
        snprintf(line, sizeof line, "function enabled%x () return true end", ++tag);
        out.definitions.emplace_back(line);
      }
      out.menu += "}\n";
    }
    return out;
  }();
  return g;
}

lua_State* FreshLua() {
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  return L;
}

void BM_LoadMenuText(benchmark::State& state) {
  SDL_LogSetOutputFunction(QuietLog, nullptr);
  const std::string& text = Texts().menu;
  for (auto _ : state) {
    lua_State* L = FreshLua();
    vortan::ui::SetMenuLua(L);
    vortan::ui::ClearMenus();
    bool ok = vortan::ui::LoadMenuText(L, text.data(), text.size());
    benchmark::DoNotOptimize(ok);
    state.PauseTiming();
    // 20,000 items at 500 each must give 40 menus; otherwise the time would belong to a partial
    // load.
    if (vortan::ui::MenuCount() != kItems / 500) state.SkipWithError("menus missing");
    // The menus and their pool go while their Lua state is still open, and the menu code lets go
    // of the state before it is closed.
    vortan::ui::ClearMenus();
    vortan::ui::ReleaseMenuPool();
    vortan::ui::SetMenuLua(nullptr);
    lua_close(L);
    state.ResumeTiming();
  }
  state.counters["items"] = kItems;
}

// The baseline: the same definitions compiled, run and referenced one by
// one, as the loader does, without scanning, parsing or building.
void BM_LuaDefinitionsAlone(benchmark::State& state) {
  const std::vector<std::string>& definitions = Texts().definitions;
  for (auto _ : state) {
    lua_State* L = FreshLua();
    int tag = 0;
    for (const std::string& d : definitions) {
      if (luaL_loadbufferx(L, d.data(), d.size(), d.c_str(), "t") == LUA_OK) lua_pcall(L, 0, 0, 0);
      char name[32];
      // Even positions hold actions and odd ones enabled functions, numbered from 1: position 10
      // is actionb, as generated above.
      snprintf(name, sizeof name, (tag & 1) ? "enabled%x" : "action%x", tag + 1);
      ++tag;
      lua_getglobal(L, name);
      // luaL_ref pops the function that lua_getglobal pushed, so the stack stays level over the
      // 40,000 definitions.
      benchmark::DoNotOptimize(luaL_ref(L, LUA_REGISTRYINDEX));
    }
    state.PauseTiming();
    lua_close(L);
    state.ResumeTiming();
  }
  state.counters["definitions"] = double(definitions.size());
}

BENCHMARK(BM_LuaDefinitionsAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadMenuText)->Unit(benchmark::kMillisecond);

}  // namespace
