// A state refresh that rebuilds a creature carrying 10 to 640 effects, against running the effect lists' pass alone.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "creature/GameSprite.h"
#include "effects/CActiveEffect.h"

namespace {

// The bodies run, counted over the whole process: a run checks that each
// of its refreshes ran every effect it carries.
int64_t g_applied = 0;

// Adds one to a statistic of the bonus record, as a plain bonus effect would.
class BonusEffect : public CActiveEffect {
 public:
  explicit BonusEffect(int32_t id) : m_id(id) { m_timing = kTimingWhileEquipped; }
  uint32_t ApplyEffect(CGameSprite& c) override {
    ++g_applied;
    c.m_bonusStats.SetStat(m_id, c.m_bonusStats.GetStat(m_id) + 1);
    return 1;
  }
  CActiveEffect* Copy() const override { return new BonusEffect(*this); }
  int32_t m_id;
};

// While-equipped effects on the equipped list never run out, so every
// refresh meets all of them (a timed effect without a duration would be
// spent at the first pass and leave the later ones nothing to run).
std::unique_ptr<CGameSprite> Loaded(int64_t effects) {
  auto c = std::make_unique<CGameSprite>();
  for (int i = 0; i < 7; ++i) c->m_baseStats.SetU8(0x238 + i, 12);
  c->m_baseStats.SetU16(CCreatureFileHeader::kMaxHitPoints, 30);
  c->m_baseStats.SetU16(CCreatureFileHeader::kHitPoints, 30);
  static const int32_t kIds[] = {2, 3, 4, 5, 6, 25, 29, 32, 84, 86};
  for (int64_t i = 0; i < effects; ++i) c->EquippedEffects().AddTail(new BonusEffect(kIds[i % 10]));
  return c;
}

// Fails the run when its passes did not run every effect once each.
void CheckApplied(benchmark::State& state, int64_t before, int64_t passes) {
  const int64_t ran = g_applied - before;
  if (ran != passes * state.range(0)) state.SkipWithError("the passes did not run every effect");
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_RefreshRebuild(benchmark::State& state) {
  auto c = Loaded(state.range(0));
  const int64_t before = g_applied;
  const uint32_t rebuilds = c->m_nRebuilds;
  for (auto _ : state) {
    c->m_bStateChanged = 1;
    benchmark::DoNotOptimize(c->RefreshState());
  }
  CheckApplied(state, before, int64_t(c->m_nRebuilds - rebuilds));
  if (c->m_nRebuilds - rebuilds < state.iterations()) state.SkipWithError("a refresh did not rebuild");
}
BENCHMARK(BM_RefreshRebuild)->Arg(10)->Arg(40)->Arg(160)->Arg(640);

void BM_ListPassAlone(benchmark::State& state) {
  auto c = Loaded(state.range(0));
  const int64_t before = g_applied;
  for (auto _ : state) benchmark::DoNotOptimize(c->EquippedEffects().Process(*c));
  CheckApplied(state, before, int64_t(state.iterations()));
}
BENCHMARK(BM_ListPassAlone)->Arg(10)->Arg(40)->Arg(160)->Arg(640);

}  // namespace

BENCHMARK_MAIN();
