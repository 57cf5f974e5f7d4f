// The path search on a generated 64 x 64 maze against a uniform-cost model; walking companions in the pump.
#include <gtest/gtest.h>

#include <cstring>
#include <queue>
#include <sstream>
#include <string>
#include <vector>

#include "area/AreaMaps.h"
#include "area/AreaTestSupport.h"
#include "area/PathSearch.h"
#include "creature/CreatureOrders.h"
#include "rules/tables/CGameRules.h"
#include "support/ResourceFixtures.h"

namespace {
// The same cost rules as the search, without occupants: a straight step
// into a cell of cost c costs 5c, a diagonal one 7c; 255 is a wall.
int64_t Optimum(const CAreaSearchMap& map, const uint8_t* table, CPoint from, CPoint to) {
  const int32_t w = map.m_nWidth, h = map.m_nHeight;
  std::vector<int64_t> dist(size_t(w * h), INT64_MAX);
  using Item = std::pair<int64_t, int32_t>;
  std::priority_queue<Item, std::vector<Item>, std::greater<Item>> open;
  dist[size_t(from.y * w + from.x)] = 0;
  open.push({0, from.y * w + from.x});
  while (!open.empty()) {
    auto [d, i] = open.top();
    open.pop();
    if (d != dist[size_t(i)]) continue;
    const int32_t x = i % w, y = i / w;
    if (x == to.x && y == to.y) return d;
    for (int32_t dy = -1; dy <= 1; ++dy)
      for (int32_t dx = -1; dx <= 1; ++dx) {
        const int32_t nx = x + dx, ny = y + dy;
        if ((dx == 0 && dy == 0) || nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
        const int32_t c = table[map.GetTerrainValue({nx, ny})];
        if (c == 255) continue;
        const int64_t nd = d + (dx != 0 && dy != 0 ? 7 : 5) * c;
        if (nd < dist[size_t(ny * w + nx)]) {
          dist[size_t(ny * w + nx)] = nd;
          open.push({nd, ny * w + nx});
        }
      }
  }
  return -1;
}

TEST(PathSearchModel, MazePathsEqualTheGeneratorsModelAndNeverBeatTheOptimum) {
  vortan::testing::RegisterResource("NAVMAZE", 1, vortan::testing::GeneratedFixture("nav-maps", "maze64.bmp"));
  CAreaSearchMap map;
  ASSERT_TRUE(map.Load(nullptr, CResRef("NAVMAZE")));
  ASSERT_EQ(map.m_nWidth, 64);
  uint8_t table[16];
  std::memset(table, 5, sizeof table);
  table[0] = 255;
  table[2] = 15;
  std::vector<uint8_t> work(map.GetOccupancyGrid(), map.GetOccupancyGrid() + map.GetCellCount());
  map.m_pWorkingOccupancy = work.data();
  map.m_pWorkingTable = table;
  map.m_nWorkingAllegiance = 128;
  map.m_nWorkingPersonalSpace = 1;
  GetSearchQueues().drainedA = true;

  const auto text = vortan::testing::GeneratedFixture("nav-maps", "mazepaths.txt");
  std::istringstream lines(std::string(text.begin(), text.end()));
  std::string line;
  int32_t searches = 0;
  CPathSearch search;
  while (std::getline(lines, line)) {
    std::istringstream in(line);
    CPoint from, to;
    int32_t budget = 0, result = 0;
    in >> from.x >> from.y >> to.x >> to.y >> budget >> result;
    std::vector<CPoint> want;
    for (CPoint c; in >> c.x >> c.y;) want.push_back(c);
    SCOPED_TRACE(testing::Message() << from.x << "," << from.y << " -> " << to.x << "," << to.y << " budget "
                                    << budget);
    ++searches;
    EXPECT_EQ(search.Search(from, &to, 1, budget, budget, &map, nullptr, true, nullptr), result);
    uint16_t len = 0;
    int32_t* path = search.TakePath(len);
    ASSERT_NE(path, nullptr);
    std::vector<CPoint> got;
    for (uint16_t i = 0; i < len; ++i) got.push_back(UnpackCell(path[i]));
    delete[] path;
    EXPECT_EQ(got, want);
    if (result != 1) continue;
    // Every step goes to a neighbour that can be entered, and the steps add
    // up to the cost the search reports, never below the optimum.
    int64_t cost = 0;
    for (size_t i = 1; i < got.size(); ++i) {
      const int32_t dx = std::abs(got[i].x - got[i - 1].x), dy = std::abs(got[i].y - got[i - 1].y);
      ASSERT_TRUE(dx <= 1 && dy <= 1 && dx + dy > 0) << i;
      const int32_t cell = table[map.GetTerrainValue(got[i])];
      ASSERT_LT(cell, 255) << i;
      cost += (dx && dy ? 7 : 5) * cell;
    }
    EXPECT_EQ(cost, search.LastPathCost());
    EXPECT_GE(cost, Optimum(map, table, from, to));
  }
  EXPECT_EQ(searches, 6);
}

CPoint Px(int32_t cx, int32_t cy) { return {cx * 16 + 8, cy * 12 + 6}; }

TEST(PathSearchModel, WalkingCompanionsLeaveTheirCellsFree) {
  vortan::testing::AreaBuilder b(20 * 16, 11 * 12);
  CAreaSearchMap& map = b.area->m_searchMap;
  map.m_pArea = b.area.get();
  // A corridor along row 5 between walls.
  for (int32_t x = 0; x < 20; ++x) {
    map.SetTerrainValue(x, 4, 0);
    map.SetTerrainValue(x, 6, 0);
  }
  auto* walker = b.Creature(Px(2, 5).x, Px(2, 5).y);
  auto* mate = b.Creature(Px(8, 5).x, Px(8, 5).y);
  // Both stand counted in (the pump takes the requester out of its copy);
  // the mate is counted as not blocking, as a walker is.
  walker->AddToSearchMap(walker->CurrentCell());
  mate->m_bBlocking = 0;
  mate->AddToSearchMap(mate->CurrentCell());
  auto& orders = vortan::RecordingCreatureOrders();
  orders.Reset();
  struct Case {
    int32_t action;
    bool reSearch;
    uint16_t result;
  } const cases[] = {{-1, false, 0}, {23, false, 1}, {23, true, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "action " << c.action << (c.reSearch ? " re-search" : ""));
    mate->m_curAction.m_id = uint16_t(c.action < 0 ? 0 : c.action);
    auto* r = new CSearchRequest;
    r->m_nRequester = walker->m_id;
    r->m_pSearchMap = &map;
    std::memset(r->m_terrainTable, 5, 16);
    r->m_terrainTable[0] = 255;
    r->m_terrainTable[8] = 255;  // occupants block
    r->m_bReSearch = c.reSearch;
    const CPoint goal = Px(14, 5);
    r->SetGoalPoints(&goal, 1);
    const int32_t ids[2] = {walker->m_id, mate->m_id};
    r->SetCompanions(ids, 2);
    GetSearchQueues().Append(r);
    PathSearchPump();
    EXPECT_EQ(r->m_nState, CSearchRequest::kDone);
    EXPECT_EQ(r->m_nResult, c.result);
    delete r;
  }
  // The live grid is untouched by the search's private copy.
  EXPECT_EQ(map.GetOccupancy({8, 5}) & CAreaSearchMap::kSolidMask, 0x10);
  orders.Reset();
}

TEST(PathSearchModel, TheFirstPathSearchOwnsTheNodeBudgetAndTheRulesReadIt) {
  CPathSearch s;
  EXPECT_EQ(vortan::GetRulesCurrentValues().pathSearchNodes, PathSearchNodeBudget());
  CSearchRequest r;
  EXPECT_EQ(r.m_nHardBudget, PathSearchNodeBudget());
}
}  // namespace
