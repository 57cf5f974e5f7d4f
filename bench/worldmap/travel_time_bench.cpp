// The world map's travel times to every area of a 200-area map against the route search to each area alone (the screen's labels ask this once per area).
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <memory>
#include <vector>

#include "framework/core/ByteReader.h"
#include "game/MerGame.h"
#include "game/WorldMap.h"
#include "screens/ingame/worldmap/ScreenWorldMap.h"

namespace {

constexpr uint32_t kCols = 20, kRows = 10, kAreas = kCols * kRows;

// A 20 x 10 grid of visible, reachable areas, each linked to its
// neighbours with travel times of 1..7 units, read from a file image; the
// party stands at area 0.
struct Fixture {
  std::unique_ptr<CMerGame> game = std::make_unique<CMerGame>();
  CScreenWorldMap screen;

  Fixture() {
    struct Group {
      uint32_t first = 0, count = 0;
    };
    std::vector<std::array<Group, 4>> groups(kAreas);
    std::vector<std::pair<uint32_t, uint32_t>> links;
    uint32_t seed = 12345;
    for (uint32_t a = 0; a < kAreas; ++a) {
      const uint32_t x = a % kCols, y = a / kCols;
      for (int d : {CWorldMapArea::kNorth, CWorldMapArea::kEast, CWorldMapArea::kSouth, CWorldMapArea::kWest}) {
        groups[a][d].first = uint32_t(links.size());
        int64_t t = -1;
        if (d == CWorldMapArea::kNorth && y > 0) t = a - kCols;
        if (d == CWorldMapArea::kSouth && y + 1 < kRows) t = a + kCols;
        if (d == CWorldMapArea::kWest && x > 0) t = a - 1;
        if (d == CWorldMapArea::kEast && x + 1 < kCols) t = a + 1;
        if (t < 0) continue;
        seed = seed * 1103515245u + 12345u;
        links.emplace_back(uint32_t(t), 1 + (seed >> 16) % 7);
        groups[a][d].count = 1;
      }
    }
    vortan::ByteWriter w;
    w.bytes("WMAPV1.0", 8);
    w.u32le(1);
    w.u32le(16);
    w.zeros(32);
    w.u32le(kAreas);
    w.u32le(16 + 184);
    w.u32le(uint32_t(16 + 184 + 240 * kAreas));
    w.u32le(uint32_t(links.size()));
    w.zeros(184 - 48);
    for (uint32_t a = 0; a < kAreas; ++a) {
      char name[16] = {};
      std::snprintf(name, sizeof name, "AR%04u", a);
      w.bytes(name, 8);
      w.zeros(40);
      w.u32le(5);
      w.zeros(28);
      for (int d = 0; d < 4; ++d) {
        w.u32le(groups[a][d].first);
        w.u32le(groups[a][d].count);
      }
      w.zeros(128);
    }
    for (auto [target, t] : links) {
      w.u32le(target);
      w.zeros(32);
      w.u32le(t);
      w.zeros(216 - 40);
    }
    game->m_worldMap.ReadImage(w.buffer(), "bench");
    game->m_worldMapArea = CResRef("AR0000");
    game->m_nWorldMapLink = -1;
    screen.m_rCurrentArea = game->m_worldMapArea;
    screen.m_nCurrentLink = -1;
  }
};

Fixture& Shared() {
  static Fixture* f = new Fixture();
  return *f;
}

void BM_GetTravelTimeToEveryArea(benchmark::State& state) {
  Fixture& f = Shared();
  for (auto _ : state) {
    int64_t sum = 0;
    for (uint32_t a = 0; a < kAreas; ++a) sum += f.screen.GetTravelTime(int32_t(a));
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kAreas);
}
BENCHMARK(BM_GetTravelTimeToEveryArea);

// The baseline: the route search alone to each area.
void BM_FindPathToEveryArea(benchmark::State& state) {
  Fixture& f = Shared();
  for (auto _ : state) {
    size_t sum = 0;
    for (uint32_t a = 0; a < kAreas; ++a) sum += f.game->m_worldMap.FindPath(0, 0, a)->size();
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kAreas);
}
BENCHMARK(BM_FindPathToEveryArea);

}  // namespace

BENCHMARK_MAIN();
