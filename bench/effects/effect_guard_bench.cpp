// The arrival test against a creature with 20 entries in every protection member, against the same test on an unprotected creature, in the same run; and an update of 500 timed sub-effects against an empty loop over as many entries.
#include <benchmark/benchmark.h>

#include <list>
#include <memory>

#include "area/effects/Sparkles.h"
#include "creature/GameSprite.h"
#include "effects/CActiveEffect.h"
#include "effects/TimedSubEffects.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"

namespace {

constexpr int kEntries = 20;
constexpr int kSubEffects = 500;

struct Arena {
  explicit Arena(bool protect) {
    game.m_worldTimer.m_active = 0;
    CObjectRegistry::Add(id, &creature);
    creature.m_id = id;
    for (uint8_t& d : creature.m_nRandomRolls) d = 0;
    if (!protect) return;
    // Entries that never catch the arriving effect, so that every member
    // is walked to its end.
    CCreatureStats& s = creature.GetLiveStats();
    for (int i = 0; i < kEntries; ++i) {
      const uint32_t other = 1000u + uint32_t(i);
      s.m_effectProjectileImmunities.push_back(other);
      s.m_schoolImmunities.push_back(other);
      s.m_secondaryTypeImmunities.push_back(other);
      s.m_schoolGuards204.push_back(other);
      s.m_secondaryTypeGuards205.push_back(other);
      s.m_schoolGuards223.push_back({other, 1});
      s.m_secondaryTypeGuards226.push_back({other, 1});
      s.m_schoolGuards227.push_back({other, 1});
      s.m_secondaryTypeGuards228.push_back({other, 1});
      s.m_resRefImmunities.push_back({CResRef("SPNONE"), 0, 0});
      s.m_resRefGuards206.push_back({CResRef("SPNONE"), 0, 0});
      CActiveEffect* entry = vortan::NewEffect(uint16_t(300 + i));
      entry->m_bMatchOpcode = true;
      s.m_sourceEffectImmunities.AddTail(entry);
      s.m_effectImmunities.AddTail(entry->Copy());
    }
  }
  ~Arena() { CObjectRegistry::Remove(id); }
  CMerGame game;
  CGameSprite creature;
  int32_t id = -1;
};

void RunArrivals(benchmark::State& state, bool protect) {
  Arena a(protect);
  std::unique_ptr<CActiveEffect> effect(vortan::NewEffect(20));
  effect->m_timing = CActiveEffect::kTimingDelayedSeconds;  // no on-add step to measure
  effect->m_school = 2, effect->m_secondaryType = 5, effect->m_projectileType = 7;
  effect->m_sourceType = CActiveEffect::kSourceSpell, effect->m_sourceRes = CResRef("SPWI101");
  for (auto _ : state) benchmark::DoNotOptimize(effect->TakesHold(a.creature));
  state.SetItemsProcessed(state.iterations());
}
void BM_TakesHoldProtected(benchmark::State& state) { RunArrivals(state, true); }
BENCHMARK(BM_TakesHoldProtected);
void BM_TakesHoldUnprotected(benchmark::State& state) { RunArrivals(state, false); }
BENCHMARK(BM_TakesHoldUnprotected);

// Push entries whose rate is 0: each update walks the guards and the
// entry's own step without moving the creature.
void BM_UpdateAll500(benchmark::State& state) {
  Arena a(false);
  CSubObjectList list;
  for (int i = 0; i < kSubEffects; ++i) list.Add(std::make_unique<CSubEffectPush>());
  for (auto _ : state) list.UpdateAll(&a.creature, 1);
  state.SetItemsProcessed(state.iterations() * kSubEffects);
}
BENCHMARK(BM_UpdateAll500);

// The baseline: a loop over as many entries that only touches each one.
void BM_EmptyLoop500(benchmark::State& state) {
  std::list<std::unique_ptr<CSubObject>> list;
  for (int i = 0; i < kSubEffects; ++i) list.push_back(std::make_unique<CSubEffectPush>());
  for (auto _ : state)
    for (auto& entry : list) benchmark::DoNotOptimize(entry.get());
  state.SetItemsProcessed(state.iterations() * kSubEffects);
}
BENCHMARK(BM_EmptyLoop500);

}  // namespace

BENCHMARK_MAIN();
