// Character generation's level-up preparation of a fighter from level 1 to 2, against the two rule look-ups it is built on (levels from experience and the abilities gained).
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

// A level-1 fighter with the experience for level 2 and the tables every
// step of the preparation reads.
struct Leveller {
  std::unique_ptr<CMerGame> game;
  CScreenCreateChar screen;
  CGameSprite creature;
  CCreatureFileHeader levelOne;
  Leveller() {
    LuaStartup();
    game = std::make_unique<CMerGame>();
    CGameRules& rules = game->m_rules;
    auto load = [&](RuleTable t, const char* text) { rules.Table(t).LoadText(text); };
    load(RuleTable::XPLevel, "2DA V1.0\n0\n 1 2 3\nFIGHTER 0 2000 4000\n");
    load(RuleTable::SaveWar, "2DA V1.0\n0\n 1 2\nDEATH 14 13\nWANDS 16 16\nPOLY 15 15\nBREATH 17 17\nSPELL 17 17\n");
    load(RuleTable::THAC0, "2DA V1.0\n0\n 1 2\nFIGHTER 20 19\n");
    load(RuleTable::LUNumAb, "2DA V1.0\n0\n FIRST_LEVEL RATE CHANGE_LEVEL NEW_RATE\nFIGHTER 1 1 -1 0\n");
    load(RuleTable::WeapProf, "2DA V1.0\n0\n ID NAME DESC FIGHTER\nSWORD 89 1089 2089 5\n");
    vortan::ScreenBaseLinks links;
    links.game = game.get();
    vortan::SetScreenBaseLinks(links);
    creature.m_liveTypeAI.m_Class = creature.m_fileSpec.m_Class = creature.m_liveSpec.m_Class = 2;
    CCreatureFileHeader& b = creature.m_baseStats;
    b.SetU8(CCreatureFileHeader::kLevels, 1);
    b.SetU32(CCreatureFileHeader::kXP, 2500);
    b.SetU16(CCreatureFileHeader::kKit + 2, uint16_t(CScreenCreateChar::kNoKit));
    b.SetU16(CCreatureFileHeader::kMaxHitPoints, 10);
    creature.m_bStateChanged = 1;
    creature.RefreshState();
    levelOne = creature.m_baseStats;
  }
};

Leveller& Shared() {
  static Leveller* l = new Leveller;
  return *l;
}

void BM_PrepareLevelUp(benchmark::State& state) {
  Leveller& l = Shared();
  vortan::SeedRand15(1);
  for (auto _ : state) {
    l.creature.m_baseStats = l.levelOne;
    l.creature.m_anHitPointRollLevels[0] = 0xFFFF;
    l.screen.PrepareLevelUp(l.creature);
    benchmark::DoNotOptimize(l.creature.m_baseStats.m_bytes[0]);
  }
  l.screen.m_pLevelUpBackup.reset();
  l.screen.m_pLevelUpText.reset();
}
BENCHMARK(BM_PrepareLevelUp);

// The baseline: the new levels from the experience and the abilities they
// bring, on a copy of the same statistics.
void BM_LevelsAndGains(benchmark::State& state) {
  Leveller& l = Shared();
  l.creature.m_baseStats = l.levelOne;
  l.creature.m_bStateChanged = 1;
  l.creature.RefreshState();
  const CCreatureStats before = l.creature.GetLiveStats();
  for (auto _ : state) {
    l.creature.m_baseStats = l.levelOne;
    CCreatureStats after = before;
    l.game->m_rules.GetLevelsForXP(l.creature.m_liveTypeAI, after);
    uint8_t row = 0;
    benchmark::DoNotOptimize(l.game->m_rules.ComputeLevelUpGains(l.creature.m_liveTypeAI, before, after, row));
  }
}
BENCHMARK(BM_LevelsAndGains);

}  // namespace
