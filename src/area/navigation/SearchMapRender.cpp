// The search map's debug overlays and the modifier-state seam they read.
#include <SDL.h>

#include <algorithm>

#include "area/navigation/SearchMap.h"
#include "framework/core/Options.h"
#include "render/draw/Shapes.h"

namespace {
// Draws two debug overlays, one for the terrain colours and one for the occupancy, each only while
// its modifier key is held and its option is on. Both pick the visible cells with CellRange, place
// each with CellRect and leave the clipping to the draw call. The key state goes through a
// replaceable source.
ModifierStateSource g_modifierSource = nullptr;
}  // namespace

void SetModifierStateSource(ModifierStateSource source) { g_modifierSource = source; }

uint32_t GetModifierState() {
  return g_modifierSource != nullptr ? g_modifierSource() : static_cast<uint32_t>(SDL_GetModState());
}

void CAreaSearchMap::CellRange(const CRect& viewport, const CPoint& view, CRect& cells) const {
  const int32_t w = viewport.right - viewport.left, h = viewport.bottom - viewport.top;
  cells.left = std::max(view.x / kCellWidth - 1, 0);
  cells.top = std::max(view.y / kCellHeight - 1, 0);
  // All four bounds are inclusive, with one spare cell on each side for partly visible ones:
  // view.x = 100 and w = 640 give columns 5 to 47. An empty grid yields right = -1, so the loops
  // do not run.
  cells.right = std::min((view.x + std::max(w, 0)) / kCellWidth + 1, m_nWidth - 1);
  cells.bottom = std::min((view.y + std::max(h, 0)) / kCellHeight + 1, m_nHeight - 1);
}

namespace {
CRect CellRect(int32_t x, int32_t y, const CRect& viewport, const CPoint& view) {
  // With view.x = 100 and viewport.left = 20, column 10 starts at 160 - 100 + 20 = 80.
  const int32_t left = x * CAreaSearchMap::kCellWidth - view.x + viewport.left;
  const int32_t top = y * CAreaSearchMap::kCellHeight - view.y + viewport.top;
  return CRect(left, top, left + CAreaSearchMap::kCellWidth, top + CAreaSearchMap::kCellHeight);
}
}  // namespace

void CAreaSearchMap::Render(const CRect& viewport, const CPoint& view) const {
  if (!(GetModifierState() & KMOD_SHIFT) || GetOptionInt("Game Options", "Render Search Map", 0) == 0) return;
  CRect cells;
  CellRange(viewport, view, cells);
  for (int32_t y = cells.top; y <= cells.bottom; ++y)
    for (int32_t x = cells.left; x <= cells.right; ++x) {
      // This is the whole pixel and not just the terrain value, since the palette is indexed by
      // pixel. Pixels past the palette's end count as black and are not drawn.
      const size_t pixel = m_terrain[Index(x, y)];
      const uint32_t color = pixel < m_palette.size() ? m_palette[pixel] : 0;
      if ((color & 0xFFFFFF) == 0) continue;
      DrawFillRect(CellRect(x, y, viewport, view), viewport, (color & 0xFFFFFF) | 0xA0000000u);
    }
}

void CAreaSearchMap::RenderDynamic(const CRect& viewport, const CPoint& view) const {
  if (!(GetModifierState() & KMOD_CTRL) || m_occupancy.empty() ||
      GetOptionInt("Game Options", "Render Dynamic Search Map", 0) == 0)
    return;
  CRect cells;
  CellRange(viewport, view, cells);
  for (int32_t y = cells.top; y <= cells.bottom; ++y)
    for (int32_t x = cells.left; x <= cells.right; ++x) {
      const uint8_t o = m_occupancy[Index(x, y)];
      if (o == 0) continue;
      const CRect rect = CellRect(x, y, viewport, view);
      // Each condition that holds fills the cell again, in this order.
      if (o & kWallMark) DrawFillRect(rect, viewport, 0xAA00FF00u);
      // The count is at least 1 here, so the division is defined. Green fades as occupants pile
      // up: 255 for one, 85 for three.
      if (const uint32_t n = (o & kSolidMask) >> 4)
        DrawFillRect(rect, viewport, 0xAA000000u | 0xFF0000u | (255u / n) << 8);
      if (const uint32_t n = (o & kYieldingMask) >> 1)
        DrawFillRect(rect, viewport, 0xAA000000u | (255u / n) << 8 | 0xFFu);
      if (o & kMovementMark) DrawFillRect(rect, viewport, 0xAA00FFFFu);
    }
}
