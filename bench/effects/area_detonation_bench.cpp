// One area-projectile detonation over 200 objects against the area's range search alone in the same run; the ratio is what the detonation adds to finding its objects (children made, fired and delivering).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "area/GameArea.h"
#include "area/objects/AreaObject.h"
#include "effects/projectiles/Projectiles.h"
#include "game/ObjectRegistrySeam.h"

namespace {

constexpr int kObjects = 200;

// 200 scripted objects within 60 pixels of a landed area projectile whose
// children are instant.
struct Field {
  Field() {
    CObjectRegistry::ResetStatics();
    area.m_resRef = "BENCH";
    area.SetAreaSize(1600, 1200);
    for (int i = 0; i < kObjects; ++i) {
      auto o = std::make_unique<CAreaObject>(CAreaObject::kTypeContainer);
      int32_t id = -1;
      CObjectRegistry::Add(id, o.get());
      o->m_id = id;
      o->AddToArea(&area, {760 + (i % 20) * 4, 580 + (i / 20) * 4}, 0, 0);
      objects.push_back(std::move(o));
    }
    ProFileRecord pro;
    pro.kind = 3;
    pro.speed = 10;
    pro.effectRadius = 60;
    pro.triggerRadius = 30;
    pro.childType = 1;
    pro.burstKind = 255;
    projectile = new CProjectileArea(pro, nullptr, CResRef("BENCH"));
    int32_t id = -1;
    CObjectRegistry::Add(id, projectile);
    projectile->m_id = id;
    projectile->AddToArea(&area, centre, 0, 0);
    projectile->m_bLanded = 1;
    projectile->AddEffect(NewEffect(12));
    area.SortObjectsByY();
  }
  ~Field() {
    projectile->RemoveAndDelete();
    for (auto& o : objects) {
      o->RemoveFromArea();
      CObjectRegistry::Remove(o->m_id);
    }
    vortan::ProjectileLaunches().clear();
    CObjectRegistry::ResetStatics();
  }
  const CPoint centre{800, 600};
  CGameArea area{0};
  std::vector<std::unique_ptr<CAreaObject>> objects;
  CProjectileArea* projectile = nullptr;
};

void BM_Detonate200Objects(benchmark::State& state) {
  Field field;
  for (auto _ : state) {
    benchmark::DoNotOptimize(field.projectile->Detonate(0));
    state.PauseTiming();
    vortan::ProjectileLaunches().clear();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_Detonate200Objects)->Unit(benchmark::kMicrosecond);

// The baseline: the two range searches the detonation starts with.
void BM_GetObjectsInRange200Objects(benchmark::State& state) {
  Field field;
  const uint8_t* table = field.projectile->m_passability;
  for (auto _ : state) {
    CObjectIdList ids(10);
    field.area.GetObjectsInRangeFromList(field.projectile->GetDrawListPos(), field.centre,
                                         CScriptObjectSpec::ANYONE, 60, table, ids, 1, 0);
    field.area.GetObjectsInRange(field.centre, CScriptObjectSpec::ANYONE, 60, table, ids, 1, 0, 0);
    benchmark::DoNotOptimize(ids.GetCount());
  }
  state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_GetObjectsInRange200Objects)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
