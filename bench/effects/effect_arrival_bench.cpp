// 1,000 arrivals (factory, add-effect message, arrival test, immediate Process of a no-op class) against 1,000 appends of ready effects to a list, in the same run.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "creature/GameSprite.h"
#include "effects/CActiveEffect.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "net/NetMessageAddEffect.h"

namespace {

constexpr int kEffects = 1000;

// A record of a class that applies nothing (a stand-in), permanent, with a
// saving throw to walk.
ItemEffectRecord NoOpRecord() {
  ItemEffectRecord r;
  InitItemEffectRecord(r, 20);
  r.timing = 1;
  r.savingThrowType = 0x04;
  return r;
}

struct Arena {
  Arena() {
    game.m_worldTimer.m_active = 0;  // the refresh is the tick's, not measured here
    CObjectRegistry::Add(id, &creature);
    creature.m_id = id;
    // The save's statistic is out of reach: the throw is walked, never made.
    creature.GetLiveStats().SetStat(9, 20);
  }
  ~Arena() { CObjectRegistry::Remove(id); }
  CMerGame game;
  CGameSprite creature;
  int32_t id = -1;
};

void BM_Arrivals1000(benchmark::State& state) {
  Arena a;
  const ItemEffectRecord record = NoOpRecord();
  for (auto _ : state) {
    for (int i = 0; i < kEffects; ++i) {
      CActiveEffect* e = CActiveEffect::CreateFromRecord(record, EffectSourcePoint(), -1, EffectTargetPoint(), -1);
      CNetMessageAddEffect message(a.id, std::unique_ptr<CActiveEffect>(e), 0);
      message.Run();
    }
    state.PauseTiming();
    a.creature.TimedEffectList().DeleteAll();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kEffects);
}
BENCHMARK(BM_Arrivals1000);

// The baseline: the same number of effects, made beforehand, appended.
void BM_ListAppends1000(benchmark::State& state) {
  const ItemEffectRecord record = NoOpRecord();
  CEffectList list;
  std::vector<CActiveEffect*> ready;
  for (auto _ : state) {
    state.PauseTiming();
    for (int i = 0; i < kEffects; ++i)
      ready.push_back(CActiveEffect::CreateFromRecord(record, EffectSourcePoint(), -1, EffectTargetPoint(), -1));
    state.ResumeTiming();
    for (CActiveEffect* e : ready) list.AddTail(e);
    state.PauseTiming();
    ready.clear();
    list.DeleteAll();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kEffects);
}
BENCHMARK(BM_ListAppends1000);

}  // namespace

BENCHMARK_MAIN();
