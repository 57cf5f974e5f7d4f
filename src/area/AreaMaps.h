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

  int32_t m_nWidth = 0;
  int32_t m_nHeight = 0;

 private:
  bool InMap(int32_t index) const { return index >= 0 && static_cast<size_t>(index) < m_cells.size(); }
  std::vector<uint16_t> m_cells;
};
