// Line of sight, the straight walk and the first free cell on a line over a small search map.
#include <cstdint>

#include <gtest/gtest.h>

#include "area/AreaTestSupport.h"

namespace vortan::testing {
namespace {

constexpr uint8_t kWall = 0;  // terrain value 0 costs 255 in the default table
const uint8_t* const kTable = CGameArea::kDefaultTerrainTable;

TEST(AreaSight, RangeIsIsometricAndInclusive) {
  AreaBuilder b(1024, 1024);
  const CPoint from{8, 6};
  struct Case {
    CPoint to;
    uint8_t expected;
  };
  // 448² + (16 · 1²) / 9 is one past the range: the y part's floor counts
  // what is left over from dividing by 9.
  for (const Case& c : {Case{{8 + 448, 6}, 1}, Case{{8 + 449, 6}, 0}, Case{{8, 6 + 336}, 1}, Case{{8, 6 + 337}, 0},
                        Case{{8 + 448, 6 + 1}, 0}})
    EXPECT_EQ(b.area->CheckLineOfSight(from, c.to, kTable, 0, 0), c.expected) << c.to.x << "," << c.to.y;
  // An explicit range replaces the default.
  EXPECT_EQ(b.area->CheckLineOfSight(from, {8 + 100, 6}, kTable, 0, 99), 0);
  // Far points do not wrap into a small squared distance.
  EXPECT_EQ(b.area->CheckLineOfSight({0, 0}, {70000, 0}, kTable, 0, 0), 0);
}

// Points from files and messages can be anywhere in int32: the squared
// distance saturates rather than overflowing (each axis alone, and their
// sum), and the cell of a point near INT32_MIN is found without negating
// it. None of these is on the map, so nothing is seen or walked.
TEST(AreaSight, ExtremePointsAreFarAndOffTheMap) {
  AreaBuilder b(320, 240);
  constexpr int32_t kMin = INT32_MIN, kMax = INT32_MAX;
  const struct {
    const char* what;
    CPoint from, to;
  } cases[] = {
      {"x across the whole range", {kMin, 0}, {kMax, 0}},
      {"y across the whole range", {0, kMin}, {0, kMax}},
      {"both across the whole range", {kMin, kMin}, {kMax, kMax}},
      {"y scaled by 16 past int64", {0, 0}, {0, 1 << 30}},
      {"each axis fits, the sum does not", {-1500000000, 0}, {1500000000, 500000000}},
      {"one pixel apart at the x minimum", {kMin, 0}, {kMin + 1, 0}},
      {"one pixel apart at the y minimum", {0, kMin}, {0, kMin + 1}},
  };
  for (const auto& k : cases) {
    EXPECT_EQ(b.area->CheckLineOfSight(k.from, k.to, kTable, 0, 0), 0) << k.what;
    EXPECT_EQ(b.area->CheckLineOfSight(k.from, k.to, kTable, 0, 32767), 0) << k.what;
    EXPECT_EQ(b.area->IsStraightPathClear(k.from, k.to, kTable, 1, 1), 0) << k.what;
    EXPECT_EQ(b.area->IsStraightPathClear(k.from, k.to, kTable, 1, 0), 0) << k.what;
  }
}

TEST(AreaSight, WallsBlockTheStartButNotTheTarget) {
  AreaBuilder b(320, 240);
  const CPoint a{8, 6}, c{8 + 16 * 10, 6};
  EXPECT_EQ(b.area->CheckLineOfSight(a, c, kTable, 0, 0), 1);
  b.SetTerrainAt(c.x, c.y, kWall);
  EXPECT_EQ(b.area->CheckLineOfSight(a, c, kTable, 0, 0), 1);  // the target cell is not tested
  b.SetTerrainAt(8 + 16 * 5, 6, kWall);
  EXPECT_EQ(b.area->CheckLineOfSight(a, c, kTable, 0, 0), 0);  // a wall between
  b.SetTerrainAt(8 + 16 * 5, 6, 1);
  b.SetTerrainAt(a.x, a.y, kWall);
  EXPECT_EQ(b.area->CheckLineOfSight(a, c, kTable, 0, 0), 0);  // the start cell is
  // Two points of one cell see each other whatever the terrain; a point off
  // the map sees nothing.
  EXPECT_EQ(b.area->CheckLineOfSight({1, 1}, {14, 10}, kTable, 0, 0), 1);
  EXPECT_EQ(b.area->IsStraightPathClear({1, 1}, {14, 10}, kTable, 1, 1), 1);
  EXPECT_EQ(b.area->CheckLineOfSight({8, 6}, {-20, 6}, kTable, 0, 0), 0);
  // A diagonal through a wall cell.
  b.SetTerrainAt(a.x, a.y, 1);
  b.SetTerrainAt(8 + 16 * 3, 6 + 12 * 3, kWall);
  EXPECT_EQ(b.area->CheckLineOfSight(a, {8 + 16 * 6, 6 + 12 * 6}, kTable, 0, 0), 0);
}

TEST(AreaSight, VisionFlagNeedsExploredStartAndSeenTarget) {
  AreaBuilder b(320, 240);
  const CPoint a{8, 6}, c{200, 6};
  EXPECT_EQ(b.area->CheckLineOfSight(a, c, kTable, 1, 0), 1);
  b.area->m_visionMap.SetCell(b.area->m_visionMap.GetCellIndex(c), CAreaVisionMap::kExplored);  // explored, unseen
  EXPECT_EQ(b.area->CheckLineOfSight(a, c, kTable, 1, 0), 0);
  EXPECT_EQ(b.area->CheckLineOfSight(a, c, kTable, 0, 0), 1);
  // An unexplored cell on the way blocks with the flag.
  b.SeeAll(CAreaVisionMap::kExplored | 1);
  b.area->m_visionMap.SetCell(b.area->m_visionMap.GetCellIndex({100, 6}), 0);
  EXPECT_EQ(b.area->CheckLineOfSight(a, c, kTable, 1, 0), 0);
}

TEST(AreaSight, StraightWalkTestsTheTargetAndEveryTwelvePixels) {
  AreaBuilder b(320, 240);
  // 12 px: one point, the target. A wall under the start does not matter.
  b.SetTerrainAt(8, 6, kWall);
  EXPECT_EQ(b.area->IsStraightPathClear({8, 6}, {20, 6}, kTable, 1, 0), 1);
  b.SetTerrainAt(20, 6, kWall);
  EXPECT_EQ(b.area->IsStraightPathClear({8, 6}, {20, 6}, kTable, 1, 0), 0);
  // A longer walk meets a wall between.
  AreaBuilder w(320, 240);
  w.SetTerrainAt(100, 6, kWall);
  EXPECT_EQ(w.area->IsStraightPathClear({8, 6}, {200, 6}, kTable, 1, 0), 0);
  EXPECT_EQ(w.area->IsStraightPathClear({8, 30}, {200, 30}, kTable, 1, 0), 1);
  // With the check flag the range is 448.
  AreaBuilder big(1024, 480);
  EXPECT_EQ(big.area->IsStraightPathClear({8, 6}, {8 + 449, 6}, kTable, 1, 1), 0);
  EXPECT_EQ(big.area->IsStraightPathClear({8, 6}, {8 + 449, 6}, kTable, 1, 0), 1);
}

TEST(AreaSight, FirstFreeCellOnALine) {
  AreaBuilder b(320, 240);
  for (int cx = 0; cx < 4; ++cx) b.area->m_searchMap.SetTerrainValue(cx, 2, kWall);
  CPoint start{0, 2};
  EXPECT_EQ(b.area->FindPassablePointOnLine(start, {10, 2}, 1, 20), 1);
  EXPECT_EQ(start, (CPoint{4, 2}));
  CPoint poor{0, 2};
  EXPECT_EQ(b.area->FindPassablePointOnLine(poor, {10, 2}, 1, 3), 0);  // budget spent on walls
  CPoint same{5, 5};
  EXPECT_EQ(b.area->FindPassablePointOnLine(same, {5, 5}, 1, 20), 0);
  CPoint toWall{0, 2};
  EXPECT_EQ(b.area->FindPassablePointOnLine(toWall, {3, 2}, 1, 20), 0);  // reaches the goal first
}

}  // namespace
}  // namespace vortan::testing
