// FindPath over a 200-area world map against a plain shortest-path search with std::priority_queue on the same graph, and FindPath's growth from 10^3 to 10^5 areas.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <queue>
#include <vector>

#include "framework/core/ByteReader.h"
#include "game/WorldMap.h"

namespace {

constexpr uint32_t kCols = 20, kRows = 10, kAreas = kCols * kRows;

// A grid of areas (20 x 10 unless asked), each linked to its neighbours
// with travel times of 1..7 units; the map is read from a file image like
// any other.
struct Fixture {
  CWorldMapData map;
  std::vector<std::vector<std::pair<uint32_t, uint32_t>>> edges;  // target, time

  explicit Fixture(uint32_t cols = kCols, uint32_t rows = kRows) {
    const uint32_t areas = cols * rows;
    edges.resize(areas);
    struct Group {
      uint32_t first, count;
    };
    std::vector<std::array<Group, 4>> groups(areas);
    std::vector<std::pair<uint32_t, uint32_t>> links;
    uint32_t seed = 12345;
    auto time = [&seed] {
      seed = seed * 1103515245u + 12345u;
      return 1 + (seed >> 16) % 7;
    };
    for (uint32_t a = 0; a < areas; ++a) {
      const uint32_t x = a % cols, y = a / cols;
      // File groups north, west, south, east; laid out north, east, south, west.
      const int order[4] = {CWorldMapArea::kNorth, CWorldMapArea::kEast, CWorldMapArea::kSouth, CWorldMapArea::kWest};
      for (int d : order) {
        groups[a][d] = {uint32_t(links.size()), 0};
        int64_t t = -1;
        if (d == CWorldMapArea::kNorth && y > 0) t = a - cols;
        if (d == CWorldMapArea::kSouth && y + 1 < rows) t = a + cols;
        if (d == CWorldMapArea::kWest && x > 0) t = a - 1;
        if (d == CWorldMapArea::kEast && x + 1 < cols) t = a + 1;
        if (t < 0) continue;
        const uint32_t d2 = time();
        links.emplace_back(uint32_t(t), d2);
        edges[a].emplace_back(uint32_t(t), d2);
        groups[a][d].count = 1;
      }
    }
    vortan::ByteWriter w;
    w.bytes("WMAPV1.0", 8);
    w.u32le(1);
    w.u32le(16);
    w.zeros(32);
    w.u32le(areas);
    w.u32le(16 + 184);
    w.u32le(uint32_t(16 + 184 + 240 * areas));
    w.u32le(uint32_t(links.size()));
    w.zeros(184 - 48);
    for (uint32_t a = 0; a < areas; ++a) {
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
    map.ReadImage(w.buffer(), "bench");
  }
};

Fixture& Shared() {
  static Fixture f;
  return f;
}

void BM_FindPath(benchmark::State& state) {
  Fixture& f = Shared();
  uint32_t to = kAreas - 1;
  for (auto _ : state) {
    auto path = f.map.FindPath(0, 0, to);
    benchmark::DoNotOptimize(path);
    to = to == kAreas - 1 ? kAreas / 2 + 7 : kAreas - 1;
  }
}
BENCHMARK(BM_FindPath);

// The baseline: a shortest-path search from area 0 to `to` over an
// adjacency list with a binary heap, returning the areas of the route.
std::vector<uint32_t> HeapSearch(const Fixture& f, size_t areas, uint32_t to) {
  std::vector<uint32_t> dist(areas, UINT32_MAX), prev(areas, 0);
  using Item = std::pair<uint32_t, uint32_t>;
  std::priority_queue<Item, std::vector<Item>, std::greater<Item>> queue;
  dist[0] = 0;
  queue.emplace(0, 0);
  while (!queue.empty()) {
    auto [d, a] = queue.top();
    queue.pop();
    if (d != dist[a]) continue;
    if (a == to) break;
    for (auto [t, w] : f.edges[a]) {
      if (d + w < dist[t]) {
        dist[t] = d + w;
        prev[t] = a;
        queue.emplace(d + w, t);
      }
    }
  }
  std::vector<uint32_t> path;
  for (uint32_t a = to; a != 0; a = prev[a]) path.push_back(a);
  return path;
}

// The baseline's searches between the same areas as BM_FindPath.
void BM_PriorityQueueBaseline(benchmark::State& state) {
  Fixture& f = Shared();
  uint32_t to = kAreas - 1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(HeapSearch(f, kAreas, to));
    to = to == kAreas - 1 ? kAreas / 2 + 7 : kAreas - 1;
  }
}
BENCHMARK(BM_PriorityQueueBaseline);

// Grids of 10^3, 10^4 and 10^5 areas, made once each.
Fixture& Grid(int64_t areas) {
  static std::map<int64_t, std::unique_ptr<Fixture>> maps;
  auto& f = maps[areas];
  if (!f) {
    const uint32_t cols = areas == 1000 ? 40 : areas == 10000 ? 100 : 400;
    f = std::make_unique<Fixture>(cols, uint32_t(areas) / cols);
  }
  return *f;
}

// From one corner to the other: the search opens every area.
void BM_FindPathGrowth(benchmark::State& state) {
  const int64_t areas = state.range(0);
  Fixture& f = Grid(areas);
  for (auto _ : state) {
    auto path = f.map.FindPath(0, 0, uint32_t(areas) - 1);
    benchmark::DoNotOptimize(path);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * areas);
}
BENCHMARK(BM_FindPathGrowth)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The same searches over adjacency lists with a binary heap: how far the
// growth comes from the size of the map rather than from the search.
void BM_PriorityQueueGrowth(benchmark::State& state) {
  const int64_t areas = state.range(0);
  Fixture& f = Grid(areas);
  const uint32_t to = uint32_t(areas) - 1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(HeapSearch(f, size_t(areas), to));
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * areas);
}
BENCHMARK(BM_PriorityQueueGrowth)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace


