// A creature's statistics rebuild with 50 to 3,200 statistic-modifier effects, against the same rebuild with as many effects that do nothing, in the same run.
#include <benchmark/benchmark.h>

#include "creature/GameSprite.h"
#include "effects/CActiveEffect.h"

namespace {

// While-equipped effects: they never expire, so every pass meets all of them.
void Fill(CGameSprite& c, int64_t count, bool modifiers) {
  static const uint16_t kOpcodes[] = {0, 1, 6, 10, 15, 19, 21, 22, 27, 28, 29, 30, 31, 33, 34, 35};
  for (int64_t i = 0; i < count; ++i) {
    const uint16_t opcode = modifiers ? kOpcodes[i % 16] : 20;
    CActiveEffect* e = vortan::NewEffect(opcode);
    e->m_timing = CActiveEffect::kTimingWhileEquipped;
    e->m_param1 = uint32_t(i % 5);
    e->m_param2 = uint32_t(i % 3);
    c.EquippedEffects().AddTail(e);
  }
}

// The figure is per effect: a rebuild that stays linear shows the same
// time per effect at every count.
void Run(benchmark::State& state, bool modifiers) {
  const int64_t count = state.range(0);
  CGameSprite c;
  Fill(c, count, modifiers);
  for (auto _ : state) benchmark::DoNotOptimize(c.RebuildDerivedStats());
  if (c.EquippedEffects().GetCount() != count) state.SkipWithError("the rebuild dropped effects");
  state.SetItemsProcessed(state.iterations() * count);
}

void BM_RebuildModifiers(benchmark::State& state) { Run(state, true); }
BENCHMARK(BM_RebuildModifiers)->Arg(50)->Arg(200)->Arg(800)->Arg(3200);

void BM_RebuildNoOps(benchmark::State& state) { Run(state, false); }
BENCHMARK(BM_RebuildNoOps)->Arg(50)->Arg(200)->Arg(800)->Arg(3200);

}  // namespace

BENCHMARK_MAIN();
