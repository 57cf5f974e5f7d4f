// The viewport's blit operations for object renderers, its draw-mode flags, simple primitives and the cutting of frames behind wall polygons.
#include <algorithm>

#include "area/viewport/Meridian.h"
#include "game/MerGame.h"
#include "render/draw/Shapes.h"
#include "render/draw/Video.h"
#include "render/image/CVidCell.h"
#include "render/image/PixelBlocks.h"
#include "render/image/PolygonFill.h"
#include "render/image/VideoHelpers.h"

namespace {
// A wall group covers 640 by 480 world pixels. RenderWallOcclusion divides by these sizes to find
// the groups a rectangle touches.
constexpr int32_t kGroupWidth = 640, kGroupHeight = 480;
constexpr uint32_t kMirrorX = 0x10, kMirrorY = 0x20, kNoShadeSideTest = 0x400, kNoGreyscale = 0x800,
                   kNoSepia = 0x1000;
constexpr uint8_t kShadeWall = 0x01, kDoorPolygon = 0x02, kSkipFirstTwo = 0x04, kConvex = 0x08;
}  // namespace

// Adds the game's greyscale or sepia mode to a draw's flags. Greyscale wins when both are
// requested, but a draw that opts out of greyscale can still come out in sepia. With no game the
// flags pass through unchanged.
uint32_t CMeridian::DrawModeFlags(uint32_t flags) {
  const CMerGame* game = vortan::GetGame();
  if (game == nullptr) return flags;
  if (game->m_bGreyscaleRequest && !(flags & kNoGreyscale)) return flags | kGreyscale;
  if (game->m_bSepiaRequest && !(flags & kNoSepia)) return flags | kSepia;
  return flags;
}

// Shifts world coordinates to the screen by the draw position. With the viewport's left at 100 and
// the draw position at 250, world x 300 lands on screen x 150. Nothing is clipped here, so callers
// clip for themselves.
CRect CMeridian::MapWorldRect(const CRect& w) const {
  const int32_t dx = m_viewportRect.left - m_drawPosition.x, dy = m_viewportRect.top - m_drawPosition.y;
  return CRect(w.left + dx, w.top + dy, w.right + dx, w.bottom + dy);
}

// Only the low 24 bits are converted and corrected; the top byte of the colour is carried over
// untouched. Without a render target the colour comes back as given.
uint32_t CMeridian::Adjusted(uint32_t colour, bool convert) const {
  if (m_pRenderTarget == nullptr) return colour;
  uint32_t rgb = colour & 0xFFFFFF;
  if (convert) rgb = m_pRenderTarget->ConvertColor(rgb) & 0xFFFFFF;
  return (m_pRenderTarget->ApplyBrightnessContrast(rgb) & 0xFFFFFF) | (colour & 0xFF000000u);
}

int32_t CMeridian::BltFrameToViewport(const CRect& block, int32_t x, int32_t y, int32_t cx, int32_t cy,
                                      uint32_t flags) {
  // A view faded out completely has nothing to show, so the skipped draw counts as done. A missing
  // target, by contrast, reports 0.
  if (m_nFadeLevel == 0) return 1;
  if (m_pRenderTarget == nullptr) return 0;
  const CRect& r = m_viewportRect;
  return vortan::BltToSurface(*m_pRenderTarget, block, r.left - m_drawPosition.x + x, r.top - m_drawPosition.y + y,
                              cx, cy, r, flags)
             ? 1
             : 0;
}

int32_t CMeridian::BltFrameToViewportEx(const CRect& block, int32_t x, int32_t y, int32_t cx, int32_t cy,
                                        uint32_t flags, const CRect& clip) {
  if (m_nFadeLevel == 0) return 1;
  if (m_pRenderTarget == nullptr) return 0;
  // The hotspot of a mirrored frame is measured from the other side.
  const int32_t mcx = (flags & kMirrorX) ? RectW(block) - cx : cx;
  // For a block 64 wide with its hotspot at 20, the mirrored hotspot is 44. The mirrored values
  // only place the clip; the blit below still gets the plain cx and cy.
  const int32_t mcy = (flags & kMirrorY) ? RectH(block) - cy : cy;
  const CRect& r = m_viewportRect;
  CPoint s(r.left - m_viewPosition.x + x, r.top - m_viewPosition.y + y);
  if (s.x < r.left || s.x > r.right || s.y < r.top || s.y > r.bottom) s = CPoint(-1, -1);
  // The clip arrives relative to the frame's top-left corner, so it is moved to where that corner
  // falls on the screen.
  const CRect screenClip(clip.left + s.x - mcx, clip.top + s.y - mcy, clip.right + s.x - mcx, clip.bottom + s.y - mcy);
  return vortan::BltToSurface(*m_pRenderTarget, block, r.left - m_drawPosition.x + x, r.top - m_drawPosition.y + y,
                              cx, cy, screenClip, flags)
             ? 1
             : 0;
}

int32_t CMeridian::LockFxSurface(const CRect& block, uint32_t flags, const CPoint& p, const CPoint& centre) {
  (void)block, (void)flags, (void)p, (void)centre;
  return 1;  // the draw interface's lock accepts and does nothing
}

int32_t CMeridian::BeginFxSurface(const CRect& block, uint32_t flags) {
  if (m_pRenderTarget == nullptr) return 0;
  return m_pRenderTarget->BeginSurface(block, flags) ? 1 : 0;
}

// Draws a cell into the surface opened by BeginFxSurface. Unless bit 0x10000 is set, the cell's
// tint is converted for this one blit and then put back, so the cell can be drawn again without
// its tint being converted twice.
int32_t CMeridian::RenderToFxSurface(CVidCell& cell, int32_t x, int32_t y, uint32_t flags, int32_t option) {
  if (m_nFadeLevel == 0) return 1;
  if (m_pRenderTarget == nullptr) return 0;
  flags = DrawModeFlags(flags);
  const uint32_t tint = cell.m_tintColor;
  if (!(flags & 0x10000)) {
    if (flags & kGreyscale) {
      // The sum is divided by 4, not 3, so grey tints come out darker: white gives 765 / 4 = 191,
      // or 0xBFBFBF. The multiplication copies the value into all three channels.
      const uint32_t g = ((tint & 0xFF) + (tint >> 8 & 0xFF) + (tint >> 16 & 0xFF)) / 4;
      cell.m_tintColor = g * 0x010101u;
    } else {
      cell.m_tintColor = m_pRenderTarget->ConvertColor(tint);
    }
    flags |= 0x20000;
  }
  const bool ok = m_pRenderTarget->BltCell(cell, x, y, flags, option);
  // DrawModeFlags and the lines above leave bit 0x10000 as it was, so this test matches the
  // earlier one and the tint is restored exactly when it was changed, even if the blit failed.
  if (!(flags & 0x10000)) cell.m_tintColor = tint;
  return ok ? 1 : 0;
}

// Unlike RenderToFxSurface, this adds no greyscale or sepia mode and leaves the tint alone; the
// caller must have set up both.
int32_t CMeridian::BltCellPrepared(CVidCell& cell, int32_t x, int32_t y, uint32_t flags, int32_t option) {
  if (m_nFadeLevel == 0) return 1;
  if (m_pRenderTarget == nullptr) return 0;
  return m_pRenderTarget->BltCellPrepared(cell, x, y, flags, option) ? 1 : 0;
}

int32_t CMeridian::BltFxSurface(uint32_t flags, const CRect* rect, const CPoint& p) {
  (void)p;
  // A null rectangle means there is nothing to fill. RenderEffectFrame passes null and ignores the
  // 0.
  if (rect == nullptr || m_pRenderTarget == nullptr) return 0;
  return m_pRenderTarget->FillRect(flags, *rect, *rect) ? 1 : 0;
}

// Cuts the wall polygons standing in front of the point (px, py) out of the open surface, and
// returns their indices. Groups touched by rect supply the candidates; each must overlap rect and,
// if it is a shade wall, pass a side test.
std::vector<int32_t> CMeridian::RenderWallOcclusion(int32_t px, int32_t py, int32_t dy, const CPoint& centre,
                                                    const CRect& rect, bool flag, uint32_t flags) {
  std::vector<int32_t> cut;
  if (m_nFadeLevel == 0 || m_pWed == nullptr) return cut;
  const vortan::WedView v = View();
  const uint32_t mode = (flag ? 2u : 1u) | ((flags & kMirrorX) ? 4u : 0u) | ((flags & kMirrorY) ? 8u : 0u);
  // Rounded up so a partial group at the edge counts: an area 1000 wide has two groups across. The
  // ranges below are clamped to the grid, so a rectangle reaching outside the area is harmless to
  // the lookup.
  const int32_t across = (m_nAreaWidth + kGroupWidth - 1) / kGroupWidth;
  const int32_t down = (m_nAreaHeight + kGroupHeight - 1) / kGroupHeight;
  const int32_t gx0 = std::max(0, rect.left / kGroupWidth), gx1 = std::min(across - 1, rect.right / kGroupWidth);
  const int32_t gy0 = std::max(0, rect.top / kGroupHeight), gy1 = std::min(down - 1, rect.bottom / kGroupHeight);
  std::vector<int32_t> remembered;  // the first five polygons cut: never twice
  vortan::CompositionSurface& surface = vortan::TheSurface();
  for (int32_t gy = gy0; gy <= gy1; ++gy)
    for (int32_t gx = gx0; gx <= gx1; ++gx) {
      uint16_t first = 0, count = 0;
      if (!v.WallGroup(m_nAreaWidth, m_nAreaHeight, gx, gy, first, count)) continue;
      for (uint32_t i = 0; i < count; ++i) {
        const int32_t index = v.PolygonIndex(uint32_t(first) + i);
        vortan::WedWallPolygon poly;
        if (index < 0 || !v.WallPolygon(uint32_t(index), poly)) continue;  // outside the data: ignored
        if ((poly.flags & kDoorPolygon) || poly.vertexCount < 3) continue;
        if (poly.minX > rect.right || poly.maxX < rect.left || poly.minY > rect.bottom || poly.maxY < rect.top) continue;
        if (poly.flags & kShadeWall) {
          if (flags & kNoShadeSideTest) continue;
          int32_t ax = 0, ay = 0, bx = 0, by = 0;
          if (!v.Vertex(poly.firstVertex, ax, ay) || !v.Vertex(poly.firstVertex + 1, bx, by)) continue;
          // The edge is ordered left to right so that the sign of the test below does not depend
          // on the order in which the vertices are stored.
          if (bx < ax) std::swap(ax, bx), std::swap(ay, by);
          bool occludes = false;
          // A point above the first edge is behind the wall. For an edge from (0,100) to
          // (100,200), the point (50,100) gives 5000 and is cut, while (50,160) gives -1000 and is
          // not. A point on a sloping edge counts as behind, on a level one it does not, and a
          // vertical edge never occludes.
          if (ay == by)
            occludes = py < ay;
          else if (ax != bx)
            occludes = int64_t(ax - bx) * (py - ay) + int64_t(by - ay) * (px - ax) >= 0;
          if (!occludes) continue;
        }
        if (std::find(remembered.begin(), remembered.end(), index) != remembered.end()) continue;
        // One polygon can be listed by several groups. Once five are remembered, a later one met
        // again is cut and returned again.
        if (remembered.size() < 5) remembered.push_back(index);
        cut.push_back(index);
        // The index is already recorded, so the caller gets the list even when there is no surface
        // to cut.
        if (surface.pixels == nullptr) continue;
        std::vector<CPoint> outline;
        // The first two vertices are left out of the filled shape only; the side test above still
        // uses them as its edge.
        const uint32_t skip = (poly.flags & kSkipFirstTwo) ? 2 : 0;
        for (uint32_t k = skip; k < poly.vertexCount; ++k) {
          int32_t x = 0, y = 0;
          if (!v.Vertex(poly.firstVertex + k, x, y)) break;
          outline.emplace_back(x, y);
        }
        if (outline.size() < 3) continue;
        CPolygonFill fill;
        fill.SetPoints(outline.data(), int32_t(outline.size()));
        const CRect clip(rect.left, rect.top + dy, rect.right, rect.bottom + dy);
        const CPoint origin(centre.x + px, centre.y + py);
        if (poly.flags & kConvex)
          fill.FillConvex(surface.pixels, surface.pitch, clip, 0, mode, origin);
        else
          fill.Fill(surface.pixels, surface.pitch, clip, 0, mode, origin);
      }
    }
  return cut;
}

bool CMeridian::DrawEllipseAt(const CPoint& p, const CPoint& radii, uint32_t colour) {
  // An empty rectangle carries the point through the same shift that rectangles get.
  const CRect m = MapWorldRect(CRect(p.x, p.y, p.x, p.y));
  ::DrawEllipse(CPoint(m.left, m.top), radii.x, radii.y, Adjusted(colour));
  return true;
}

// Starting again replaces an effect still running, since there is one position and one step count.
void CMeridian::StartPointEffect(const CPoint& world) {
  m_pointEffect = world;
  m_nPointEffectSteps = kPointEffectSteps;
}

int32_t CMeridian::RenderPointEffect() {
  if (m_nPointEffectSteps <= 0) return 0;
  // Two rings, the outer one twice as wide, both widening step by step;
  // the ground is seen in perspective, so they are a quarter flatter.
  const int32_t r = 8 + 2 * (kPointEffectSteps - m_nPointEffectSteps);
  // At the full step count r is 8, giving rings of 8 by 6 and 4 by 3. Three steps later r is 14,
  // giving 14 by 10 and 7 by 5. The count is only read here, so repeated draws within a step look
  // the same.
  DrawEllipseAt(m_pointEffect, CPoint(r, r * 3 / 4), 0xFFFFFF);
  DrawEllipseAt(m_pointEffect, CPoint(r / 2, r * 3 / 8), 0xFFFFFF);
  return 1;
}

void CMeridian::DrawRectAt(const CRect& rect, uint32_t colour) {
  CRect m = MapWorldRect(rect);
  const CRect& r = m_viewportRect;
  // The outline includes its right and bottom edges, hence the -1 on those sides. A rectangle
  // partly outside is drawn with its cut sides along the viewport's border.
  m.left = std::max(m.left, r.left);
  m.top = std::max(m.top, r.top);
  m.right = std::min(m.right, r.right - 1);
  m.bottom = std::min(m.bottom, r.bottom - 1);
  if (m.right < m.left || m.bottom < m.top) return;
  DrawRectOutline(m, m, Adjusted(colour));
}

// Fills the polygon translucently, then outlines it. Two points give only an outline, and bounds
// limits just the block-wise fill, or suppresses filling when it lies off the view.
int32_t CMeridian::RenderObjectPolygon(const CPoint* points, int16_t count, const CRect& bounds, uint32_t colour) {
  if (points == nullptr || count < 2) return 0;
  if (m_nFadeLevel == 0) return 1;
  const CRect& r = m_viewportRect;
  const CPoint shift(r.left - m_drawPosition.x, r.top - m_drawPosition.y);
  std::vector<CPoint> screen;
  screen.reserve(size_t(count));
  for (int16_t i = 0; i < count; ++i) screen.emplace_back(points[i].x + shift.x, points[i].y + shift.y);
  CRect box = MapWorldRect(bounds);
  box.left = std::max(box.left, r.left);
  box.top = std::max(box.top, r.top);
  box.right = std::min(box.right, r.right - 1);
  box.bottom = std::min(box.bottom, r.bottom - 1);
  bool monotoneXY = false, monotoneY = false;
  IsPolygonMonotone(screen.data(), count, monotoneXY, monotoneY);
  if (count >= 3 && box.right >= box.left && box.bottom >= box.top) {
    if (monotoneXY) {
      // A polygon monotone on both axes is a fan from its first point.
      DrawTranslucentPolygon(screen.data(), count, 0, colour, CPoint());
    } else if (m_pRenderTarget != nullptr) {
      // Any other outline goes through the filler, one surface block at a time.
      CPolygonFill fill;
      fill.SetPoints(screen.data(), count);
      const CPoint max = vortan::GetMaxSurfaceSize();
      const uint32_t screenColour = m_pRenderTarget->ConvertRGBToScreen(colour & 0xFFFFFF);
      for (int32_t by = box.top; by <= box.bottom; by += max.y)
        for (int32_t bx = box.left; bx <= box.right; bx += max.x) {
          // The box includes its last pixel and the block does not, hence the + 1. With a box from
          // 0 to 299 and max.x at 256, the blocks run 0 to 256 and 256 to 300.
          const CRect block(bx, by, std::min(bx + max.x, box.right + 1), std::min(by + max.y, box.bottom + 1));
          // A block that cannot be opened is skipped alone; the other blocks and the outline are
          // still drawn.
          if (!m_pRenderTarget->BeginSurface(block, 0)) continue;
          vortan::CompositionSurface& s = vortan::TheSurface();
          for (int32_t y = 0; y < RectH(block); ++y)  // the block starts clear
            std::fill_n(s.pixels + int64_t(y) * (s.pitch / 4), RectW(block), 0u);
          m_pRenderTarget->FillPolygon(fill, block, screenColour, CPolygonFill::kTranslucent, CPoint(), false);
          m_pRenderTarget->EndSurface();
          m_pRenderTarget->BltToSurface(CRect(0, 0, RectW(block), RectH(block)), block.left, block.top, 0, 0, r, 0);
        }
    }
  }
  if (m_pRenderTarget != nullptr)
    m_pRenderTarget->DrawPolygonOutline(screen.data(), count, Adjusted(colour, true), r);
  else
    ::DrawPolygonOutline(screen.data(), count, r, colour, CPoint());
  return 1;
}

// Works out the glow per channel: the darker the tinted light, the stronger the glow, and results
// of 0x40 or less are dropped. Glow 32 over light 128 gives 63 + 32 = 95 and stays; over light 255
// it gives 32 and becomes 0.
uint32_t CMeridian::MixGroundGlow(uint32_t glow, uint32_t light, uint32_t tint) {
  // Without this exit, dark ground alone would produce a glow: light 0 already contributes 127.
  if ((glow & 0xFFFFFF) == 0) return 0;
  uint32_t out = 0;
  for (int s = 0; s < 24; s += 8) {
    uint32_t l = (light >> s) & 0xFF;
    // White is skipped because multiplying by 255 / 256 would darken the light slightly.
    if ((tint & 0xFFFFFF) != 0xFFFFFF) l = l * ((tint >> s) & 0xFF) / 256;
    const uint32_t g = std::min<uint32_t>(255, (255 - l) / 2 + ((glow >> s) & 0xFF));
    if (g > 0x40) out |= g << s;
  }
  return out;
}

// Draws the ground glow first, as a complete pass through the surface, then opens the surface for
// the effect's own frame and leaves it open for the caller to draw into.
int32_t CMeridian::RenderEffectFrame(const CRect& block, const CPoint& p, const CPoint& centre, int32_t radius,
                                     uint32_t glow, uint32_t light, uint32_t flags) {
  const uint32_t mixed = MixGroundGlow(glow, light, m_lastTint);
  CVidCell* cell = m_pGroundGlow;
  // Glow frames go up in radius steps of 5: radius 18 picks frame 3, and anything below 8 picks
  // frame 0. If the sequence or frame cannot be set, the glow is left out.
  if (mixed != 0 && cell != nullptr && cell->SequenceSet(0) && cell->FrameSet(uint16_t(std::max(0, (radius - 3) / 5)))) {
    int32_t w = 0, h = 0, cx = 0, cy = 0;
    if (cell->GetFrameSize(w, h) && cell->GetFrameCenterPoint(cx, cy)) {
      const CRect glowBlock(0, 0, w, h);
      const uint32_t glowFlags = flags | 0x200;
      const uint32_t tint = cell->m_tintColor;
      cell->m_tintColor = mixed;
      LockFxSurface(glowBlock, glowFlags, p, CPoint(cx, cy));
      if (BeginFxSurface(glowBlock, glowFlags)) {
        RenderToFxSurface(*cell, cx, cy, glowFlags, 0);
        // The walls must be cut after the cell is rendered and before the blit, because the cut
        // works on the surface's pixels.
        RenderWallOcclusion(p.x, p.y, 0, CPoint(cx, cy), CRect(p.x - cx, p.y - cy, p.x - cx + w, p.y - cy + h), false,
                            glowFlags);
        BltFxSurface(glowFlags, nullptr, p);
        BltFrameToViewport(glowBlock, p.x, p.y, cx, cy, glowFlags);
        ++m_nGroundGlows;
      }
      // The glow cell is a member used again by later effects, so its tint is restored even when
      // the surface could not be opened.
      cell->m_tintColor = tint;
    }
  }
  if (LockFxSurface(block, flags | 0x80, p, centre) != 0) BeginFxSurface(block, flags | 0x80);
  return 1;
}
