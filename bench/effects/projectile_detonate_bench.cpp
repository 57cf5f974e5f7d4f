// A landed area projectile detonating over 200 creatures against the area's range search of the same circle alone in the same run; the ratio is what the detonation adds to finding its objects (its checks, children and hand-over).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "area/GameArea.h"
#include "creature/GameSprite.h"
#include "effects/projectiles/Projectiles.h"
#include "game/ObjectRegistrySeam.h"

namespace {

constexpr int kCreatures = 200;
const CPoint kAt(400, 300);

// 200 creatures on a 20 x 10 grid, 8 pixels apart, all within the 150-pixel
// effect radius of a landed non-trap whose children are instant.
struct Field {
  Field() {
    CObjectRegistry::ResetStatics();
    area.m_resRef = "BENCH";
    area.SetAreaSize(800, 600);
    for (int i = 0; i < kCreatures; ++i) {
      auto* c = new CGameSprite();
      int32_t id = -1;
      CObjectRegistry::Add(id, c);
      c->m_id = id;
      c->m_bDeleteOnRemove = 0;
      c->AddToArea(&area, {kAt.x - 80 + (i % 20) * 8, kAt.y - 40 + (i / 20) * 8}, 0, 0);
      creatures.push_back(c);
    }
    area.SortObjectsByY();
    ProFileRecord pro;
    pro.kind = 3;
    pro.speed = 10;
    pro.effectRadius = 150;
    pro.triggerRadius = 30;
    pro.childType = 1;
    pro.triggerCount = 5;
    pro.burstKind = 255;
    projectile = new CProjectileArea(pro, nullptr, CResRef("BENCH"));
    int32_t id = -1;
    CObjectRegistry::Add(id, projectile);
    projectile->m_id = id;
    projectile->AddToArea(&area, kAt, 0, 0);
    projectile->m_targetPoint = CPoint(kAt.x + 100, kAt.y);
    projectile->m_bLanded = 1;
    projectile->AddEffect(vortan::NewEffect(12));
    area.SortObjectsByY();
  }
  ~Field() {
    projectile->RemoveAndDelete();
    for (CGameSprite* c : creatures) {
      c->RemoveFromArea();
      CObjectRegistry::Remove(c->m_id);
      delete c;
    }
    for (auto& list : area.m_pendingAdd) list.RemoveAll();
    vortan::ProjectileLaunches().clear();
    CObjectRegistry::ResetStatics();
  }
  CGameArea area{0};
  std::vector<CGameSprite*> creatures;
  CProjectileArea* projectile = nullptr;
};

void BM_Detonate200Creatures(benchmark::State& state) {
  Field field;
  for (auto _ : state) {
    benchmark::DoNotOptimize(field.projectile->Detonate(0));
    state.PauseTiming();
    vortan::ProjectileLaunches().clear();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kCreatures);
}
BENCHMARK(BM_Detonate200Creatures)->Unit(benchmark::kMicrosecond);

// The baseline: the two range searches of the same circle, nothing else.
void BM_RangeSearch200Creatures(benchmark::State& state) {
  Field field;
  for (auto _ : state) {
    CObjectIdList found(10);
    field.area.GetObjectsInRangeFromList(field.projectile->GetDrawListPos(), kAt, CScriptObjectSpec::ANYONE, 150,
                                         field.projectile->m_passability, found, 1, 0);
    field.area.GetObjectsInRange(kAt, CScriptObjectSpec::ANYONE, 150, field.projectile->m_passability, found, 1, 0,
                                 0);
    benchmark::DoNotOptimize(found.GetCount());
  }
  state.SetItemsProcessed(state.iterations() * kCreatures);
}
BENCHMARK(BM_RangeSearch200Creatures)->Unit(benchmark::kMicrosecond);

}  // namespace
