// CAreaSearchMap (navigation/SearchMap.h) and CAreaVisionMap: the area's terrain grid and its explored/seen grid.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "area/navigation/SearchMap.h"
#include "framework/core/Geometry.h"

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

  // The explored cells as the area file keeps them: one bit per cell in
  // row order, the first cell in the lowest bit of the first byte.
  std::vector<uint8_t> GetExploredBitmask() const {
    std::vector<uint8_t> mask((m_cells.size() + 7) / 8, 0);
    for (size_t i = 0; i < m_cells.size(); ++i)
      if (m_cells[i] & kExplored) mask[i / 8] = uint8_t(mask[i / 8] | (1u << (i % 8)));
    return mask;
  }
  // Reveals the cells whose centres lie within the radius of the point:
  // explored, and seen by the observer bits. The sight lines over the
  // terrain arrive with the vision map's own work; the table is what they
  // will read.
  void RevealAround(const CPoint& p, uint16_t observerBits, const uint8_t* terrainTable, int32_t radius) {
    (void)terrainTable;
    if (m_nWidth <= 0 || radius < 0) return;
    const int64_t r2 = int64_t(radius) * radius;
    for (int32_t cy = 0; cy < m_nHeight; ++cy)
      for (int32_t cx = 0; cx < m_nWidth; ++cx) {
        const int64_t dx = int64_t(cx) * kCellSize + kCellSize / 2 - p.x;
        const int64_t dy = int64_t(cy) * kCellSize + kCellSize / 2 - p.y;
        if (dx * dx + dy * dy > r2) continue;
        uint16_t& c = m_cells[size_t(cy) * size_t(m_nWidth) + size_t(cx)];
        c = uint16_t(c | kExplored | (observerBits & 0x7FFF));
      }
  }

  int32_t m_nWidth = 0;
  int32_t m_nHeight = 0;

 private:
  bool InMap(int32_t index) const { return index >= 0 && static_cast<size_t>(index) < m_cells.size(); }
  std::vector<uint16_t> m_cells;
};
