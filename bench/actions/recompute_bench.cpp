// The creature's derived-statistics recompute with 50 effects in its lists against filling the statistics from the base record alone.
#include <benchmark/benchmark.h>

#include "creature/GameSprite.h"
#include "effects/CActiveEffect.h"

namespace {

constexpr int kEffects = 50;

// Statistic modifiers of a few kinds, half in each list, none permanent.
void Equip(CGameSprite& c) {
  static constexpr uint16_t kOpcodes[5] = {0, 1, 6, 10, 15};
  for (int i = 0; i < kEffects; ++i) {
    CActiveEffect* e = vortan::NewEffect(kOpcodes[i % 5]);
    e->m_param1 = 1;
    e->m_timing = CActiveEffect::kTimingWhileEquipped;
    (i % 2 ? c.TimedEffectList() : c.EquippedEffects()).AddTail(e);
  }
  for (uint16_t attribute = 0x238; attribute <= 0x23E; ++attribute) c.m_baseStats.SetU8(attribute, 12);
}

void BM_RecomputeDerivedStats(benchmark::State& state) {
  CGameSprite c;
  Equip(c);
  for (auto _ : state) benchmark::DoNotOptimize(c.RecomputeDerivedStats());
  c.TimedEffectList().DeleteAll();
  c.EquippedEffects().DeleteAll();
}
BENCHMARK(BM_RecomputeDerivedStats);

// The baseline: the fill from the base record, the first step of every pass.
void BM_SetFromBaseStatsAlone(benchmark::State& state) {
  CGameSprite c;
  Equip(c);
  CCreatureFileMemorizedSpellLevel* wizard[9] = {};
  CCreatureFileMemorizedSpellLevel* priest[7] = {};
  for (auto _ : state) {
    c.m_derivedStats.SetFromBaseStats(c.m_baseStats, wizard, priest);
    benchmark::DoNotOptimize(c.m_derivedStats.m_nState);
  }
  c.TimedEffectList().DeleteAll();
  c.EquippedEffects().DeleteAll();
}
BENCHMARK(BM_SetFromBaseStatsAlone);

}  // namespace
