// CAreaSearchMap and CAreaVisionMap: the area's terrain grid and its explored/seen grid.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "framework/core/Geometry.h"

// Terrain per 16 x 12-pixel cell (values 0..15) with an occupancy mark.
// This form holds the grid that the area's line walks read; loading from
// the area's "SR" bitmap and the occupancy bookkeeping of moving creatures
// arrive with the search map's own work.
class CAreaSearchMap {
 public:
  static constexpr int32_t kCellWidth = 16;
  static constexpr int32_t kCellHeight = 12;

  void Init(int32_t width, int32_t height) {
    m_nWidth = width > 0 ? width : 0;
    m_nHeight = height > 0 ? height : 0;
    m_cells.assign(static_cast<size_t>(m_nWidth) * static_cast<size_t>(m_nHeight), 0);
  }
  void Clear() { Init(0, 0); }
  bool Contains(int32_t cx, int32_t cy) const { return cx >= 0 && cy >= 0 && cx < m_nWidth && cy < m_nHeight; }
  uint8_t GetTerrainValue(const CPoint& cell) const {
    return Contains(cell.x, cell.y) ? m_cells[Index(cell.x, cell.y)] & 0x0F : 0;
  }
  void SetTerrainValue(int32_t cx, int32_t cy, uint8_t value) {
    if (Contains(cx, cy)) m_cells[Index(cx, cy)] = static_cast<uint8_t>((m_cells[Index(cx, cy)] & 0xF0) | (value & 0x0F));
  }
  void SetOccupied(int32_t cx, int32_t cy, bool on) {
    if (Contains(cx, cy))
      m_cells[Index(cx, cy)] = static_cast<uint8_t>((m_cells[Index(cx, cy)] & 0x0F) | (on ? 0x10 : 0));
  }
  // The cell's cost through the table; 255 outside the map. With the
  // occupancy flag an occupied cell reads as terrain value 8.
  uint8_t GetCellCost(int32_t cx, int32_t cy, const uint8_t* table, uint16_t& outValue, bool occupancy) const {
    if (!Contains(cx, cy)) {
      outValue = 0;
      return 255;
    }
    uint8_t b = m_cells[Index(cx, cy)];
    outValue = (occupancy && (b & 0x10)) ? 8 : (b & 0x0F);
    return table[outValue];
  }
  // The footprint of a creature of `size`: the square of cells of that
  // radius around the cell; 255 when any of them is impassable.
  uint8_t GetFootprintCost(const CPoint& cell, const uint8_t* table, int32_t size, uint16_t& outValue,
                           bool occupancy) const {
    int32_t r = size > 1 ? size - 1 : 0;
    uint8_t worst = 0;
    outValue = 0;
    for (int32_t dy = -r; dy <= r; ++dy)
      for (int32_t dx = -r; dx <= r; ++dx) {
        uint16_t v = 0;
        uint8_t c = GetCellCost(cell.x + dx, cell.y + dy, table, v, occupancy);
        if (dx == 0 && dy == 0) outValue = v;
        if (c == 255) return 255;
        if (c > worst) worst = c;
      }
    return worst;
  }

  int32_t m_nWidth = 0;
  int32_t m_nHeight = 0;

 private:
  size_t Index(int32_t cx, int32_t cy) const { return static_cast<size_t>(cy) * m_nWidth + cx; }
  std::vector<uint8_t> m_cells;
};

// One u16 per 32 x 32-pixel cell: bit 15 explored, bits 0..14 the observers
// that see the cell now. Revealing around observers arrives with the
// vision map's own work; this form answers and sets the bits.
class CAreaVisionMap {
 public:
  static constexpr int32_t kCellSize = 32;
  static constexpr uint16_t kExplored = 0x8000;

  // Sized for an area of that many pixels: one cell more on each axis.
  void Init(int32_t areaWidth, int32_t areaHeight) {
    m_nWidth = areaWidth / kCellSize + 1;
    m_nHeight = areaHeight / kCellSize + 1;
    m_cells.assign(static_cast<size_t>(m_nWidth) * static_cast<size_t>(m_nHeight), 0);
  }
  void Clear() { m_cells.assign(m_cells.size(), 0); }
  // A negative point has no cell; -1 is outside every map.
  int32_t GetCellIndex(const CPoint& p) const {
    if (p.x < 0 || p.y < 0 || p.x / kCellSize >= m_nWidth) return -1;
    return p.x / kCellSize + (p.y / kCellSize) * m_nWidth;
  }
  bool IsCellExplored(int32_t index) const { return InMap(index) && (m_cells[static_cast<size_t>(index)] & kExplored); }
  bool IsCellVisible(int32_t index) const { return InMap(index) && (m_cells[static_cast<size_t>(index)] & 0x7FFF); }
  void SetCell(int32_t index, uint16_t value) {
    if (InMap(index)) m_cells[static_cast<size_t>(index)] = value;
  }

  int32_t m_nWidth = 0;
  int32_t m_nHeight = 0;

 private:
  bool InMap(int32_t index) const { return index >= 0 && static_cast<size_t>(index) < m_cells.size(); }
  std::vector<uint16_t> m_cells;
};
