// The rest encounter's placement scan (1,000 scans) against eight raw ray walks of 14 cells over a plain byte grid.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "area/GameArea.h"
#include "area/navigation/VisionMap.h"
#include "framework/core/Random.h"
#include "game/ObjectRegistrySeam.h"

namespace {

constexpr int kScans = 1000;
constexpr int kW = 100, kH = 100;  // search cells of a 1600 x 1200 area

struct Fixture {
  std::unique_ptr<CGameArea> area = std::make_unique<CGameArea>(0);
  std::vector<uint8_t> grid = std::vector<uint8_t>(size_t(kW) * kH, 1);
  std::vector<CPoint> points;
  Fixture() {
    CObjectRegistry::ResetStatics();
    area->SetAreaSize(kW * 16, kH * 12);
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        // A wall every 17 cells across and 13 down, as rooms would have.
        const uint8_t v = (x % 17 == 0 || y % 13 == 0) ? 0 : 1;
        area->m_searchMap.SetTerrainValue(x, y, v);
        grid[size_t(y) * kW + x] = v;
      }
    const int32_t cells = area->m_visionMap.m_nWidth * area->m_visionMap.m_nHeight;
    for (int32_t i = 0; i < cells; ++i) area->m_visionMap.SetCell(i, CAreaVisionMap::kExplored | 1);
    uint32_t seed = 99;
    for (int i = 0; i < kScans; ++i) {
      seed = seed * 1103515245u + 12345u;
      points.emplace_back(int32_t((seed >> 8) % (kW * 16)), int32_t((seed >> 20) % (kH * 12)));
    }
  }
  ~Fixture() { CObjectRegistry::ResetStatics(); }
};

void BM_PlacementScan(benchmark::State& state) {
  Fixture f;
  vortan::SeedRand15(1);
  for (auto _ : state) {
    for (const CPoint& p : f.points) {
      CPoint base;
      int32_t direction = -1;
      f.area->FindRestEncounterBase(p, base, direction);
      benchmark::DoNotOptimize(base);
    }
  }
  state.SetItemsProcessed(state.iterations() * kScans);
}
BENCHMARK(BM_PlacementScan);

// The baseline: the same eight rays of up to 14 cells, each cell one byte
// read from a plain grid, no vision and no tie roll.
void BM_RawRayWalks(benchmark::State& state) {
  Fixture f;
  for (auto _ : state) {
    for (const CPoint& p : f.points) {
      const int cx = p.x / 16, cy = p.y / 12;
      int best = 0;
      for (int k = 0; k < 9; ++k) {
        if (k == 4) continue;
        const int dx = k % 3 - 1, dy = k / 3 - 1;
        int n = 1;
        for (; n <= 14; ++n) {
          const int x = cx + dx * n, y = cy + dy * n;
          if (x < 0 || y < 0 || x >= kW || y >= kH || f.grid[size_t(y) * kW + x] == 0) break;
        }
        best = std::max(best, n);
      }
      benchmark::DoNotOptimize(best);
    }
  }
  state.SetItemsProcessed(state.iterations() * kScans);
}
BENCHMARK(BM_RawRayWalks);

}  // namespace

BENCHMARK_MAIN();
