// CAreaSearchMap: the area's walkability grid, a terrain bitmap ("SR")
// combined with one occupancy byte per cell.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "framework/core/Geometry.h"
#include "render/image/CVidBitmap.h"

class CBmpResource;
class CGameArea;
class CResRef;

// Cells are 16 x 12 pixels; the grid never passes 320 x 320 (a larger
// bitmap keeps its top-left 320 x 320 cells). The terrain pixels are copied
// out of the bitmap when it loads so that the cost operations, which run in
// the path search's inner loop, read plain bytes.
// The keyboard modifier state (SDL's KMOD_* bits) that the debug overlays
// read: SDL's own unless a test sets a source (null restores SDL's).
using ModifierStateSource = uint32_t (*)();
void SetModifierStateSource(ModifierStateSource source);
uint32_t GetModifierState();

class CAreaSearchMap : public CVidBitmap {
 public:
  static constexpr int32_t kCellWidth = 16;
  static constexpr int32_t kCellHeight = 12;
  static constexpr int32_t kMaxCells = 320;

  // Occupancy byte.
  static constexpr uint8_t kMovementMark = 0x01;
  static constexpr uint8_t kYieldingMask = 0x0E;
  static constexpr uint8_t kSolidMask = 0x70;
  static constexpr uint8_t kWallMark = 0x80;

  CAreaSearchMap() = default;
  ~CAreaSearchMap();
  CAreaSearchMap(const CAreaSearchMap&) = delete;
  CAreaSearchMap& operator=(const CAreaSearchMap&) = delete;

  // Makes the terrain bitmap the named BMP and sizes the grid to it; a
  // missing or unreadable bitmap leaves a 0 x 0 grid. False then.
  bool Load(CGameArea* area, const CResRef& name);
  // The same from a bitmap already at hand (its pixels are copied).
  bool LoadFromBitmap(CGameArea* area, CVidBitmap& bitmap);
  bool LoadFromBmp(CGameArea* area, const CBmpResource& bmp);
  // A grid of terrain 0 of that many cells (an area without its bitmap),
  // 4-bit unless asked; the occupancy is zeroed.
  void Init(int32_t width, int32_t height, bool eightBit = false);
  void Clear() { Init(0, 0); }
  void ReleaseOccupancy();

  bool Contains(int32_t cx, int32_t cy) const { return cx >= 0 && cy >= 0 && cx < m_nWidth && cy < m_nHeight; }
  bool IsEightBit() const { return m_bEightBit; }
  // The terrain value of a cell (high nibble of an 8-bit pixel); 0 outside.
  uint8_t GetTerrainValue(const CPoint& cell) const;
  // Sets the terrain value (the hugging modifier of an 8-bit cell stays).
  void SetTerrainValue(int32_t cx, int32_t cy, uint8_t value);
  // The whole terrain pixel (8-bit: value << 4 | modifier).
  void SetTerrainPixel(int32_t cx, int32_t cy, uint8_t pixel);
  uint8_t GetOccupancy(const CPoint& cell) const;

  // Costs: 255 = impassable, also for a centre cell outside the grid.
  uint8_t GetCellCost(const CPoint& cell, const uint8_t* table, uint16_t& terrainOut, bool wallAsTerrain8) const;
  uint8_t GetCellCost(int32_t cx, int32_t cy, const uint8_t* table, uint16_t& terrainOut, bool wallAsTerrain8) const {
    return GetCellCost(CPoint{cx, cy}, table, terrainOut, wallAsTerrain8);
  }
  uint8_t GetOccupancyCost(const CPoint& cell, const uint8_t* table, int32_t size, bool countYielding) const;
  uint8_t GetFootprintCost(const CPoint& cell, const uint8_t* table, int32_t size, uint16_t& terrainOut,
                           bool countYielding) const;
  uint8_t GetSearchCost(int32_t x, int32_t y, bool passYielding) const;
  // The hugged cost of a cell's terrain through the table.
  uint8_t GetHuggedCost(int32_t cx, int32_t cy, const uint8_t* table) const;
  CPoint FindNearestOpenPoint(int32_t x, int32_t y, const uint8_t* table, int32_t size, uint16_t facing) const;

  void AddOccupant(const CPoint& cell, int32_t size, bool yielding);
  void RemoveOccupant(const CPoint& cell, int32_t size, bool yielding);
  void SetCellMarks(const CPoint* cells, uint16_t count, bool movementOnly, bool both);
  void ClearCellMarks(const CPoint* cells, uint16_t count, bool movementOnly, bool both);
  bool AreCellsUnoccupied(const CPoint* cells, uint16_t count) const;

  // Working context of one path search.
  void RemoveWorkingOccupant(const CPoint& cell, int32_t size, bool yielding);
  void MarkWorkingCorners(const CPoint& cell, int32_t size, bool yielding);
  const uint8_t* GetOccupancyGrid() const { return m_occupancy.empty() ? nullptr : m_occupancy.data(); }
  size_t GetCellCount() const { return m_occupancy.size(); }

  int32_t m_nWidth = 0;
  int32_t m_nHeight = 0;
  uint8_t* m_pWorkingOccupancy = nullptr;      // borrowed, for one search
  const uint8_t* m_pWorkingTable = nullptr;    // borrowed, 16 bytes
  CGameArea* m_pArea = nullptr;
  uint8_t m_nWorkingAllegiance = 0;
  uint8_t m_nWorkingPersonalSpace = 0;
  // "Terrain Hugging" ("Game Options"), read at load; tests may set it.
  bool m_bTerrainHugging = false;

  // Debug overlays over the area: cell (x, y) covers (16x, 12y)-(16x + 16,
  // 12y + 12) minus the view position plus the viewport's origin, clipped
  // to the viewport. Render: the terrain colours, with "Render Search Map"
  // on and Shift held; RenderDynamic: the occupancy, with "Render Dynamic
  // Search Map" on and Ctrl held.
  void Render(const CRect& viewport, const CPoint& viewPosition) const;
  void RenderDynamic(const CRect& viewport, const CPoint& viewPosition) const;

 private:
  size_t Index(int32_t cx, int32_t cy) const { return static_cast<size_t>(cy) * static_cast<size_t>(m_nWidth) + cx; }
  uint8_t TerrainOf(size_t i) const { return m_bEightBit ? static_cast<uint8_t>(m_terrain[i] >> 4) : m_terrain[i] & 0x0F; }
  uint8_t Hugged(size_t i, const uint8_t* table) const;
  void CountInto(uint8_t* grid, const CPoint& cell, int32_t size, bool yielding, int delta);
  CPoint FindOpen(int32_t x, int32_t y, const uint8_t* table, int32_t size, uint16_t facing) const;

  void CellRange(const CRect& viewport, const CPoint& view, CRect& cells) const;

  std::vector<uint8_t> m_terrain;
  // The bitmap's palette as draw colours (red in the low byte), copied at
  // load like the terrain.
  std::vector<uint32_t> m_palette;
  std::vector<uint8_t> m_occupancy;
  bool m_bEightBit = false;
};
