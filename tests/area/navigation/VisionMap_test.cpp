// The vision map: ray ends and trees against the generator, reveals and sight classes, observers, explored bits and fog.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "area/AreaMaps.h"
#include "support/ResourceFixtures.h"

namespace {
using Tree = CAreaVisionMap::RayTree;

std::string Text(const char* file) {
  auto bytes = vortan::testing::GeneratedFixture("nav-maps", file);
  return std::string(bytes.begin(), bytes.end());
}

TEST(VisionMap, RayEndsAndTreesEqualTheGeneratorsForEveryRadius) {
  std::istringstream ends(Text("rayends.txt"));
  std::string line;
  int32_t lines = 0;
  while (std::getline(ends, line)) {
    std::istringstream in(line);
    int32_t r = 0;
    in >> r;
    std::vector<CPoint> want;
    for (int32_t x, y; in >> x >> y;) want.push_back({x, y});
    EXPECT_EQ(CAreaVisionMap::RayEnds(r), want) << "radius " << r;
    ++lines;
  }
  EXPECT_EQ(lines, 23);

  // Every node other than the root: (r, x, y) -> (parent x, parent y, slot).
  std::map<std::tuple<int32_t, int32_t, int32_t>, std::tuple<int32_t, int32_t, int32_t>> want;
  std::istringstream trees(Text("raytrees.txt"));
  while (std::getline(trees, line)) {
    std::istringstream in(line);
    int32_t r, x, y, px, py, slot;
    if (in >> r >> x >> y >> px >> py >> slot) want[{r, x, y}] = {px, py, slot};
  }
  std::map<std::tuple<int32_t, int32_t, int32_t>, std::tuple<int32_t, int32_t, int32_t>> got;
  for (int32_t r = 1; r <= 23; ++r) {
    const Tree* t = CAreaVisionMap::GetRayTree(r);
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->nodes.size(), size_t(16 * r * r));
    for (size_t i = 1; i < t->nodes.size(); ++i) {
      if (!t->used[i]) continue;
      const auto& n = t->nodes[i];
      EXPECT_EQ(size_t(n.y * 2 * r + n.x), i);
      const auto& p = t->nodes[n.parent];
      int32_t slot = -1;
      for (int32_t s = 0; s < 3; ++s)
        if (p.child[s] == i) slot = s;
      got[{r, n.x, n.y}] = {p.x, p.y, slot};
    }
  }
  EXPECT_EQ(got, want);
  EXPECT_EQ(CAreaVisionMap::GetRayTree(0), nullptr);
  EXPECT_EQ(CAreaVisionMap::GetRayTree(24), nullptr);
}

TEST(VisionMap, SearchCellsFoldIntoVisionRows) {
  // Eight 12-pixel rows make three 32-pixel rows: 0 0 1 1 1 2 2 2.
  const int32_t rows[8] = {0, 0, 1, 1, 1, 2, 2, 2};
  for (int32_t r = 0; r < 8; ++r) EXPECT_EQ(CAreaVisionMap::VisionCellOfSearchCell(5, 8 + r), CPoint(2, 3 + rows[r]));
  EXPECT_EQ(CAreaVisionMap::VisionCellOfSearchCell(-1, -1), CPoint(-1, -1));  // floor, not truncation
}

// A 21 x 21-cell vision map over a 40 x 54-cell search map of terrain 1,
// with a sight table that blocks terrains 0, 8, 10 and 13. Vision column 20
// lies beyond the search map, whose outside blocks like terrain 0.
constexpr int32_t W = 21;
struct SightArea {
  CAreaSearchMap search;
  CAreaVisionMap vision;
  uint8_t sight[16];
  explicit SightArea(bool wallsAs8 = false) {
    search.Init(40, 54);
    for (int32_t y = 0; y < 54; ++y)
      for (int32_t x = 0; x < 40; ++x) search.SetTerrainValue(x, y, 1);
    vision.Init(640, 640, &search, wallsAs8);
    std::memset(sight, 1, sizeof sight);
    sight[0] = sight[8] = sight[10] = sight[13] = 255;
  }
  // A full-width row of search cells at row 25 (vision row 9).
  void WallRow(uint8_t terrain) {
    for (int32_t x = 0; x < 40; ++x) search.SetTerrainValue(x, 25, terrain);
  }
  void MarkRow(bool movementOnly) {
    std::vector<CPoint> cells;
    for (int32_t x = 0; x < 40; ++x) cells.push_back({x, 25});
    search.SetCellMarks(cells.data(), uint16_t(cells.size()), movementOnly, false);
  }
  bool RowSeen(int32_t row) const {
    for (int32_t c = 0; c < 20; ++c)
      if (vision.IsCellVisible(row * W + c)) return true;
    return false;
  }
  // The observer at pixel (320, 400): search cell (20, 33), vision (10, 12).
  void Reveal(int32_t radius = 23) { vision.AddObserver({320, 400}, 7, sight, radius); }
};

TEST(VisionMap, RadiusZeroRevealsOnlyItsOwnCell) {
  SightArea a;
  a.Reveal(0);
  for (int32_t i = 0; i < a.vision.GetCellCount(); ++i)
    EXPECT_EQ(a.vision.GetCell(i), i == 12 * W + 10 ? (CAreaVisionMap::kExplored | 1) : 0) << i;
}

TEST(VisionMap, SightClassesDecideWhatABlockerShows) {
  struct Case {
    const char* name;
    void (*setUp)(SightArea&);
    bool wallsAs8;
    bool row9, row8, row7;
  } const cases[] = {
      {"terrain 13", [](SightArea& a) { a.WallRow(13); }, false, true, true, true},
      {"terrain 10", [](SightArea& a) { a.WallRow(10); }, false, true, true, false},
      {"terrain 0", [](SightArea& a) { a.WallRow(0); }, false, true, false, false},
      {"movement mark", [](SightArea& a) { a.MarkRow(true); }, false, false, false, false},
      {"wall mark as terrain 8", [](SightArea& a) { a.MarkRow(false); }, true, false, false, false},
      {"wall mark as terrain 0", [](SightArea& a) { a.MarkRow(false); }, false, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SightArea a(c.wallsAs8);
    c.setUp(a);
    a.Reveal();
    EXPECT_TRUE(a.RowSeen(10));
    EXPECT_EQ(a.RowSeen(9), c.row9);
    EXPECT_EQ(a.RowSeen(8), c.row8);
    EXPECT_EQ(a.RowSeen(7), c.row7);
    EXPECT_FALSE(a.RowSeen(6));
  }
  // A single terrain-13 cell straight above shows itself and two rows
  // above it in its own column.
  SightArea one;
  one.search.SetTerrainValue(20, 25, 13);
  one.Reveal();
  for (int32_t row = 7; row <= 9; ++row) EXPECT_TRUE(one.vision.IsCellVisible(row * 20 + 10)) << row;
}

TEST(VisionMap, RevealStopsAtTheRadiusAndTheGridEdge) {
  SightArea a;
  a.Reveal(5);
  EXPECT_TRUE(a.vision.IsCellVisible(12 * W + 12));   // 2 vision columns = 4 search columns right
  EXPECT_FALSE(a.vision.IsCellVisible(12 * W + 16));  // 12 search columns right: beyond radius 5
  // An observer in the top-left corner reveals without touching cells
  // outside the grid.
  CAreaVisionMap v;
  v.Init(64, 64);
  v.AddObserver({0, 0}, 1, a.sight, 23);
  for (int32_t i = 0; i < v.GetCellCount(); ++i) EXPECT_TRUE(v.IsCellVisible(i)) << i;
}

TEST(VisionMap, ObserverSlotsBitsAndTheNinthObserver) {
  SightArea a;
  for (int32_t id = 100; id < 108; ++id) a.vision.AddObserver({320, 400}, id, a.sight, 0);
  EXPECT_EQ(a.vision.GetCell(12 * W + 10), CAreaVisionMap::kExplored | 0xFF);
  // The ninth observer (slot 8) is registered and explores, but sees nothing.
  a.vision.AddObserver({32, 32}, 200, a.sight, 0);
  EXPECT_TRUE(a.vision.IsObserver(200));
  EXPECT_EQ(a.vision.GetObserver(8), 200);
  EXPECT_EQ(a.vision.GetCell(1 * W + 1), CAreaVisionMap::kExplored);
  EXPECT_FALSE(a.vision.IsCellVisible(1 * W + 1));
  EXPECT_EQ(a.vision.GetObserver(15), -1);
  // Adding an observer again keeps its slot.
  a.vision.AddObserver({32, 32}, 103, a.sight, 0);
  EXPECT_EQ(a.vision.GetObserver(3), 103);
  EXPECT_EQ(a.vision.GetCell(1 * W + 1), CAreaVisionMap::kExplored | 0x08);
  // Clearing frees the slot on request and clears only that bit.
  a.vision.ClearObserverBits({320, 400}, 103, 0, true);
  EXPECT_FALSE(a.vision.IsObserver(103));
  EXPECT_EQ(a.vision.GetCell(12 * W + 10), CAreaVisionMap::kExplored | 0xF7);
  // Fifteen slots: the sixteenth observer stays unregistered but explores.
  for (int32_t id = 300; a.vision.GetObserver(14) == -1; ++id) a.vision.AddObserver({0, 0}, id, a.sight, 0);
  a.vision.AddObserver({64, 64}, 999, a.sight, 0);
  EXPECT_FALSE(a.vision.IsObserver(999));
  EXPECT_TRUE(a.vision.IsCellExplored(2 * W + 2));
}

TEST(VisionMap, SetObserverBitsMovesOnlyWhenMovedOrForced) {
  SightArea a;
  a.Reveal(4);
  const int32_t near = 12 * W + 11;
  ASSERT_TRUE(a.vision.IsCellVisible(near));
  a.vision.SetCell(near, CAreaVisionMap::kExplored);
  a.vision.SetObserverBits({320, 400}, {320, 400}, 7, a.sight, 4, 0);
  EXPECT_FALSE(a.vision.IsCellVisible(near));
  a.vision.SetObserverBits({320, 400}, {320, 400}, 7, a.sight, 4, 1);
  EXPECT_TRUE(a.vision.IsCellVisible(near));
  // An unknown ID changes nothing.
  a.vision.SetCell(near, CAreaVisionMap::kExplored);
  a.vision.SetObserverBits({300, 400}, {320, 400}, 55, a.sight, 4, 1);
  EXPECT_FALSE(a.vision.IsCellVisible(near));
  // Moving clears the observer's bit around the new point before the reveal:
  // a wall now hides the row above.
  a.Reveal(23);
  ASSERT_TRUE(a.RowSeen(6));
  a.WallRow(0);
  a.vision.SetObserverBits({322, 400}, {320, 400}, 7, a.sight, 23, 0);
  EXPECT_FALSE(a.RowSeen(6));
  EXPECT_TRUE(a.RowSeen(9));
}

TEST(VisionMap, ExploredBitsOutAndIn) {
  CAreaVisionMap v;
  v.Init(4 * 32, 2 * 32);  // 5 x 3 cells
  ASSERT_EQ(v.GetCellCount(), 15);
  for (int32_t i : {0, 8, 14}) v.SetCell(i, CAreaVisionMap::kExplored | 1);
  uint8_t* bytes = nullptr;
  uint32_t size = 0;
  v.WriteExploredBits(bytes, size);
  ASSERT_EQ(size, 2u);
  EXPECT_EQ(bytes[0], 0x01);
  EXPECT_EQ(bytes[1], 0x41);
  CAreaVisionMap back;
  back.Init(4 * 32, 2 * 32);
  back.ReadExploredBits(bytes, size);
  for (int32_t i = 0; i < 15; ++i) EXPECT_EQ(back.IsCellExplored(i), i == 0 || i == 8 || i == 14) << i;
  delete[] bytes;
  // Bits beyond the cell count and bytes beyond the size are not read;
  // cells beyond the size keep their state.
  const uint8_t more[4] = {0x00, 0xFF, 0xFF, 0xFF};
  CAreaVisionMap c;
  c.Init(4 * 32, 2 * 32);
  c.SetCell(3, CAreaVisionMap::kExplored);
  c.ReadExploredBits(more, 1);
  EXPECT_TRUE(c.IsCellExplored(3));
  EXPECT_FALSE(c.IsCellExplored(8));
  c.ReadExploredBits(more, 4);
  for (int32_t i = 8; i < 15; ++i) EXPECT_TRUE(c.IsCellExplored(i));
  EXPECT_EQ(c.GetCell(15), 0);
  // All or nothing, the seen bits untouched.
  c.SetCell(0, 0x0004);
  c.ExploreAll();
  for (int32_t i = 0; i < 15; ++i) EXPECT_TRUE(c.IsCellExplored(i));
  c.UnexploreAll();
  for (int32_t i = 0; i < 15; ++i) EXPECT_FALSE(c.IsCellExplored(i));
  EXPECT_EQ(c.GetCell(0), 0x0004);
}

TEST(VisionMap, FogCornersAndQuads) {
  CAreaVisionMap v;
  v.Init(4 * 32, 2 * 32);  // 5 x 3
  const uint16_t E = CAreaVisionMap::kExplored;
  // Row 0: seen, explored, nothing, nothing, seen; rows 1, 2 explored.
  const uint16_t cells[15] = {E | 1, E, 0, 0, E | 2, E, E, E, E, E, E, E, E, E, E | 1};
  for (int32_t i = 0; i < 15; ++i) v.SetCell(i, cells[i]);
  // Cell 0: itself seen and explored; below (5) and below-right (6)
  // explored only; right (1) explored only.
  EXPECT_EQ(v.GetFogCorners(0), 0xE0);
  // Cell 1: right is cell 2 (neither).
  EXPECT_EQ(v.GetFogCorners(1), 0xF8);
  // Last column, first row: the right side takes the cell's own flags.
  EXPECT_EQ(v.GetFogCorners(4), 0x20);
  // Bottom-right: every bit of each nibble equals the cell's own flags.
  EXPECT_EQ(v.GetFogCorners(14), 0x00);
  v.SetCell(14, E);
  EXPECT_EQ(v.GetFogCorners(14), 0xF0);
  v.SetCell(14, 0);
  EXPECT_EQ(v.GetFogCorners(14), 0xFF);
  // Outside the grid: neither seen nor explored.
  EXPECT_EQ(v.GetFogCorners(-1), 0xFF);
  EXPECT_EQ(v.GetFogCorners(15), 0xFF);

  // Two blocks per row; block 1 of row 0 starts at cell 2, block 2 at
  // cell 10 (last row: nothing below, so out[2] and out[3] keep theirs).
  uint8_t out[4] = {0x11, 0x11, 0x11, 0x11};
  v.GetFogQuad(1, out);
  EXPECT_EQ(out[0], v.GetFogCorners(2));
  EXPECT_EQ(out[1], v.GetFogCorners(3));
  EXPECT_EQ(out[2], v.GetFogCorners(7));
  EXPECT_EQ(out[3], v.GetFogCorners(8));
  std::memset(out, 0x11, 4);
  v.GetFogQuad(2, out);
  EXPECT_EQ(out[0], v.GetFogCorners(10));
  EXPECT_EQ(out[1], v.GetFogCorners(11));
  EXPECT_EQ(out[2], 0x11);
  EXPECT_EQ(out[3], 0x11);
  // A one-column map has no whole block: nothing is written.
  CAreaVisionMap narrow;
  narrow.Init(10, 100);
  std::memset(out, 0x11, 4);
  narrow.GetFogQuad(0, out);
  EXPECT_EQ(out[0], 0x11);
}

TEST(VisionMap, QueriesOutsideTheGridAndWithoutCells) {
  CAreaVisionMap v;
  v.Init(100, 100);  // 4 x 4
  EXPECT_EQ(v.GetCellIndex({33, 70}), 1 + 2 * 4);
  EXPECT_EQ(v.GetCellIndex({-1, 0}), -1);
  EXPECT_EQ(v.GetCellIndex({4 * 32, 0}), -1);  // right of the grid, not the next row
  EXPECT_FALSE(v.IsCellExplored(16));
  EXPECT_FALSE(v.IsCellVisible(-1));
  v.Release();
  EXPECT_EQ(v.GetCellCount(), 0);
  uint8_t* bytes = reinterpret_cast<uint8_t*>(1);
  uint32_t size = 9;
  v.WriteExploredBits(bytes, size);
  EXPECT_EQ(bytes, nullptr);
  EXPECT_EQ(size, 0u);
  v.AddObserver({0, 0}, 1, nullptr, 23);
  v.ExploreAll();
  EXPECT_FALSE(v.IsCellExplored(0));
}
}  // namespace

#include "area/navigation/NavigationTestHooks.h"

namespace {
TEST(VisionMap, AreaFileExploredBitsAreReadOnlyWhenWhole) {
  const auto file = vortan::testing::GeneratedFixture("nav-maps", "demo.are");
  ASSERT_GT(file.size(), 0x0A4u);
  auto explored = [](const CAreaVisionMap& v) {
    int32_t n = 0;
    for (int32_t i = 0; i < v.GetCellCount(); ++i) n += v.IsCellExplored(i) ? 1 : 0;
    return n;
  };
  CAreaVisionMap v;
  v.Init(1536, 1024);  // 49 x 33
  ASSERT_TRUE(vortan::ApplyAreaFileExploredBits(file.data(), file.size(), v));
  EXPECT_EQ(explored(v), 49 * 33 - 8 * 6);
  EXPECT_FALSE(v.IsCellExplored(5 * 49 + 7));
  EXPECT_TRUE(v.IsCellExplored(5 * 49 + 8));
  // Every shorter file is refused and leaves the map as it was.
  for (size_t n = 0; n < file.size(); ++n) {
    CAreaVisionMap t;
    t.Init(1536, 1024);
    EXPECT_FALSE(vortan::ApplyAreaFileExploredBits(file.data(), n, t)) << n;
    EXPECT_EQ(explored(t), 0) << n;
  }
  // Another signature, or a bitmask reaching past the end.
  auto changed = file;
  changed[4] = 'X';
  CAreaVisionMap t;
  t.Init(1536, 1024);
  EXPECT_FALSE(vortan::ApplyAreaFileExploredBits(changed.data(), changed.size(), t));
  changed = file;
  changed[0x0A0] = 0xFF;  // offset
  EXPECT_FALSE(vortan::ApplyAreaFileExploredBits(changed.data(), changed.size(), t));
  changed = file;
  changed[0x09F] = 0x80;  // size
  EXPECT_FALSE(vortan::ApplyAreaFileExploredBits(changed.data(), changed.size(), t));
  EXPECT_EQ(explored(t), 0);
}
}  // namespace

TEST(VisionMap, CellIndexTruncatesAndVisibilityReadsTheObserverBitsOnly) {
  CAreaVisionMap v;
  ASSERT_TRUE(v.Init(96, 64));
  EXPECT_EQ(v.GetCellIndex({31, 31}), 0);
  EXPECT_EQ(v.GetCellIndex({32, 0}), 1);
  EXPECT_EQ(v.GetCellIndex({0, 32}), v.m_nWidth);
  v.SetCell(1, CAreaVisionMap::kExplored);  // bit 15 alone
  v.SetCell(2, 0x4000);
  EXPECT_FALSE(v.IsCellVisible(1));
  EXPECT_TRUE(v.IsCellVisible(2));
  EXPECT_FALSE(v.IsCellVisible(-1));
  EXPECT_FALSE(v.IsCellVisible(v.GetCellCount()));
}
