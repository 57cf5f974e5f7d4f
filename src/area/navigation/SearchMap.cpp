// The search map's costs, occupancy bookkeeping and nearest-open-point search.
#include "area/navigation/SearchMap.h"

#include <algorithm>
#include <cstdlib>

#include "area/GameArea.h"
#include "creature/GameSprite.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "framework/core/Options.h"
#include "framework/resources/BmpResource.h"

// Keeps one terrain byte and one occupancy byte per cell and turns them into movement costs
// through a caller's table indexed by terrain value 0 to 15, where 255 means impassable. Loading
// fills the terrain and zeroes the occupancy; afterwards occupants are counted in and out over a
// block of cells, while walls and movement set single bits. The footprint cost reads the map's own
// occupancy and also drives the nearest-open-point search. The path search cost reads the
// m_pWorking fields instead, so these must be set before it is called.
CAreaSearchMap::~CAreaSearchMap() = default;

void CAreaSearchMap::Init(int32_t width, int32_t height, bool eightBit) {
  m_nWidth = std::clamp(width, 0, kMaxCells);
  m_nHeight = std::clamp(height, 0, kMaxCells);
  if (m_nWidth == 0 || m_nHeight == 0) m_nWidth = m_nHeight = 0;
  m_bEightBit = eightBit;
  m_terrain.assign(static_cast<size_t>(m_nWidth) * static_cast<size_t>(m_nHeight), 0);
  // Sizing the occupancy from the terrain lets both share one index, and it also brings back an
  // occupancy dropped by ReleaseOccupancy.
  m_occupancy.assign(m_terrain.size(), 0);
  m_palette.clear();
}

bool CAreaSearchMap::LoadFromBitmap(CGameArea* area, CVidBitmap& bitmap) {
  const CBmpResource* bmp = bitmap.GetResource();
  if (bmp == nullptr) {
    m_pArea = area;
    Init(0, 0);
    return false;
  }
  return LoadFromBmp(area, *bmp);
}

bool CAreaSearchMap::LoadFromBmp(CGameArea* area, const CBmpResource& bmp) {
  m_pArea = area;
  // Emptying the grid first means that a bitmap rejected below leaves 0 x 0 cells and not the
  // previous terrain.
  Init(0, 0);
  const CPoint size = bmp.GetSize();
  const int32_t bits = bmp.GetBitCount();
  if (size.x <= 0 || size.y <= 0 || (bits != 4 && bits != 8) || bmp.GetPixels() == nullptr) return false;
  Init(size.x, size.y, bits == 8);
  for (int32_t y = 0; y < m_nHeight; ++y)
    for (int32_t x = 0; x < m_nWidth; ++x) m_terrain[Index(x, y)] = static_cast<uint8_t>(bmp.GetPixelIndex(x, y));
  // The parse checked that this many palette entries lie inside the file.
  const uint8_t* palette = bmp.GetPalette();
  const int32_t entries = palette != nullptr ? std::min(bmp.GetColorCount(), 1 << bits) : 0;
  m_palette.assign(static_cast<size_t>(std::max(entries, 0)), 0);
  for (int32_t i = 0; i < entries; ++i) {
    const uint8_t* e = palette + 4 * i;
    // Palette entries are stored blue, green, red, so the bytes 10 20 30 (hex) become 0x102030,
    // with red in the low byte.
    m_palette[static_cast<size_t>(i)] = uint32_t(e[2]) | uint32_t(e[1]) << 8 | uint32_t(e[0]) << 16;
  }
  m_bTerrainHugging = GetOptionInt("Game Options", "Terrain Hugging", 0) != 0;
  return true;
}

bool CAreaSearchMap::Load(CGameArea* area, const CResRef& name) {
  SetResRef(name);
  return LoadFromBitmap(area, *this);
}

// The size stays, so Contains still accepts cells while the vector is empty; code that indexes the
// occupancy has to test empty() as well.
void CAreaSearchMap::ReleaseOccupancy() {
  m_occupancy.clear();
  m_occupancy.shrink_to_fit();
}

uint8_t CAreaSearchMap::GetTerrainValue(const CPoint& cell) const {
  return Contains(cell.x, cell.y) ? TerrainOf(Index(cell.x, cell.y)) : 0;
}

void CAreaSearchMap::SetTerrainValue(int32_t cx, int32_t cy, uint8_t value) {
  if (!Contains(cx, cy)) return;
  uint8_t& p = m_terrain[Index(cx, cy)];
  // On an 8-bit grid only the high nibble changes: value 3 over pixel 0x52 gives 0x32.
  p = m_bEightBit ? static_cast<uint8_t>((value << 4) | (p & 0x0F)) : static_cast<uint8_t>(value & 0x0F);
}

void CAreaSearchMap::SetTerrainPixel(int32_t cx, int32_t cy, uint8_t pixel) {
  if (Contains(cx, cy)) m_terrain[Index(cx, cy)] = m_bEightBit ? pixel : static_cast<uint8_t>(pixel & 0x0F);
}

uint8_t CAreaSearchMap::GetOccupancy(const CPoint& cell) const {
  if (!Contains(cell.x, cell.y) || m_occupancy.empty()) return 0;
  return m_occupancy[Index(cell.x, cell.y)];
}

uint8_t CAreaSearchMap::Hugged(size_t i, const uint8_t* table) const {
  uint8_t c = table[TerrainOf(i)];
  if (c == 255 || !m_bEightBit || !m_bTerrainHugging) return c;
  // The low nibble m scales the cost by (m + 2) / 2, so m = 0 leaves it alone and m = 3 turns cost
  // 5 into 25 / 2 = 12. The cap at 254 keeps a dear cell from reading as impassable.
  int32_t v = ((static_cast<int32_t>(m_terrain[i] & 0x0F) + 2) * c) / 2;
  return static_cast<uint8_t>(std::min(v, 254));
}

uint8_t CAreaSearchMap::GetHuggedCost(int32_t cx, int32_t cy, const uint8_t* table) const {
  return Contains(cx, cy) ? Hugged(Index(cx, cy), table) : 255;
}

uint8_t CAreaSearchMap::GetCellCost(const CPoint& cell, const uint8_t* table, uint16_t& terrainOut,
                                    bool wallAsTerrain8) const {
  if (!Contains(cell.x, cell.y)) {
    terrainOut = 0;
    return 255;
  }
  size_t i = Index(cell.x, cell.y);
  terrainOut = TerrainOf(i);
  uint8_t c = table[terrainOut];
  // Impassable terrain wins over the marks, and terrainOut then still holds the cell's own
  // terrain.
  if (c == 255 || m_occupancy.empty()) return c;
  uint8_t o = m_occupancy[i];
  bool move = o & kMovementMark, wall = o & kWallMark;
  // A marked cell is priced as another terrain: both marks give 0 whatever wallAsTerrain8 says, a
  // movement mark alone gives 8, a wall alone 0 or 8.
  if (move && wall) {
    terrainOut = 0;
  } else if (move) {
    terrainOut = 8;
  } else if (wall) {
    terrainOut = wallAsTerrain8 ? 8 : 0;
  } else {
    return c;
  }
  return table[terrainOut];
}

namespace {
// The tested block of size s: k = (s - 2) / 2 toward zero, |dx|,|dy| <= k,
// |dx| + |dy| <= k + 1; empty for s = 0.
inline int32_t TestedRadius(int32_t size) { return (size - 2) / 2; }
}  // namespace

uint8_t CAreaSearchMap::GetOccupancyCost(const CPoint& cell, const uint8_t* table, int32_t size,
                                         bool countYielding) const {
  if (size <= 0 || m_occupancy.empty()) return 0;
  // Sizes 1 to 3 give k = 0 and test the centre alone, sizes 4 and 5 a full 3 x 3 block, and size
  // 6 a 5 x 5 block without its four corners, 21 cells.
  const int32_t k = TestedRadius(size);
  for (int32_t dx = -k; dx <= k; ++dx)
    for (int32_t dy = -k; dy <= k; ++dy) {
      if (std::abs(dx) + std::abs(dy) > k + 1) continue;
      int32_t x = cell.x + dx, y = cell.y + dy;
      if (!Contains(x, y)) continue;
      uint8_t o = m_occupancy[Index(x, y)];
      if (o & kWallMark) return table[0];
      if ((o & kMovementMark) || (o & kSolidMask)) return table[8];
      if (countYielding && (o & kYieldingMask)) return table[8];
    }
  return 0;
}

uint8_t CAreaSearchMap::GetFootprintCost(const CPoint& cell, const uint8_t* table, int32_t size, uint16_t& terrainOut,
                                         bool countYielding) const {
  if (!Contains(cell.x, cell.y)) {
    terrainOut = 0;
    return 255;
  }
  size_t i = Index(cell.x, cell.y);
  terrainOut = TerrainOf(i);
  uint8_t c = Hugged(i, table);
  if (c == 255) return 255;
  if (size > 0) {
    const int32_t k = TestedRadius(size);
    for (int32_t dx = -k; dx <= k; ++dx)
      for (int32_t dy = -k; dy <= k; ++dy) {
        if (std::abs(dx) + std::abs(dy) > k + 1 || !Contains(cell.x + dx, cell.y + dy)) continue;
        // The plain table is enough here, since hugging never raises a passable cost to 255. Cells
        // beyond the edge were skipped above, so the edge itself does not block a wide footprint.
        if (table[TerrainOf(Index(cell.x + dx, cell.y + dy))] == 255) return 255;
      }
  }
  uint8_t occ = GetOccupancyCost(cell, table, size, countYielding);
  // An occupancy price replaces the terrain cost and is not added to it; 0 stands for no obstacle.
  return occ != 0 ? occ : c;
}

uint8_t CAreaSearchMap::GetSearchCost(int32_t x, int32_t y, bool passYielding) const {
  if (!Contains(x, y) || m_pWorkingTable == nullptr) return 255;
  const uint8_t* table = m_pWorkingTable;
  if (m_nWorkingAllegiance <= 15) {
    if (m_pArea == nullptr) return 255;
    const CAreaVisionMap& vision = m_pArea->m_visionMap;
    // Goes from cells to pixels to 32-pixel vision cells: cell (5, 9) starts at pixel (80, 108),
    // which is column 2 of row 3.
    int64_t index = static_cast<int64_t>((y * 12) / 32) * vision.m_nWidth + (x * 16) / 32;
    if (index < 0 || index > INT32_MAX || !vision.IsCellExplored(static_cast<int32_t>(index))) return 255;
  }
  const size_t centre = Index(x, y);
  const uint8_t c = Hugged(centre, table);
  if (c == 255) return 255;
  int32_t sum = c;
  const uint8_t* occ = m_pWorkingOccupancy;
  const int32_t size = m_nWorkingPersonalSpace;
  if (size > 0) {
    const int32_t k = TestedRadius(size);
    for (int32_t dx = -k; dx <= k; ++dx)
      for (int32_t dy = -k; dy <= k; ++dy) {
        if (std::abs(dx) + std::abs(dy) > k + 1 || !Contains(x + dx, y + dy)) continue;
        size_t i = Index(x + dx, y + dy);
        if (table[TerrainOf(i)] == 255) return 255;
        // Without a working grid the terrain under the block still counts, so this test has to
        // follow the 255 check.
        if (occ == nullptr) continue;
        uint8_t o = occ[i];
        if (o & kWallMark) return table[0];
        if ((o & kMovementMark) || (o & kSolidMask)) return table[8];
        if (int32_t n = (o & kYieldingMask) >> 1; n != 0) {
          if (!passYielding) return table[8];
          // Yielding occupants make a cell dearer but not closed: with c = 5, two of them on one
          // cell add 10 * 2 * 5 = 100, for a sum of 105. The other obstacles above end the scan
          // with a table price and drop the sum.
          sum += 10 * n * c;
        }
      }
  }
  return static_cast<uint8_t>(std::min(sum, 254));
}

// Adds delta to one of two 3-bit counters in each cell of the block. Size 3 covers 3 x 3 cells and
// size 5 covers 5 x 5 without the corners, which is wider than the 3 x 3 the cost methods test for
// size 5. A removal must repeat the cell, size and yielding flag of its addition, or counts stay
// behind.
void CAreaSearchMap::CountInto(uint8_t* grid, const CPoint& cell, int32_t size, bool yielding, int delta) {
  if (grid == nullptr || cell.x < 0 || cell.y < 0 || cell.x >= kMaxCells || cell.y >= kMaxCells) return;
  const int32_t h = (size - 1) / 2;
  const int32_t reach = size / 2 + 1;
  const uint8_t mask = yielding ? kYieldingMask : kSolidMask;
  const int shift = yielding ? 1 : 4;
  for (int32_t dy = -h; dy <= h; ++dy)
    for (int32_t dx = -h; dx <= h; ++dx) {
      if (std::abs(dx) + std::abs(dy) > reach || !Contains(cell.x + dx, cell.y + dy)) continue;
      uint8_t& o = grid[Index(cell.x + dx, cell.y + dy)];
      int n = ((o & mask) >> shift) + delta;
      // Only the masked bits change, so the marks and the other counter survive: a solid count of
      // 2 (0x20) plus 1 gives 0x30.
      o = static_cast<uint8_t>((o & ~mask) | ((n & 7) << shift));
    }
}

void CAreaSearchMap::AddOccupant(const CPoint& cell, int32_t size, bool yielding) {
  // data() of an empty vector need not be null, so a released occupancy is passed as an explicit
  // null, which CountInto ignores.
  CountInto(m_occupancy.empty() ? nullptr : m_occupancy.data(), cell, size, yielding, 1);
}
void CAreaSearchMap::RemoveOccupant(const CPoint& cell, int32_t size, bool yielding) {
  CountInto(m_occupancy.empty() ? nullptr : m_occupancy.data(), cell, size, yielding, -1);
}
void CAreaSearchMap::RemoveWorkingOccupant(const CPoint& cell, int32_t size, bool yielding) {
  // For size 0 CountInto would still reach the centre cell, because (0 - 1) / 2 rounds to 0.
  if (size != 0) CountInto(m_pWorkingOccupancy, cell, size, yielding, -1);
}

void CAreaSearchMap::MarkWorkingCorners(const CPoint& cell, int32_t size, bool yielding) {
  if (m_pWorkingOccupancy == nullptr || cell.x < 0 || cell.y < 0 || cell.x >= kMaxCells || cell.y >= kMaxCells) return;
  const int32_t h = (size - 1) / 2;
  const uint8_t mask = yielding ? kYieldingMask : kSolidMask;
  const int shift = yielding ? 1 : 4;
  // For size 5 these lie at offsets of 2 both ways, exactly the four cells that CountInto leaves
  // out.
  const CPoint corners[4] = {{cell.x - h, cell.y - h}, {cell.x + h, cell.y - h}, {cell.x - h, cell.y + h},
                             {cell.x + h, cell.y + h}};
  for (const CPoint& c : corners) {
    if (!Contains(c.x, c.y)) continue;
    uint8_t& o = m_pWorkingOccupancy[Index(c.x, c.y)];
    o = static_cast<uint8_t>((o & ~mask) | (((((o & mask) >> shift) + 1) & 7) << shift));
  }
}

void CAreaSearchMap::SetCellMarks(const CPoint* cells, uint16_t count, bool movementOnly, bool both) {
  // The flag both overrides movementOnly. Marks are bits and not counts, so setting one twice
  // still takes a single clear.
  const uint8_t bits = both ? (kWallMark | kMovementMark) : movementOnly ? kMovementMark : kWallMark;
  for (uint16_t i = 0; cells != nullptr && i < count; ++i)
    if (Contains(cells[i].x, cells[i].y) && !m_occupancy.empty()) m_occupancy[Index(cells[i].x, cells[i].y)] |= bits;
}

void CAreaSearchMap::ClearCellMarks(const CPoint* cells, uint16_t count, bool movementOnly, bool both) {
  // Each mask drops only its own marks (0x7E both, 0xFE movement, 0x7F wall) and leaves the
  // occupant counters alone.
  const uint8_t keep = both ? 0x7E : movementOnly ? 0xFE : 0x7F;
  for (uint16_t i = 0; cells != nullptr && i < count; ++i)
    if (Contains(cells[i].x, cells[i].y) && !m_occupancy.empty()) m_occupancy[Index(cells[i].x, cells[i].y)] &= keep;
  // Walls that open let the party see further.
  if (movementOnly) return;
  CMerGame* game = vortan::GetGame();
  for (int32_t i = 0; game != nullptr && i < CMerGame::kPartySlots; ++i)
    if (CGameSprite* member = vortan::ResolveCreature(game->GetPartyMemberId(i))) member->m_bForceVisionRefresh = 1;
}

// Looks at the two counters only, so a marked cell still passes. Cells outside the grid and an
// empty list pass too.
bool CAreaSearchMap::AreCellsUnoccupied(const CPoint* cells, uint16_t count) const {
  for (uint16_t i = 0; cells != nullptr && i < count; ++i)
    if (GetOccupancy(cells[i]) & (kYieldingMask | kSolidMask)) return false;
  return true;
}

// Tests square rings of growing radius r, cut to a half or a quarter by an even facing from 0 to
// 14: 0 keeps dy >= 0, 4 keeps dx >= 0. The first open cell wins, with smaller y first within a
// ring, so nearness is the larger of |dx| and |dy|.
CPoint CAreaSearchMap::FindOpen(int32_t x, int32_t y, const uint8_t* table, int32_t size, uint16_t facing) const {
  for (int32_t r = 0; r < m_nWidth && r < m_nHeight; ++r) {
    int32_t x0 = -r, x1 = r, y0 = -r, y1 = r;
    switch (facing) {
      case 0: y0 = 0; break;
      case 2: x0 = 0; y0 = 0; break;
      case 4: x0 = 0; break;
      case 6: x0 = 0; y1 = 0; break;
      case 8: y1 = 0; break;
      case 10: x1 = 0; y1 = 0; break;
      case 12: x1 = 0; break;
      case 14: x1 = 0; y0 = 0; break;
      default: break;
    }
    for (int32_t dy = y0; dy <= y1; ++dy) {
      const int32_t cy = y + dy;
      if (cy < 0 || cy >= m_nHeight) continue;
      const bool edgeRow = dy == y0 || dy == y1;
      // Edge rows are walked cell by cell, other rows only at their two ends: with r = 2 and a
      // full ring, row dy = 0 tries dx = -2 and then 2. The inside was covered by smaller rings.
      for (int32_t dx = x0; dx <= x1; dx = (edgeRow || dx == x1 || x0 == x1) ? dx + 1 : x1) {
        const int32_t cx = x + dx;
        uint16_t t = 0;
        if (cx >= 0 && cx < m_nWidth && GetFootprintCost({cx, cy}, table, size, t, true) != 255) return {cx, cy};
        if (!edgeRow && dx == x1) break;
      }
    }
  }
  return {-1, -1};
}

CPoint CAreaSearchMap::FindNearestOpenPoint(int32_t x, int32_t y, const uint8_t* table, int32_t size,
                                            uint16_t facing) const {
  if (m_nWidth < 1) return {x, y};
  CPoint p = FindOpen(x, y, table, size, facing);
  if (p.x >= 0) return p;
  const bool limited = facing <= 14 && (facing % 2) == 0;
  // 0xFFFF selects full rings and is not a limited facing, so this recursion goes one level deep
  // at most.
  if (limited) return FindNearestOpenPoint(x, y, table, size, 0xFFFF);
  // With no open cell found the starting point comes back unchanged, so the result alone does not
  // prove that it is open.
  return {x, y};
}
