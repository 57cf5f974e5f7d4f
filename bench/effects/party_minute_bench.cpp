// Six party members with 200 mixed effects each through one game minute of once-a-second rebuilds, against the same party with effects that do nothing, in the same run.
#include <benchmark/benchmark.h>

#include <array>
#include <memory>

#include "creature/GameSprite.h"
#include "effects/CActiveEffect.h"

namespace {

constexpr int kMembers = 6;
constexpr int kEffects = 200;
constexpr int kSecondsPerMinute = 60;

// Statistic modifiers beside the upper range's list-filling, replacement,
// countdown and variable-free world-state effects: what stays in a
// creature's lists through a fight.
constexpr uint16_t kMixed[] = {0, 1, 6, 10, 15, 33, 219, 251, 267, 296, 301, 340, 341, 344, 345, 361, 362, 365};

void Fill(CGameSprite& c, bool mixed) {
  for (int i = 0; i < kEffects; ++i) {
    const uint16_t opcode = mixed ? kMixed[i % std::size(kMixed)] : 110;
    CActiveEffect* e = vortan::NewEffect(opcode);
    e->m_timing = CActiveEffect::kTimingWhileEquipped;
    e->m_param1 = uint32_t(i % 5);
    e->m_param2 = uint32_t(i % 6);
    e->m_resource = CResRef("SPWI101");
    c.EquippedEffects().AddTail(e);
  }
}

void Run(benchmark::State& state, bool mixed) {
  std::array<std::unique_ptr<CGameSprite>, kMembers> party;
  for (auto& member : party) {
    member = std::make_unique<CGameSprite>();
    Fill(*member, mixed);
  }
  for (auto _ : state)
    for (int second = 0; second < kSecondsPerMinute; ++second)
      for (auto& member : party) benchmark::DoNotOptimize(member->RebuildDerivedStats());
  state.SetItemsProcessed(state.iterations() * kSecondsPerMinute * kMembers * kEffects);
}

void BM_PartyMinuteMixed(benchmark::State& state) { Run(state, true); }
BENCHMARK(BM_PartyMinuteMixed)->Unit(benchmark::kMillisecond);

void BM_PartyMinuteNoOps(benchmark::State& state) { Run(state, false); }
BENCHMARK(BM_PartyMinuteNoOps)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
