// Search map costs and occupancy, and the path search over small grids.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "area/AreaMaps.h"
#include "area/GameArea.h"
#include "area/PathSearch.h"

namespace {
// Checks what a cell costs on small hand-made search maps, then runs path searches over them,
// first directly and then through the request queue. Costs supplies the price of each terrain
// value, and Grid ties such a table to a map. The map has a live occupancy grid, which AddOccupant
// changes, and a working copy, which GetSearchCost reads, so UseLiveAsWorking must run again after
// a change that the search should see. Search leaves its path to be fetched with TakePath, and the
// caller frees that array. The queues and their drainedA flag are global, so tests that depend on
// the flag set it first.
struct Costs {
  uint8_t t[16];
  explicit Costs(uint8_t all = 5) {
    std::memset(t, all, sizeof t);
    t[0] = 255;   // wall terrain
    t[8] = 100;   // what occupants and movement marks cost
  }
};

// The map keeps raw pointers to this object's own cost table and working copy, so a Grid must stay
// where it was built: a copy's map would still point into the first one. Default terrain 1 costs 5
// per cell.
struct Grid {
  CAreaSearchMap map;
  Costs costs;
  Grid(int32_t w, int32_t h, uint8_t terrain = 1) {
    map.Init(w, h);
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) map.SetTerrainValue(x, y, terrain);
    // Allegiance above 15: the vision map is not consulted.
    map.m_nWorkingAllegiance = 128;
    map.m_pWorkingTable = costs.t;
  }
  std::vector<uint8_t> work;
  // Takes a snapshot, not a link: occupants added later stay out of the working copy until this
  // runs again. The pointer is set each time because assign may move the vector's storage.
  void UseLiveAsWorking() {
    work.assign(map.GetOccupancyGrid(), map.GetOccupancyGrid() + map.GetCellCount());
    map.m_pWorkingOccupancy = work.data();
  }
};
}  // namespace

TEST(SearchMap, SizeThreeMarksNineCellsAndRestoresExactly) {
  Grid g(20, 20);
  // The temporary vector lives until the end of the full statement, so its data pointer is valid
  // for the call.
  g.map.SetCellMarks(std::vector<CPoint>{{10, 10}}.data(), 1, true, false);  // a mark that must survive
  std::vector<uint8_t> before(g.map.GetOccupancyGrid(), g.map.GetOccupancyGrid() + g.map.GetCellCount());
  g.map.AddOccupant({10, 10}, 3, false);
  // The loop looks one ring beyond the 3 x 3 block, so a footprint that spills over is caught as
  // well as one that falls short.
  for (int32_t y = 8; y <= 12; ++y)
    for (int32_t x = 8; x <= 12; ++x) {
      bool in = x >= 9 && x <= 11 && y >= 9 && y <= 11;
      // The solid count sits in bits 4 to 6, so the shift turns one occupant into 1.
      EXPECT_EQ((g.map.GetOccupancy({x, y}) & CAreaSearchMap::kSolidMask) >> 4, in ? 1 : 0) << x << "," << y;
    }
  g.map.RemoveOccupant({10, 10}, 3, false);
  EXPECT_TRUE(std::equal(before.begin(), before.end(), g.map.GetOccupancyGrid()));
  // Size 5: the 5 x 5 square without its corners; clipped at the edge.
  g.map.AddOccupant({0, 0}, 5, true);
  // Around (0, 0) size 5 reaches from -2 to 2 and only 0 to 2 is on the grid. (2, 2) is a corner
  // of the square and stays empty, while (2, 1) holds one yielding occupant, which reads as 2
  // because that count starts at bit 1.
  EXPECT_EQ(g.map.GetOccupancy({2, 2}), 0);
  EXPECT_EQ(g.map.GetOccupancy({2, 1}) & 0x0E, 2);
  // A cell outside 0..319 is ignored.
  g.map.AddOccupant({320, 0}, 3, false);
  g.map.AddOccupant({-1, 0}, 3, false);
  // A size 3 block around (-1, 0) would reach (0, 0). The zero shows that a centre outside the
  // range drops the whole call, where a centre inside it is merely clipped.
  EXPECT_EQ(g.map.GetOccupancy({0, 0}) & 0x70, 0);
}

TEST(SearchMap, CountsWrapModuloEightAndLeaveOtherBits) {
  Grid g(4, 4);
  const CPoint c{1, 1};
  g.map.SetCellMarks(&c, 1, false, true);  // 0x81
  // The eighth yielding occupant brings the three-bit count back to 0, with no carry into the
  // solid count next to it.
  for (int i = 0; i < 8; ++i) g.map.AddOccupant(c, 1, true);
  EXPECT_EQ(g.map.GetOccupancy(c), 0x81);
  // Removing from a solid count of 0 wraps the other way, to 7, which is 0x70. Adds and removes
  // therefore have to be paired with the same size and kind.
  g.map.RemoveOccupant(c, 1, false);
  EXPECT_EQ(g.map.GetOccupancy(c), 0x81 | 0x70);
  EXPECT_FALSE(g.map.AreCellsUnoccupied(&c, 1));
}

TEST(SearchMap, CellCostMarksAndTerrainOut) {
  Grid g(4, 4, 3);
  const CPoint c{2, 2};
  // Starts at a value no cell yields, so a call that fails to write the terrain is noticed.
  uint16_t t = 99;
  struct Case {
    bool movement, both;
    bool wallAs8;
    uint8_t cost;
    uint16_t terrain;
  } cases[] = {
      {false, false, false, 255, 0},  // wall mark only: table[0]
      {false, false, true, 100, 8},   // ... or terrain 8 when asked
      {true, false, false, 100, 8},   // movement mark only
      {false, true, true, 255, 0},    // both marks: terrain 0
  };
  for (const Case& k : cases) {
    // Both marks are cleared before each case, as SetCellMarks adds to what is there. The grid's
    // own terrain 3 shows through only when no mark is left, as checked after the loop.
    g.map.ClearCellMarks(&c, 1, false, true);
    g.map.SetCellMarks(&c, 1, k.movement, k.both);
    // The last argument softens a wall mark only when it stands alone: with the movement mark
    // beside it the cell is still 255 and terrain 0.
    EXPECT_EQ(g.map.GetCellCost(c, g.costs.t, t, k.wallAs8), k.cost);
    EXPECT_EQ(t, k.terrain);
  }
  g.map.ClearCellMarks(&c, 1, false, true);
  EXPECT_EQ(g.map.GetCellCost(c, g.costs.t, t, false), 5);
  EXPECT_EQ(t, 3);
  EXPECT_EQ(g.map.GetCellCost({4, 0}, g.costs.t, t, false), 255);  // outside the grid
}

TEST(SearchMap, HuggingOnEightBitMapsOnly) {
  Costs c;
  c.t[3] = 5;
  uint16_t t = 0;
  for (bool eight : {true, false})
    for (bool hug : {true, false}) {
      CAreaSearchMap m;
      m.Init(2, 1, eight);
      // On an eight-bit map the high digit is the terrain and the low digit feeds the hugging
      // cost: 0x37 is terrain 3 with 7. (7 + 2) * 5 / 2 is 45 / 2, rounded down to 22. A four-bit
      // map has no second digit, so the flag changes nothing there.
      m.SetTerrainPixel(0, 0, eight ? 0x37 : 0x03);
      m.m_bTerrainHugging = hug;
      const uint8_t want = eight && hug ? 22 : 5;  // (7 + 2) * 5 / 2
      EXPECT_EQ(m.GetFootprintCost({0, 0}, c.t, 1, t, true), want) << eight << hug;
      EXPECT_EQ(t, 3);
      EXPECT_EQ(m.GetCellCost({0, 0}, c.t, t, false), 5);  // the plain cell cost never hugs
    }
}

TEST(SearchMap, SearchCostYieldingOccupantsAndCap) {
  Grid g(10, 10);
  g.map.m_nWorkingPersonalSpace = 4;  // tested block 3 x 3
  g.map.AddOccupant({4, 5}, 1, true);
  g.map.AddOccupant({6, 5}, 1, true);
  g.UseLiveAsWorking();
  // Both neighbours fall inside the tested block, so the count is 2: 5 + 10 * 2 * 5 = 105. With
  // the last argument false, yielding occupants are priced like solid ones from table[8].
  EXPECT_EQ(g.map.GetSearchCost(5, 5, true), 5 + 10 * 2 * 5);
  EXPECT_EQ(g.map.GetSearchCost(5, 5, false), 100);  // table[8]
  for (int i = 0; i < 3; ++i) g.map.AddOccupant({4, 5}, 1, true);
  g.UseLiveAsWorking();
  // The count is now 4 + 1 = 5, and 5 + 10 * 5 * 5 = 255 is held at 254, so a crowded cell remains
  // distinct from a wall.
  EXPECT_EQ(g.map.GetSearchCost(5, 5, true), 254);
}

TEST(SearchMap, SearchCostReadsExplorationBelowAllegianceSixteen) {
  CGameArea area;
  // Sizes are in pixels, 16 x 12 for each search cell, which gives an 8 x 8 search map.
  area.SetAreaSize(8 * 16, 8 * 12);
  CAreaSearchMap& m = area.m_searchMap;
  for (int32_t y = 0; y < 8; ++y)
    for (int32_t x = 0; x < 8; ++x) m.SetTerrainValue(x, y, 1);
  m.m_pArea = &area;
  Costs c;
  m.m_pWorkingTable = c.t;
  m.m_nWorkingAllegiance = 2;
  EXPECT_EQ(m.GetSearchCost(3, 3, true), 255);
  m.m_nWorkingAllegiance = 128;
  EXPECT_EQ(m.GetSearchCost(3, 3, true), 5);
  // The vision map is addressed by pixel, so search cell (3, 3) becomes (48, 36). Once that spot
  // is explored, allegiance 2 pays the same 5 as allegiance 128.
  area.m_visionMap.SetCell(area.m_visionMap.GetCellIndex({3 * 16, 3 * 12}), CAreaVisionMap::kExplored);
  m.m_nWorkingAllegiance = 2;
  EXPECT_EQ(m.GetSearchCost(3, 3, true), 5);
}

TEST(SearchMap, NearestOpenPointFacingRetryAndUnchangedPoint) {
  Grid g(9, 9);
  for (int32_t y = 0; y < 9; ++y)
    for (int32_t x = 4; x < 9; ++x) g.map.SetTerrainValue(x, y, 0);  // dx >= 0 all wall
  // The start cell lies in the wall too, so the answer can only come from the columns to its left.
  CPoint p = g.map.FindNearestOpenPoint(4, 4, g.costs.t, 1, 4);
  EXPECT_LT(p.x, 4);
  EXPECT_EQ(p, (CPoint{3, 3}));  // first row of ring 1, lowest dx
  for (int32_t y = 0; y < 9; ++y)
    for (int32_t x = 0; x < 9; ++x) g.map.SetTerrainValue(x, y, 0);
  // When nothing is open the start point comes back unchanged, even though it is a wall here. A
  // caller cannot tell success from failure by the point alone and has to check its cost.
  EXPECT_EQ(g.map.FindNearestOpenPoint(4, 4, g.costs.t, 1, 0xFFFF), (CPoint{4, 4}));
  CAreaSearchMap empty;
  EXPECT_EQ(empty.FindNearestOpenPoint(7, 8, g.costs.t, 3, 0), (CPoint{7, 8}));
}

TEST(SearchMap, GridNeverPassesThreeHundredTwentyCells) {
  CAreaSearchMap m;
  m.Init(400, 330);
  EXPECT_EQ(m.m_nWidth, 320);
  EXPECT_EQ(m.m_nHeight, 320);
}

// ---- path search ----

TEST(PathSearch, NodeOptionOutsideItsRangeGivesThirtyTwoThousand) {
  // A value out of range goes to 32000 and not to the nearer limit: 1000 is not raised to the
  // minimum.
  for (int32_t v : {1000, 500000}) EXPECT_EQ(ClampPathSearchNodes(v), 32000);
  EXPECT_EQ(ClampPathSearchNodes(2000), 2000);
  CSearchRequest r;
  const int32_t n = PathSearchNodeBudget();
  // With n at 32000 the budgets would be 16000 soft and 32000 hard, or 3200 and 16000 for the
  // explicit pair.
  EXPECT_EQ(r.m_nSoftBudget, n / 2);
  EXPECT_EQ(r.m_nHardBudget, n);
  EXPECT_EQ(r.m_nSoftBudgetExplicit, n / 10);
  EXPECT_EQ(r.m_nHardBudgetExplicit, n / 2);
}

TEST(PathSearch, FindsGoalAroundWallAndDiagonalBesideSolidCostsMore) {
  Grid g(12, 12);
  // The wall leaves rows 10 and 11 open, so the path has to go down and around its end.
  for (int32_t y = 0; y < 10; ++y) g.map.SetTerrainValue(6, y, 0);
  g.UseLiveAsWorking();
  CPathSearch s;
  const CPoint goal{10, 2};
  EXPECT_EQ(s.Search({2, 2}, &goal, 1, 5000, 10000, &g.map, nullptr, true, nullptr), 1);
  uint16_t len = 0;
  int32_t* path = s.TakePath(len);
  ASSERT_NE(path, nullptr);
  // The path includes both its start and its goal cell.
  EXPECT_EQ(UnpackCell(path[0]), (CPoint{2, 2}));
  EXPECT_EQ(UnpackCell(path[len - 1]), goal);
  for (uint16_t i = 0; i < len; ++i) EXPECT_NE(UnpackCell(path[i]).x == 6 && UnpackCell(path[i]).y < 10, true);
  delete[] path;

  // One diagonal step: 7 x c, or 11 x c beside a solid occupant.
  Grid d(4, 4);
  d.map.SetTerrainValue(1, 2, 0);  // the two cells beside the diagonal are walls,
  d.map.SetTerrainValue(2, 1, 0);  // so the diagonal is the only way
  d.UseLiveAsWorking();
  const CPoint one{2, 2};
  CPathSearch s2;
  EXPECT_EQ(s2.Search({1, 1}, &one, 1, 100, 100, &d.map, nullptr, true, nullptr), 1);
  // One diagonal step at cell cost 5 is 7 * 5 = 35.
  EXPECT_EQ(s2.LastPathCost(), 7 * 5);
  delete[] s2.TakePath(len);
  d.map.AddOccupant({2, 1}, 1, false);  // the live grid only: the working copy stays free
  const CPoint far{3, 3};
  // This control step has no occupant beside it and keeps the plain cost, although the live grid
  // has changed.
  EXPECT_EQ(s2.Search({2, 2}, &far, 1, 100, 100, &d.map, nullptr, true, nullptr), 1);
  EXPECT_EQ(s2.LastPathCost(), 7 * 5);
  delete[] s2.TakePath(len);
  EXPECT_EQ(s2.Search({1, 1}, &one, 1, 100, 100, &d.map, nullptr, true, nullptr), 1);
  // The same step as at first now costs 11 * 5 = 55. The surcharge for a solid neighbour is thus
  // read from the live grid, not from the working copy.
  EXPECT_EQ(s2.LastPathCost(), 11 * 5);
  delete[] s2.TakePath(len);
}

// A search object keeps its node table from one search to the next (only
// the entries it set are cleared), and the cell costs it asked for hold for
// one search: each search of a run, full or cut by its budget, must find what
// a fresh object finds, node for node, also after the map changed between two.
TEST(PathSearch, ASearchAfterOthersFindsWhatAFreshSearchFinds) {
  Grid g(30, 30);
  for (int32_t y = 3; y < 27; ++y) g.map.SetTerrainValue(12, y, 0);
  for (int32_t x = 14; x < 28; ++x) g.map.SetTerrainValue(x, 18, 2);
  g.UseLiveAsWorking();
  // Other tests leave this global flag in either state; it is fixed here so that every search runs
  // under the same condition.
  GetSearchQueues().drainedA = true;
  struct Run {
    CPoint from, to;
    int32_t budget;
  } const runs[] = {
      {{2, 2}, {27, 27}, 5000}, {{27, 27}, {2, 2}, 5000}, {{20, 5}, {5, 25}, 60},
      {{5, 25}, {20, 5}, 5000}, {{13, 2}, {13, 28}, 5000}, {{1, 14}, {28, 14}, 300},
  };
  // This one object runs all twelve searches, while each comparison object below is new.
  CPathSearch kept;
  for (int pass = 0; pass < 2; ++pass) {
    // The second pass: a wall across the lower half, and a wider footprint.
    if (pass == 1) {
      for (int32_t x = 0; x < 10; ++x) g.map.SetTerrainValue(x, 20, 0);
      // Costs remembered from the first pass would be wrong from here on, as both the terrain and
      // the footprint differ.
      g.map.m_nWorkingPersonalSpace = 3;
    }
    for (const Run& r : runs) {
      SCOPED_TRACE(::testing::Message() << r.from.x << "," << r.from.y << " -> " << r.to.x << "," << r.to.y);
      CPathSearch fresh;
      const uint16_t want = fresh.Search(r.from, &r.to, 1, r.budget, r.budget, &g.map, nullptr, true, nullptr);
      EXPECT_EQ(kept.Search(r.from, &r.to, 1, r.budget, r.budget, &g.map, nullptr, true, nullptr), want);
      // Equal node counts show that the two searches did the same work, which equal paths alone
      // would not.
      EXPECT_EQ(kept.NodesUsed(), fresh.NodesUsed());
      EXPECT_EQ(kept.LastPathCost(), fresh.LastPathCost());
      uint16_t n = 0, m = 0;
      int32_t* a = kept.TakePath(n);
      int32_t* b = fresh.TakePath(m);
      EXPECT_EQ(std::vector<int32_t>(a, a + n), std::vector<int32_t>(b, b + m));
      delete[] a;
      delete[] b;
    }
  }
}

TEST(PathSearch, StraighteningToTwoWaypointsAndShortWindowsStay) {
  Grid g(40, 40);
  g.UseLiveAsWorking();
  CPathSearch s;
  s.m_bStraighten = 1;
  const CPoint goal{25, 15};
  ASSERT_EQ(s.Search({5, 5}, &goal, 1, 5000, 10000, &g.map, nullptr, true, nullptr), 1);
  uint16_t len = 0;
  int32_t* path = s.TakePath(len);
  // Nothing blocks the line, so the whole path shrinks to its two ends.
  ASSERT_EQ(len, 2);
  EXPECT_EQ(UnpackCell(path[0]), (CPoint{5, 5}));
  EXPECT_EQ(UnpackCell(path[1]), goal);
  delete[] path;
  // A short path keeps every entry.
  const CPoint near{8, 6};
  ASSERT_EQ(s.Search({5, 5}, &near, 1, 5000, 10000, &g.map, nullptr, true, nullptr), 1);
  path = s.TakePath(len);
  // From (5, 5) to (8, 6) takes three steps, so four cells, all kept although straightening is on.
  EXPECT_EQ(len, 4);
  delete[] path;
}

TEST(PathSearch, BudgetRunsOutWithPartialPathToClosestCell) {
  Grid g(60, 60);
  g.UseLiveAsWorking();
  CPathSearch s;
  GetSearchQueues().drainedA = false;  // other normal requests wait
  const CPoint goal{55, 55};
  // The goal is at least 55 steps away, so 20 nodes cannot reach it. With other requests waiting
  // the soft budget ends the search: the result is 0, yet a path is still available.
  EXPECT_EQ(s.Search({0, 0}, &goal, 1, 20, 100000, &g.map, nullptr, true, nullptr), 0);
  uint16_t len = 0;
  int32_t* path = s.TakePath(len);
  ASSERT_GE(len, 2);
  EXPECT_EQ(UnpackCell(path[0]), (CPoint{0, 0}));
  delete[] path;
  GetSearchQueues().drainedA = true;  // the last request runs to the hard budget
  EXPECT_EQ(s.Search({0, 0}, &goal, 1, 20, 100000, &g.map, nullptr, true, nullptr), 1);
  delete[] s.TakePath(len);
  // No usable goal: the heuristic is 0x7FFFFFFD and f must not wrap (UBSan);
  // the search exhausts the grid and answers a partial path.
  const CPoint none{-1, -1};
  // The budget of 4000 exceeds the 3600 cells of the grid, so the search ends because the cells
  // run out and not the budget.
  EXPECT_EQ(s.Search({3, 3}, &none, 1, 4000, 4000, &g.map, nullptr, true, nullptr), 0);
  path = s.TakePath(len);
  ASSERT_GE(len, 1);
  EXPECT_EQ(UnpackCell(path[0]), (CPoint{3, 3}));
  delete[] path;
}

TEST(PathSearch, RequestCopyAndMarshalRoundTrip) {
  CSearchRequest a;
  a.m_nState = 3;
  a.m_nQueueMode = 1;
  a.m_nRequesterEA = 40;
  a.m_explicitStart = {4, 5};
  const CPoint goals[2] = {{10, 20}, {30, 40}};
  a.SetGoalPoints(goals, 2);
  const int32_t ids[1] = {7};
  a.SetTargets(ids, 1);
  CSearchRequest b;
  b.CopyFrom(a);
  // CopyFrom takes over the requester's EA and the goals but leaves state, queue mode and explicit
  // start at their defaults, so the copy is a request that has not run yet.
  EXPECT_EQ(b.m_nState, 0);
  EXPECT_EQ(b.m_nQueueMode, 0);
  EXPECT_EQ(b.m_explicitStart, (CPoint{-1, -1}));
  EXPECT_EQ(b.m_nRequesterEA, 40);
  ASSERT_EQ(b.m_nGoalPoints, 2);
  EXPECT_EQ(b.m_pGoalPoints[1], (CPoint{30, 40}));
  std::vector<uint8_t> bytes = MarshalSearchRequest(a);
  CSearchRequest c;
  ASSERT_TRUE(UnmarshalSearchRequest(bytes.data(), bytes.size(), c));
  // Unlike CopyFrom, the marshalled form does carry the explicit start.
  EXPECT_EQ(c.m_explicitStart, (CPoint{4, 5}));
  EXPECT_EQ(c.m_pTargets[0], 7);
  // One missing byte is enough to make the whole request fail to unmarshal.
  EXPECT_FALSE(UnmarshalSearchRequest(bytes.data(), bytes.size() - 1, c));
}

TEST(PathSearch, PumpFreesAbandonedAndFailsAMissingRequester) {
  CSearchQueues& q = GetSearchQueues();
  auto* gone = new CSearchRequest;
  gone->m_nRequester = 12345;  // resolves to nothing
  auto* dropped = new CSearchRequest;
  dropped->m_nState = CSearchRequest::kAbandoned;
  q.Append(dropped);
  q.Append(gone);
  // The pump deletes the abandoned request, so dropped must not be touched after this call. The
  // failed one stays alive for its owner to read and free.
  PathSearchPump();
  EXPECT_TRUE(q.a.empty());
  EXPECT_EQ(gone->m_nState, CSearchRequest::kFailed);
  EXPECT_TRUE(q.drainedA);
  delete gone;  // the owner frees failed requests; ASan checks the abandoned one
}

#include "area/AreaTestSupport.h"
#include "support/ResourceFixtures.h"

namespace {
// The goal is given in pixels. Every terrain but 0 costs 5, so only walls shape the route. The
// caller owns the request and deletes it once the pump has finished with it.
CSearchRequest* RequestFor(vortan::testing::AreaBuilder& b, int32_t requester, CPoint goalPixel) {
  auto* r = new CSearchRequest;
  r->m_nRequester = requester;
  r->m_pSearchMap = &b.area->m_searchMap;
  std::memset(r->m_terrainTable, 5, 16);
  r->m_terrainTable[0] = 255;
  r->SetGoalPoints(&goalPixel, 1);
  return r;
}
// Gives the middle of a 16 x 12 cell in pixels: cell (2, 5) becomes (40, 66).
CPoint Px(int32_t cx, int32_t cy) { return {cx * 16 + 8, cy * 12 + 6}; }
}  // namespace

TEST(PathSearch, PumpMovesAWallGoalBackAndEndsOnTheRequestersCell) {
  vortan::testing::AreaBuilder b(20 * 16, 20 * 12);
  b.area->m_searchMap.m_pArea = b.area.get();
  // The goal (12, 5) is the far end of this wall as seen from the requester at (2, 5). Moving back
  // towards the requester passes 11 and 10, and the first open cell is (9, 5).
  for (int32_t x = 10; x <= 12; ++x) b.area->m_searchMap.SetTerrainValue(x, 5, 0);
  auto* c = b.Creature(Px(2, 5).x, Px(2, 5).y);
  CSearchQueues& q = GetSearchQueues();
  CSearchRequest* wall = RequestFor(b, c->m_id, Px(12, 5));
  CSearchRequest* own = RequestFor(b, c->m_id, Px(2, 5));
  q.Append(wall);
  q.Append(own);
  PathSearchPump();
  ASSERT_EQ(wall->m_nState, CSearchRequest::kDone);
  EXPECT_EQ(wall->m_nResult, 1);
  ASSERT_GT(wall->m_nPathLength, 0);
  EXPECT_EQ(UnpackCell(wall->m_pPath[0]), (CPoint{2, 5}));
  EXPECT_EQ(UnpackCell(wall->m_pPath[wall->m_nPathLength - 1]), (CPoint{9, 5}));
  // A goal on the requester's own cell leaves nothing to walk, and it ends in a state of its own,
  // neither done nor failed.
  EXPECT_EQ(own->m_nState, CSearchRequest::kNoGoal);
  delete wall;
  delete own;
  // The requester leaves the area before the pump reaches its request.
  CSearchRequest* left = RequestFor(b, c->m_id, Px(12, 5));
  q.Append(left);
  // The creature still exists and its id still resolves; the missing area alone is enough to fail
  // the request.
  c->m_pArea = nullptr;
  PathSearchPump();
  EXPECT_EQ(left->m_nState, CSearchRequest::kFailed);
  delete left;
}

TEST(SearchMap, LoadsFourAndEightBitBitmapsAndKeepsTheTopLeft320) {
  using vortan::testing::GeneratedFixture;
  using vortan::testing::RegisterResource;
  RegisterResource("NAVSR8", 1, GeneratedFixture("nav-maps", "sr8.bmp"));
  RegisterResource("NAVSR4", 1, GeneratedFixture("nav-maps", "sr4.bmp"));
  RegisterResource("NAVBIGSR", 1, GeneratedFixture("nav-maps", "sr_big.bmp"));
  Costs c;
  c.t[3] = 5;
  uint16_t t = 0;
  {
    CAreaSearchMap m;
    ASSERT_TRUE(m.Load(nullptr, CResRef("NAVSR8")));
    ASSERT_EQ(m.m_nWidth, 8);
    ASSERT_EQ(m.m_nHeight, 6);
    EXPECT_TRUE(m.IsEightBit());
    EXPECT_EQ(m.GetTerrainValue({4, 2}), 0);
    EXPECT_EQ(m.GetTerrainValue({4, 4}), 1);
    EXPECT_EQ(m.GetTerrainValue({1, 1}), 3);
    m.m_bTerrainHugging = true;
    EXPECT_EQ(m.GetFootprintCost({1, 1}, c.t, 1, t, true), 22);
    EXPECT_EQ(m.GetCellCost({4, 0}, c.t, t, false), 255);
  }
  {
    CAreaSearchMap m;
    ASSERT_TRUE(m.Load(nullptr, CResRef("NAVSR4")));
    ASSERT_EQ(m.m_nWidth, 9);
    for (int32_t y = 0; y < 3; ++y)
      for (int32_t x = 0; x < 9; ++x) EXPECT_EQ(m.GetTerrainValue({x, y}), (x + 3 * y) % 16) << x << "," << y;
  }
  {
    CAreaSearchMap m;
    ASSERT_TRUE(m.Load(nullptr, CResRef("NAVBIGSR")));
    EXPECT_EQ(m.m_nWidth, 320);
    EXPECT_EQ(m.m_nHeight, 320);
    // The last cell kept still has its own terrain, so the larger bitmap is cut off and not scaled
    // down.
    EXPECT_EQ(m.GetTerrainValue({319, 319}), 5);
    EXPECT_EQ(m.GetCellCost({320, 0}, c.t, t, false), 255);  // outside: left open by the grid's edge
  }
  CAreaSearchMap missing;
  EXPECT_FALSE(missing.Load(nullptr, CResRef("NOSUCHSR")));
  // A failed load leaves an empty map that can still be asked: the nearest open point is then the
  // point passed in.
  EXPECT_EQ(missing.m_nWidth, 0);
  EXPECT_EQ(missing.FindNearestOpenPoint(3, 4, c.t, 3, 0xFFFF), (CPoint{3, 4}));
}
