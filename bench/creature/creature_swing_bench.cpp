// One swing's to-hit and damage rolls, against the random draws and additions alone.
#include <benchmark/benchmark.h>

#include <memory>

#include "creature/GameSprite.h"
#include "effects/CActiveEffect.h"
#include "framework/core/Random.h"
#include "framework/core/SharedHelpers.h"
#include "game/ObjectRegistrySeam.h"
#include "rules/records/CItemInstance.h"

namespace {

// Feedback is kept per creature; the bench's creatures forget it.
class Fighter : public CGameSprite {
 public:
  void BuildFeedbackText(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, const CString&) override {}
  void CastHitSpells(CGameSprite&, int32_t, uint16_t, uint8_t, int32_t) override {}
};

void BM_SwingRolls(benchmark::State& state) {
  Fighter attacker, target;
  int32_t a = -1, t = -1;
  CObjectRegistry::Add(a, &attacker);
  CObjectRegistry::Add(t, &target);
  attacker.m_id = a;
  target.m_id = t;
  attacker.m_derivedStats.SetStat(7, 12);
  attacker.m_derivedStats.SetStat(32, 1);
  CItemInstance fist;  // the built-in fist ability: one d2, crushing
  vortan::SeedRand15(7);
  for (auto _ : state) {
    int32_t critical = 0;
    const bool hit = attacker.RollToHit(target, fist, 0, &critical, 0);
    std::unique_ptr<CActiveEffect> damage(
        attacker.RollDamage(&fist, nullptr, 0, critical, target.GetAIType(), 0, 8, target, 0));
    benchmark::DoNotOptimize(hit);
    benchmark::DoNotOptimize(damage->m_param1);
  }
  CObjectRegistry::Remove(a);
  CObjectRegistry::Remove(t);
}
BENCHMARK(BM_SwingRolls);

// The same draws (the d20 and one die) and the sums of the two rolls'
// modifiers, with nothing else.
void BM_DrawsAndAdditions(benchmark::State& state) {
  vortan::SeedRand15(7);
  volatile int32_t modifiers[24] = {1, -2, 3, 0, 0, 2, 0, 0, 4, 0, 0, 0, 0, 1, 0, 0, 2, 0, 0, 0, 0, 0, 1, 0};
  for (auto _ : state) {
    int32_t total = RandomClamped(20, 0) + 1;
    for (int i = 0; i < 14; ++i) total += modifiers[i];
    int32_t damage = RandomClamped(2, 1) + 1;
    for (int i = 14; i < 24; ++i) damage += modifiers[i];
    benchmark::DoNotOptimize(total);
    benchmark::DoNotOptimize(damage);
  }
}
BENCHMARK(BM_DrawsAndAdditions);

}  // namespace
