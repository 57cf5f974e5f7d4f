// A state refresh that rebuilds a creature carrying 40 effects, against running the effect list's pass alone.
#include <benchmark/benchmark.h>

#include <memory>

#include "creature/GameSprite.h"
#include "effects/CActiveEffect.h"

namespace {

// Adds one to a statistic of the bonus record, as a plain bonus effect would.
class BonusEffect : public CActiveEffect {
 public:
  explicit BonusEffect(int32_t id) : m_id(id) {}
  uint32_t ApplyEffect(CGameSprite& c) override {
    c.m_bonusStats.SetStat(m_id, c.m_bonusStats.GetStat(m_id) + 1);
    return 1;
  }
  CActiveEffect* Copy() const override { return new BonusEffect(*this); }
  int32_t m_id;
};

std::unique_ptr<CGameSprite> Loaded() {
  auto c = std::make_unique<CGameSprite>();
  for (int i = 0; i < 7; ++i) c->m_baseStats.SetU8(0x238 + i, 12);
  c->m_baseStats.SetU16(CCreatureFileHeader::kMaxHitPoints, 30);
  c->m_baseStats.SetU16(CCreatureFileHeader::kHitPoints, 30);
  static const int32_t kIds[] = {2, 3, 4, 5, 6, 25, 29, 32, 84, 86};
  for (int i = 0; i < 40; ++i) c->TimedEffectList().AddTail(new BonusEffect(kIds[i % 10]));
  return c;
}

void BM_RefreshRebuild40Effects(benchmark::State& state) {
  auto c = Loaded();
  for (auto _ : state) {
    c->m_bStateChanged = 1;
    benchmark::DoNotOptimize(c->RefreshState());
  }
}
BENCHMARK(BM_RefreshRebuild40Effects);

void BM_ListPassAlone40Effects(benchmark::State& state) {
  auto c = Loaded();
  for (auto _ : state) benchmark::DoNotOptimize(c->TimedEffectList().Process(*c));
}
BENCHMARK(BM_ListPassAlone40Effects);

}  // namespace

BENCHMARK_MAIN();
