// The whole characters-table export against building a Lua table of the same shape from constants, and with against without its full collection.
#include <benchmark/benchmark.h>

#include <lua.hpp>

#include <memory>

#include "creature/GameSprite.h"
#include "framework/core/ProcessContext.h"
#include "rules/tables/CGameRules.h"
#include "ui/exports/CharacterTable.h"

namespace {

struct Sheet {
  std::unique_ptr<CGameRules> rules = std::make_unique<CGameRules>();
  std::unique_ptr<CGameSprite> c = std::make_unique<CGameSprite>();
  lua_State* L = luaL_newstate();
  Sheet() {
    luaL_openlibs(L);
    vortan::SetLuaState(L, lua_close);
    luaL_dostring(L, "characters = {} t = function(k) return k end");
    rules->Table(RuleTable::STRMOD).LoadText("2DA V1.0\n0\n A B C D\n17 1 1 10 200\n");
    rules->Table(RuleTable::thiefscl).LoadText("2DA V1.0\n0\n OPEN_LOCKS FIND_TRAPS\nTHIEF 100 100\n");
    c->m_id = 7;
    c->m_liveTypeAI.m_Class = 15;  // cleric/thief: skills, backstab and a cleric line
    c->m_derivedStats.SetStat(36, 17);
    c->m_derivedStats.SetStat(14, 20);
    for (int i = 0; i < 4; ++i) c->m_stateOverlays.push_back({i, CResRef("STATES"), 0});
  }
  ~Sheet() { vortan::SetLuaState(nullptr, nullptr); }
};

// Copies the table at the index into a new one on top, as a builder that
// knows the shape would make it from constants.
void CopyTable(lua_State* L, int index) {
  index = lua_absindex(L, index);
  lua_newtable(L);
  lua_pushnil(L);
  while (lua_next(L, index) != 0) {
    lua_pushvalue(L, -2);
    if (lua_istable(L, -2)) CopyTable(L, -2);
    else lua_pushvalue(L, -2);
    lua_settable(L, -5);
    lua_pop(L, 1);
  }
}

void BM_ExportCharacterTable(benchmark::State& state) {
  Sheet s;
  for (auto _ : state) vortan::ExportCharacterTable(*s.c);
}
BENCHMARK(BM_ExportCharacterTable);

void BM_ExportCharacterTableNoCollection(benchmark::State& state) {
  Sheet s;
  for (auto _ : state) vortan::ExportCharacterTable(*s.c, false);
}
BENCHMARK(BM_ExportCharacterTableNoCollection);

// The baseline: the same entry built from constants into characters[7].
void BM_ConstantTableSameShape(benchmark::State& state) {
  Sheet s;
  vortan::ExportCharacterTable(*s.c);
  lua_getglobal(s.L, "characters");
  lua_rawgeti(s.L, -1, 7);
  const int model = lua_gettop(s.L);
  for (auto _ : state) {
    CopyTable(s.L, model);
    lua_rawseti(s.L, model - 1, 8);
  }
  lua_settop(s.L, 0);
}
BENCHMARK(BM_ConstantTableSameShape);

}  // namespace

BENCHMARK_MAIN();
