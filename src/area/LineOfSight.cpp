// Straight lines over the search map: line of sight, the straight walk and the first free cell on a line.
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "area/GameArea.h"

namespace {

// dx² + (16 dy²) / 9: the y difference counts 4/3. Points come from files
// and messages, so any two int32 points must give a value, and far ones
// must not wrap into a small one that passes a range test: the sum
// saturates at INT64_MAX. A difference is below 2^32, so its square fits in
// 64 unsigned bits; 16 q / 9 is taken as 16 (q / 9) + 16 (q % 9) / 9, the
// same floor without forming 16 q.
int64_t IsoDistanceSquared(const CPoint& a, const CPoint& b) {
  constexpr uint64_t kFar = uint64_t(INT64_MAX);
  const int64_t dx = int64_t(b.x) - a.x, dy = int64_t(b.y) - a.y;
  const uint64_t ux = uint64_t(dx < 0 ? -dx : dx), uy = uint64_t(dy < 0 ? -dy : dy);
  const uint64_t x2 = ux * ux, q = uy * uy;
  if (x2 > kFar || q / 9 > kFar / 16) return INT64_MAX;
  const uint64_t y2 = (q / 9) * 16 + (q % 9) * 16 / 9;
  return y2 > kFar - x2 ? INT64_MAX : int64_t(x2 + y2);
}

CPoint CellOf(const CPoint& p) {
  // Negative pixels must not round toward cell 0; in 64 bits, as the
  // negation of INT32_MIN does not fit in 32.
  auto div = [](int32_t v, int32_t d) {
    const int64_t w = v;
    return int32_t(w >= 0 ? w / d : -((-w + d - 1) / d));
  };
  return {div(p.x, CAreaSearchMap::kCellWidth), div(p.y, CAreaSearchMap::kCellHeight)};
}

// The per-step increments of a cell walk along the longer axis.
void CellSteps(const CPoint& from, const CPoint& to, int32_t& sx, int32_t& sy) {
  int32_t dcx = to.x - from.x, dcy = to.y - from.y;
  if (std::abs(dcy) < std::abs(dcx)) {
    sx = dcx > 0 ? 1024 : -1024;
    sy = (dcy * 1024) / std::abs(dcx);
  } else {
    sy = dcy > 0 ? 1024 : -1024;
    sx = dcy != 0 ? (dcx * 1024) / std::abs(dcy) : 0;
  }
}

}  // namespace

uint8_t CGameArea::CheckLineOfSight(const CPoint& from, const CPoint& to, const uint8_t* table, uint8_t vision,
                                    int16_t range) const {
  int64_t r = range == 0 ? kDefaultSightRange : range;
  if (from == to) return 1;
  if (IsoDistanceSquared(from, to) > r * r) return 0;
  const CPoint a = CellOf(from), b = CellOf(to);
  if (!m_searchMap.Contains(a.x, a.y) || !m_searchMap.Contains(b.x, b.y)) return 0;
  if (a == b) return 1;
  if (vision && (!IsVisionCellExplored(from) || !IsVisionCellVisible(to))) return 0;
  if (table == nullptr) table = kDefaultTerrainTable;
  int32_t sx = 0, sy = 0;
  CellSteps(a, b, sx, sy);
  int32_t ax = a.x * 1024 + 512, ay = a.y * 1024 + 512;
  CPoint c = a;
  // The walk ends on the target cell at the latest after as many steps as
  // the longer axis has cells; the bound guards against rounding drift.
  for (int32_t guard = std::abs(b.x - a.x) + std::abs(b.y - a.y) + 2; guard > 0; --guard) {
    if (c == b) return 1;
    uint16_t value = 0;
    if (m_searchMap.GetCellCost(c.x, c.y, table, value, false) == 255) return 0;
    if (vision && !IsVisionCellExplored({c.x * CAreaSearchMap::kCellWidth, c.y * CAreaSearchMap::kCellHeight}))
      return 0;
    ax += sx;
    ay += sy;
    c = {ax >> 10, ay >> 10};
  }
  return 0;
}

uint8_t CGameArea::IsStraightPathClear(const CPoint& from, const CPoint& to, const uint8_t* table, int32_t size,
                                       uint8_t check) const {
  if (from == to) return 1;
  const int64_t d2 = IsoDistanceSquared(from, to);
  if (check && d2 > int64_t(kDefaultSightRange) * kDefaultSightRange) return 0;
  const CPoint a = CellOf(from), b = CellOf(to);
  if (!m_searchMap.Contains(a.x, a.y) || !m_searchMap.Contains(b.x, b.y)) return 0;
  if (a == b) return 1;
  if (check && (!IsVisionCellExplored(from) || !IsVisionCellVisible(to))) return 0;
  if (table == nullptr) table = kDefaultTerrainTable;
  const int64_t length = static_cast<int64_t>(std::sqrt(static_cast<double>(d2)) + 0.5);
  const int64_t n = length > 0 ? (length - 1 + 12) / 12 : 1;
  const int64_t ix = (int64_t(to.x - from.x) * 1024) / n, iy = (int64_t(to.y - from.y) * 1024) / n;
  int64_t ax = int64_t(from.x) * 1024, ay = int64_t(from.y) * 1024;
  for (int64_t i = 0; i < n; ++i) {
    ax += ix;
    ay += iy;
    // The last step lands on the target itself, whatever the rounding.
    CPoint p = i + 1 == n ? to : CPoint{static_cast<int32_t>(ax >> 10), static_cast<int32_t>(ay >> 10)};
    if (check && !IsVisionCellExplored(p)) return 0;
    uint16_t value = 0;
    if (m_searchMap.GetFootprintCost(CellOf(p), table, size, value, true) == 255) return 0;
  }
  return 1;
}

uint8_t CGameArea::FindPassablePointOnLine(CPoint& start, const CPoint& goal, int32_t size, int16_t budget) const {
  if (start == goal) return 0;
  int32_t sx = 0, sy = 0;
  CellSteps(start, goal, sx, sy);
  int32_t ax = start.x * 1024 + 512, ay = start.y * 1024 + 512;
  CPoint c = start;
  for (;;) {
    if (c == goal || budget < 1) return 0;
    --budget;
    CPoint centre{c.x * CAreaSearchMap::kCellWidth + 8, c.y * CAreaSearchMap::kCellHeight + 6};
    uint16_t value = 0;
    if (IsVisionCellExplored(centre) && m_searchMap.GetFootprintCost(c, kDefaultTerrainTable, size, value, true) != 255)
      break;
    ax += sx;
    ay += sy;
    c = {ax >> 10, ay >> 10};
  }
  if (c == goal) return 0;
  start = c;
  return 1;
}
