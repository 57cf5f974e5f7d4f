// 500 projectiles flying for 100 ticks against a raw fixed-point stepping loop of 500 points in the same run; the ratio of the two is the cost of the flight's bookkeeping.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "area/GameArea.h"
#include "area/objects/AreaObject.h"
#include "effects/projectiles/Projectiles.h"
#include "game/ObjectRegistrySeam.h"

namespace {

constexpr int kProjectiles = 500;
constexpr int kTicks = 100;

// A source at the left edge and 500 points far to the right: at speed 20 no
// projectile arrives within 100 ticks.
struct Range {
  Range() {
    CObjectRegistry::ResetStatics();
    area.m_resRef = "BENCH";
    area.SetAreaSize(4800, 3600);
    int32_t id = -1;
    CObjectRegistry::Add(id, &source);
    source.m_id = id;
    source.AddToArea(&area, {100, 1800}, 0, 0);
  }
  ~Range() {
    source.RemoveFromArea();
    CObjectRegistry::Remove(source.m_id);
    vortan::ProjectileLaunches().clear();
    CObjectRegistry::ResetStatics();
  }
  std::vector<CProjectileAnimated*> Launch() {
    std::vector<CProjectileAnimated*> out;
    for (int i = 0; i < kProjectiles; ++i) {
      auto* p = new CProjectileAnimated(CResRef("SPMAGMIS"));
      p->Fire(&area, source.m_id, -1, CPoint(4700, 100 + 6 * i), 0, 0);
      out.push_back(p);
    }
    return out;
  }
  CGameArea area{0};
  CAreaObject source{CAreaObject::kTypeAnimation};
};

void BM_Fly500Projectiles100Ticks(benchmark::State& state) {
  Range range;
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<CProjectileAnimated*> flying = range.Launch();
    state.ResumeTiming();
    for (int t = 0; t < kTicks; ++t)
      for (CProjectileAnimated* p : flying) p->Update();
    state.PauseTiming();
    for (CProjectileAnimated* p : flying) p->RemoveAndDelete();
    range.area.m_pendingAdd[0].RemoveAll();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kProjectiles * kTicks);
}
BENCHMARK(BM_Fly500Projectiles100Ticks)->Unit(benchmark::kMicrosecond);

// The baseline: the same homing step on bare points (direction by square
// root, 10-bit fixed point, the 4/3 vertical scale), nothing else.
void BM_RawFixedPointSteps500x100(benchmark::State& state) {
  struct Point {
    int32_t fx, fy, x, y, tx, ty;
  };
  for (auto _ : state) {
    std::vector<Point> points;
    for (int i = 0; i < kProjectiles; ++i) {
      const int32_t ty = 100 + 6 * i;
      points.push_back({100 * 1024, int32_t(int64_t(1800) * 4096 / 3), 100, 1800, 4700, ty});
    }
    for (int t = 0; t < kTicks; ++t) {
      for (Point& p : points) {
        const int64_t dx = int64_t(p.tx) - p.x, dy = int64_t(4) * p.ty / 3 - int64_t(4) * p.y / 3;
        const int64_t length = int64_t(std::sqrt(double(dx * dx + dy * dy)) + 0.5);
        if (length == 0) continue;
        p.fx = int32_t(p.fx + dx * 1024 * 20 / length);
        p.fy = int32_t(p.fy + dy * 1024 * 20 / length);
        p.x = p.fx >> 10;
        p.y = int32_t(int64_t(p.fy) * 3 / 4096);
      }
    }
    benchmark::DoNotOptimize(points.data());
  }
  state.SetItemsProcessed(state.iterations() * kProjectiles * kTicks);
}
BENCHMARK(BM_RawFixedPointSteps500x100)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
