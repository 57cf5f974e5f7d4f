// 50 path searches on a 320 x 320 map with scattered walls: the game's
// search against a textbook best-first search on std::priority_queue with
// the same step costs and heuristic. Counters: nodes expanded per search.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <queue>
#include <vector>

#include "area/PathSearch.h"
#include "area/navigation/SearchMap.h"

namespace {
constexpr int32_t kSize = 320;

// The map keeps pointers to `work` and `table` in this same object, so a World must stay where it
// was built and not be copied.
struct World {
  CAreaSearchMap map;
  uint8_t table[16];
  std::vector<uint8_t> work;
  std::vector<std::pair<CPoint, CPoint>> trips;
  World() {
    map.Init(kSize, kSize);
    uint32_t seed = 12345;
    // A generator with a fixed seed, so each run gets the same walls and trips. The comma steps
    // the seed first and then yields 15 of its upper bits, 0 to 32767.
    auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
    // About 18 cells in 100 become walls with value 0; the others get terrain 1 to 3. The table
    // below prices these at 5, 7 and 9, and marks 0 with 255 as impassable.
    for (int32_t y = 0; y < kSize; ++y)
      for (int32_t x = 0; x < kSize; ++x) map.SetTerrainValue(x, y, (next() % 100) < 18 ? 0 : 1 + next() % 3);
    std::memset(table, 5, sizeof table);
    table[0] = 255;
    table[2] = 7;
    table[3] = 9;
    work.assign(map.GetOccupancyGrid(), map.GetOccupancyGrid() + map.GetCellCount());
    map.m_pWorkingOccupancy = work.data();
    map.m_pWorkingTable = table;
    map.m_nWorkingAllegiance = 128;
    map.m_nWorkingPersonalSpace = 3;
    for (int i = 0; i < 50; ++i) {
      CPoint a{int32_t(next() % kSize), int32_t(next() % kSize)}, b{int32_t(next() % kSize), int32_t(next() % kSize)};
      map.SetTerrainValue(a.x, a.y, 1);
      map.SetTerrainValue(b.x, b.y, 1);
      trips.push_back({a, b});
    }
  }
};
// Built on first use and shared, so both benchmarks search the same map for the same trips.
World& GetWorld() {
  static World w;
  return w;
}

// Counts diagonal steps at 7 and straight ones at 5, times 5, the lowest cost in the table. For a
// distance of 3 by 1 that is 5 * (7 + 5 * 2) = 85. A table with cheaper terrain would need a lower
// factor, or the estimate could exceed the real cost.
int32_t H(CPoint c, CPoint g) {
  const int32_t dx = std::abs(g.x - c.x), dy = std::abs(g.y - c.y);
  return 5 * (7 * std::min(dx, dy) + 5 * (std::max(dx, dy) - std::min(dx, dy)));
}

// Textbook best-first search: lazy deletion, a g table, the same costs.
int32_t Textbook(const CAreaSearchMap& map, CPoint s, CPoint goal, int32_t budget, int32_t& expanded) {
  std::vector<int32_t> g(size_t(kSize) * kSize, INT32_MAX);
  using E = std::pair<int32_t, int32_t>;  // f, cell
  std::priority_queue<E, std::vector<E>, std::greater<E>> open;
  auto idx = [](CPoint p) { return p.y * kSize + p.x; };
  g[idx(s)] = 0;
  open.push({H(s, goal), idx(s)});
  expanded = 0;
  const uint8_t* live = map.GetOccupancyGrid();
  while (!open.empty() && expanded < budget) {
    auto [f, ci] = open.top();
    open.pop();
    const CPoint c{ci % kSize, ci / kSize};
    // A cell is pushed again whenever a cheaper way to it turns up. An older entry still carries
    // its old cost, which no longer equals g, so it is dropped here and not counted as expanded.
    if (f - H(c, goal) != g[ci]) continue;
    ++expanded;
    if (c == goal) return g[ci];
    for (int32_t dy = -1; dy <= 1; ++dy)
      for (int32_t dx = -1; dx <= 1; ++dx) {
        if (!dx && !dy) continue;
        const CPoint n{c.x + dx, c.y + dy};
        if (!map.Contains(n.x, n.y)) continue;
        const int32_t cost = map.GetSearchCost(n.x, n.y, true);
        if (cost == 255) continue;
        // On terrain of cost 5 a straight step is 25 and a diagonal 35. If either cell beside the
        // diagonal is solid, 20 more makes 55, dearer than two straight steps at 50.
        int32_t step = (dx && dy) ? 7 * cost : 5 * cost;
        if (dx && dy && ((live[c.y * kSize + n.x] | live[n.y * kSize + c.x]) & CAreaSearchMap::kSolidMask))
          step += 4 * cost;
        const int32_t g2 = g[ci] + step;
        if (g2 < g[idx(n)]) {
          g[idx(n)] = g2;
          open.push({g2 + H(n, goal), idx(n)});
        }
      }
  }
  // Reached both when no way exists and when the budget is spent.
  return -1;
}

void BM_PathSearch(benchmark::State& state) {
  World& w = GetWorld();
  CPathSearch search;
  GetSearchQueues().drainedA = true;
  int64_t nodes = 0, runs = 0;
  for (auto _ : state) {
    for (auto& [a, b] : w.trips) {
      benchmark::DoNotOptimize(search.Search(a, &b, 1, 16000, 32000, &w.map, nullptr, true, nullptr));
      nodes += search.NodesUsed();
      ++runs;
      uint16_t len = 0;
      // The path array passes to the caller, so it is freed here, within the timing. The textbook
      // search returns only a cost and builds no path.
      delete[] search.TakePath(len);
    }
  }
  state.counters["nodes/search"] = double(nodes) / double(runs ? runs : 1);
}
BENCHMARK(BM_PathSearch)->Unit(benchmark::kMillisecond);

void BM_TextbookBestFirst(benchmark::State& state) {
  World& w = GetWorld();
  int64_t nodes = 0, runs = 0;
  for (auto _ : state) {
    for (auto& [a, b] : w.trips) {
      int32_t expanded = 0;
      benchmark::DoNotOptimize(Textbook(w.map, a, b, 32000, expanded));
      nodes += expanded;
      ++runs;
    }
  }
  state.counters["nodes/search"] = double(nodes) / double(runs ? runs : 1);
}
BENCHMARK(BM_TextbookBestFirst)->Unit(benchmark::kMillisecond);
}  // namespace
