// A creature's statistics rebuild with 300 statistic modifiers of the opcodes 36 to 367 (sets, adds, percentages, stores and their own bodies), against the same rebuild with 300 effects that do nothing, in the same run.
#include <benchmark/benchmark.h>

#include "creature/GameSprite.h"
#include "effects/CActiveEffect.h"

namespace {

constexpr int kEffects = 300;

// Modifiers whose work is all in the statistics under rebuild: no effect
// they give, no game object they need.
constexpr uint16_t kOpcodes[] = {36,  37,  44,  49,  54,  59,  84,  85,  86,  87,  90,  91,  93,  94,  95,
                                 97,  104, 106, 137, 165, 166, 167, 173, 184, 188, 189, 190, 193, 194, 208,
                                 245, 250, 262, 263, 268, 275, 276, 278, 281, 284, 285, 288, 291, 294, 305,
                                 306, 310, 315, 325, 367};

// While-equipped effects: they never expire, so every pass meets all of
// them. Parameter 2 cycles through add, set and percentage.
void Fill(CGameSprite& c, bool modifiers) {
  constexpr int n = int(sizeof(kOpcodes) / sizeof(kOpcodes[0]));
  for (int i = 0; i < kEffects; ++i) {
    // Opcode 20 with second parameter 2 picks no state bit: a no-op.
    CActiveEffect* e = vortan::NewEffect(modifiers ? kOpcodes[i % n] : 20);
    e->m_timing = CActiveEffect::kTimingWhileEquipped;
    e->m_param1 = uint32_t(1 + i % 5);
    e->m_param2 = modifiers ? uint32_t(i % 3) : 2;
    c.EquippedEffects().AddTail(e);
  }
}

void Run(benchmark::State& state, bool modifiers) {
  CGameSprite c;
  Fill(c, modifiers);
  for (auto _ : state) benchmark::DoNotOptimize(c.RebuildDerivedStats());
  state.SetItemsProcessed(state.iterations() * kEffects);
}

void BM_Rebuild300MixedModifiers(benchmark::State& state) { Run(state, true); }
BENCHMARK(BM_Rebuild300MixedModifiers);

void BM_Rebuild300NoOps(benchmark::State& state) { Run(state, false); }
BENCHMARK(BM_Rebuild300NoOps);

}  // namespace

BENCHMARK_MAIN();
