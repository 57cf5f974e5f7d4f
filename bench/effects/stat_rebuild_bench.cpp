// A creature's statistics rebuild with 100 statistic-modifier effects, against the same rebuild with 100 effects that do nothing, in the same run.
#include <benchmark/benchmark.h>

#include "creature/GameSprite.h"
#include "effects/CActiveEffect.h"

namespace {

constexpr int kEffects = 100;

// While-equipped effects: they never expire, so every pass meets all of them.
void Fill(CGameSprite& c, bool modifiers) {
  static const uint16_t kOpcodes[] = {0, 1, 6, 10, 15, 19, 21, 22, 27, 28, 29, 30, 31, 33, 34, 35};
  for (int i = 0; i < kEffects; ++i) {
    const uint16_t opcode = modifiers ? kOpcodes[i % 16] : 20;
    CActiveEffect* e = vortan::NewEffect(opcode);
    e->m_timing = CActiveEffect::kTimingWhileEquipped;
    e->m_param1 = uint32_t(i % 5);
    e->m_param2 = uint32_t(i % 3);
    c.EquippedEffects().AddTail(e);
  }
}

void Run(benchmark::State& state, bool modifiers) {
  CGameSprite c;
  Fill(c, modifiers);
  for (auto _ : state) benchmark::DoNotOptimize(c.RebuildDerivedStats());
  state.SetItemsProcessed(state.iterations() * kEffects);
}

void BM_Rebuild100Modifiers(benchmark::State& state) { Run(state, true); }
BENCHMARK(BM_Rebuild100Modifiers);

void BM_Rebuild100NoOps(benchmark::State& state) { Run(state, false); }
BENCHMARK(BM_Rebuild100NoOps);

}  // namespace

BENCHMARK_MAIN();
