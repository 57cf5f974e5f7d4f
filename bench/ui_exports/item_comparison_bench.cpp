// The item comparison against the two scores it takes: what the copy of the creature, its placement and refresh cost.
#include <benchmark/benchmark.h>

#include <lua.hpp>

#include <memory>

#include "creature/GameSprite.h"
#include "creature/InventoryCursor.h"
#include "framework/core/ProcessContext.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "rules/tables/CGameRules.h"
#include "ui/exports/ItemComparison.h"

namespace {

// A game with weights for three statistics, a registered creature and a
// held item without a file (the comparison places it and scores the copy).
struct Comparison {
  std::unique_ptr<CMerGame> game = std::make_unique<CMerGame>();
  CGameSprite* c = new CGameSprite();
  lua_State* L = luaL_newstate();
  Comparison() {
    luaL_openlibs(L);
    vortan::SetLuaState(L, lua_close);
    luaL_dostring(L, "tempStats = {}");
    game->m_rules.Table(RuleTable::STATVAL).LoadText("2DA V1.0\n0\n VALUE\nMAXHITPOINTS 1\nARMORCLASS -2\nSTR 0.5\n");
    game->m_rules.Table(RuleTable::ITEMTYPE).LoadText("2DA V1.0\n-1\n SLOT\n");
    const_cast<CIdsList&>(game->m_rules.Ids(RuleIds::STATS)).LoadText("IDS V1.0\n1 MAXHITPOINTS\n2 ARMORCLASS\n36 STR\n", true);
    int32_t id = -1;
    CObjectRegistry::Add(id, c);
    c->m_id = id;
    for (int i = 0; i < 7; ++i) c->m_baseStats.SetU8(0x238 + i, 12);
    c->m_baseStats.SetU16(CCreatureFileHeader::kMaxHitPoints, 20);
    c->m_baseStats.SetU16(CCreatureFileHeader::kHitPoints, 20);
    vortan::InventoryCursor().SetCursorItem(std::make_unique<CItemInstance>(CResRef("NOFILE"), 0, 0, 0, 0, 1));
  }
  ~Comparison() {
    vortan::InventoryCursor().SetCursorItem(nullptr);
    CObjectRegistry::Remove(c->m_id);
    delete c;
    vortan::SetLuaState(nullptr, nullptr);
  }
};

void BM_ExportCombatStats(benchmark::State& state) {
  Comparison s;
  float score = 0;
  int64_t evaluated = 0;
  for (auto _ : state) evaluated += vortan::ExportCombatStats(*s.c, score, 20);
  // 1 when every call placed the item and scored the copy.
  state.counters["evaluated"] = double(evaluated) / double(state.iterations());
}
BENCHMARK(BM_ExportCombatStats);

// The baseline: the two scores the comparison subtracts, without the copy.
void BM_TwoScores(benchmark::State& state) {
  Comparison s;
  for (auto _ : state) {
    benchmark::DoNotOptimize(vortan::ComputeStatValueScore(*s.c));
    benchmark::DoNotOptimize(vortan::ComputeStatValueScore(*s.c));
  }
}
BENCHMARK(BM_TwoScores);

}  // namespace

BENCHMARK_MAIN();
