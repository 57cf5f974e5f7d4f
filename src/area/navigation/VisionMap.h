// CAreaVisionMap: which 32 x 32-pixel cells of an area have been explored
// and which its observers see now, revealed along precomputed ray trees.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "framework/core/Geometry.h"

class CAreaSearchMap;
class CGameArea;

// One u16 per cell, row-major: bit 15 explored, bits 0..7 the observers of
// slots 0..7 that see the cell now (slots 8..14 are registered but only
// explore). Sight is traced over the search map's 16 x 12 cells: a cell
// blocks when the observer's sight table gives its terrain 255. Every
// operation checks its indices against the grid, so a map whose cells
// could not be allocated touches nothing.
class CAreaVisionMap {
 public:
  static constexpr int32_t kCellSize = 32;
  static constexpr uint16_t kExplored = 0x8000;
  static constexpr uint16_t kSeenMask = 0x7FFF;
  static constexpr int32_t kObserverSlots = 15;
  static constexpr int32_t kMaxRadius = 23;

  // A node of a ray tree: its offset from the observer within one quadrant
  // (search-map columns and rows), up to three children further out on
  // some ray (0 = none) and its parent. Index 0 is the observer's cell.
  struct RayNode {
    int32_t x = 0;
    int32_t y = 0;
    uint16_t child[3] = {0, 0, 0};
    uint16_t parent = 0;
  };
  // (4r)^2 nodes indexed by y * 2r + x; `used` says which hold a node.
  struct RayTree {
    int32_t radius = 0;
    std::vector<RayNode> nodes;
    std::vector<uint8_t> used;
  };

  CAreaVisionMap();
  ~CAreaVisionMap();
  CAreaVisionMap(const CAreaVisionMap&) = delete;
  CAreaVisionMap& operator=(const CAreaVisionMap&) = delete;

  // Sized for the area (width and height in pixels div 32, plus one), on
  // its search map; nothing explored, every slot free. `headerFlags` is the
  // area header's byte whose bit 0 makes walls count as terrain 8 for sight.
  bool Load(CGameArea* area, uint8_t headerFlags = 0);
  // The same without an area: the grid only (no search map until set).
  bool Init(int32_t areaWidth, int32_t areaHeight, CAreaSearchMap* searchMap = nullptr,
            bool wallsAsTerrain8 = false);
  void Release();
  // Every cell back to 0 (nothing explored, nothing seen).
  void Clear();

  // Cell queries. A point left of, above or right of the grid has no cell (-1).
  int32_t GetCellIndex(const CPoint& p) const;
  bool IsCellExplored(int32_t index) const { return InGrid(index) && (m_pCells[index] & kExplored); }
  bool IsCellVisible(int32_t index) const { return InGrid(index) && (m_pCells[index] & kSeenMask); }
  uint16_t GetCell(int32_t index) const { return InGrid(index) ? m_pCells[index] : 0; }
  void SetCell(int32_t index, uint16_t value) {
    if (InGrid(index)) m_pCells[index] = value;
  }
  // The colour the area map lays over a cell: opaque black while it is
  // unexplored, nothing once explored (also outside the grid).
  uint32_t GetMapCellColour(int32_t index) const {
    return InGrid(index) && (m_pCells[index] & kExplored) == 0 ? 0xFF000000u : 0u;
  }
  int32_t GetCellCount() const { return m_pCells != nullptr ? m_nCellCount : 0; }

  // Observers. The radius is clamped to 0..23 everywhere. The trailing
  // value of other callers' forms is unused.
  bool AddObserver(const CPoint& point, int32_t id, const uint8_t* sightTable, int32_t radius);
  void SetObserverBits(const CPoint& newPoint, const CPoint& oldPoint, int32_t id, const uint8_t* sightTable,
                       int32_t radius, int32_t force, int32_t unused = 0);
  void ClearObserverBits(const CPoint& point, int32_t id, int32_t radius, bool freeSlot);
  void RevealFrom(const CPoint& point, uint16_t bit, const uint8_t* sightTable, int32_t radius);
  bool IsObserver(int32_t id) const { return SlotOf(id) >= 0; }
  int32_t GetObserver(int32_t slot) const { return slot >= 0 && slot < kObserverSlots ? m_observers[slot] : -1; }

  // Explored state. WriteExploredBits hands out a new[] buffer of
  // (cells + 7) / 8 bytes (null and 0 when it cannot); ReadExploredBits sets
  // the cells whose bits are 1, reading at most `size` bytes and no bit
  // beyond the cell count.
  void ExploreAll();
  void UnexploreAll();
  void WriteExploredBits(uint8_t*& out, uint32_t& size) const;
  void ReadExploredBits(const uint8_t* bytes, uint32_t size);

  // Fog. Corners: high nibble not-seen, low nibble not-explored, bit 0 the
  // cell, 1 below, 2 below-right, 3 right.
  uint8_t GetFogCorners(int32_t index) const;
  void GetFogQuad(int32_t quad, uint8_t out[4]) const;
  // Draws on the current draw interface, in virtual-screen pixels.
  static void DrawFogQuad(int32_t x, int32_t y, const uint8_t fog[4], int32_t w, int32_t h, bool drawUnseen);
  // Corner bits: 0 top-left, 1 bottom-left, 2 bottom-right, 3 top-right.
  static void DrawFogTile(const CRect& rect, uint32_t fogColor, uint32_t clearColor, uint8_t nibble);

  // The ray tree of a radius 1..23 (null otherwise), shared by every map:
  // it depends on nothing but the radius.
  static const RayTree* GetRayTree(int32_t radius);
  // The ray ends of a radius in list order, the first n(r) of them.
  static std::vector<CPoint> RayEnds(int32_t radius);
  // The vision cell (column, row) of a search-map cell.
  static CPoint VisionCellOfSearchCell(int32_t cx, int32_t cy);

  int32_t m_nCellCount = 0;
  int32_t m_nWidth = 0;
  int32_t m_nHeight = 0;
  uint8_t m_bWallsAsTerrain8 = 0;
  CAreaSearchMap* m_pSearchMap = nullptr;
  int32_t m_observers[kObserverSlots];

 private:
  bool InGrid(int32_t index) const { return m_pCells != nullptr && index >= 0 && index < m_nCellCount; }
  bool InGrid(int32_t col, int32_t row) const {
    return m_pCells != nullptr && col >= 0 && row >= 0 && col < m_nWidth && row < m_nHeight;
  }
  int32_t SlotOf(int32_t id) const;
  void ClearBitAround(const CPoint& point, uint16_t bit, int32_t radius);
  struct WalkState;
  void Walk(const RayTree& tree, uint16_t index, const CPoint& origin, int32_t sx, int32_t sy, uint16_t bit,
            const uint8_t* table, WalkState& state);
  void Mark(int32_t col, int32_t row, uint16_t bit);
  void FreeObservers();

  uint16_t* m_pCells = nullptr;
  CGameArea* m_pArea = nullptr;
};
