// Character generation's whole ability roll on small race and class tables, against a bare loop of as many three-dice rolls.
#include <benchmark/benchmark.h>

#include <memory>

#include "creature/GameSprite.h"
#include "framework/app/Startup.h"
#include "framework/core/Random.h"
#include "game/MerGame.h"
#include "rules/tables/CGameRules.h"
#include "screens/EngineLinks.h"
#include "screens/ScreenStandIns.h"

namespace {

// A halfling fighter: limits on every ability and the fighter's strength
// minimum, so that some rolls are thrown away as in play.
struct Roller {
  std::unique_ptr<CMerGame> game;
  CScreenCreateChar screen;
  CGameSprite creature;
  Roller() {
    LuaStartup();
    game = std::make_unique<CMerGame>();
    CGameRules& rules = game->m_rules;
    rules.Table(RuleTable::AbRaceRq).LoadText(
        "2DA V1.0\n0\n MIN_STR MAX_STR MIN_DEX MAX_DEX MIN_CON MAX_CON MIN_INT MAX_INT MIN_WIS MAX_WIS MIN_CHR MAX_CHR\n"
        "HALFLING 7 17 7 18 10 18 6 18 3 17 3 18\n");
    rules.Table(RuleTable::AbRaceAd).LoadText("2DA V1.0\n0\n MOD_STR MOD_DEX\nHALFLING -1 1\n");
    rules.Table(RuleTable::AbClasRq).LoadText("2DA V1.0\n3\n MIN_STR\nFIGHTER 9\n");
    vortan::ScreenBaseLinks links;
    links.game = game.get();
    vortan::SetScreenBaseLinks(links);
    creature.m_liveTypeAI.m_Race = 5;
    creature.m_liveTypeAI.m_Class = 2;
  }
};

void BM_RollAbilities(benchmark::State& state) {
  static Roller* r = new Roller;
  vortan::SeedRand15(1);
  for (auto _ : state) {
    r->screen.RollAbilities(r->creature, true);
    benchmark::DoNotOptimize(r->creature.m_baseStats.m_bytes[0x238 - 8]);
  }
}
BENCHMARK(BM_RollAbilities);

// The baseline: the six abilities' three dice each, with nothing checked
// (the whole roll repeats some of them, so it is slower by that much and
// by its table reads).
void BM_BareThreeDice(benchmark::State& state) {
  vortan::SeedRand15(1);
  for (auto _ : state) {
    int32_t sum = 0;
    for (int i = 0; i < 6; ++i)
      sum += vortan::Rand15() % 6 + 1 + vortan::Rand15() % 6 + 1 + vortan::Rand15() % 6 + 1;
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_BareThreeDice);

}  // namespace

