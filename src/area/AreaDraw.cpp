// CGameArea's drawing: the frame's draw order over tiles, objects and overlays, the fade, the walkable overlay and the light and height look-ups.
#include <algorithm>
#include <cmath>

#include "area/GameArea.h"
#include "area/effects/EffectWorld.h"
#include "framework/core/Options.h"
#include "framework/core/AppHost.h"
#include "game/GameServices.h"
#include "game/WorldScreenSeam.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "render/draw/DrawInterface.h"
#include "ui/WorldGuiSeam.h"

namespace {

constexpr uint32_t kSelectionColour = 0xFF00;
constexpr uint32_t kWalkableColour = 0xA08F8716;
constexpr int32_t kPickPartyMode = 1282;

// Palette colours come as (blue, green, red) in the low three bytes; the
// lighting works with red in the low byte.
uint32_t SwapRedBlue(uint32_t c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }

uint32_t Channel(uint32_t c, int shift) { return (c >> shift) & 0xFF; }

// The four samples of a cell: its own, right, lower, lower right. A
// neighbour outside the map takes the cell's own sample; a cell outside
// the map is held at its edge.
struct Samples {
  uint32_t s[4] = {};
};
bool Sample(CVidBitmap& map, int32_t cx, int32_t cy, Samples& out) {
  int32_t w = 0, h = 0;
  if (!map.GetImageSize(w, h) || w <= 0 || h <= 0) return false;
  cx = std::clamp(cx, 0, w - 1);
  cy = std::clamp(cy, 0, h - 1);
  uint32_t own = 0;
  if (!map.GetPixelColor(own, cx, cy)) return false;
  const int32_t nx[4] = {cx, cx + 1, cx, cx + 1}, ny[4] = {cy, cy, cy + 1, cy + 1};
  for (int i = 0; i < 4; ++i) {
    uint32_t c = own;
    if (nx[i] < w && ny[i] < h && !map.GetPixelColor(c, nx[i], ny[i])) c = own;
    out.s[i] = c & 0xFFFFFF;
  }
  return true;
}

// The viewport's effect surface serves the visual effects and projectiles
// for the length of one draw pass, unless another effect viewport is
// installed (a picture test's or the automation mode's own).
class CEffectSurfaceScope {
 public:
  explicit CEffectSurfaceScope(CGameArea* area) {
    IEffectViewport* own = AreaEffectSurface(area);
    if (own != nullptr && GetEffectViewport() == nullptr) {
      SetEffectViewport(own);
      m_installed = true;
    }
  }
  ~CEffectSurfaceScope() {
    if (m_installed) SetEffectViewport(nullptr);
  }
  CEffectSurfaceScope(const CEffectSurfaceScope&) = delete;
  CEffectSurfaceScope& operator=(const CEffectSurfaceScope&) = delete;

 private:
  bool m_installed = false;
};

void BeginUntexturedBlend() {
  DrawDisable(kDrawTexture2D);
  DrawEnable(kDrawBlend);
  DrawBlendFunc(6, 7);
}

}  // namespace

bool CGameArea::IsWalkableTerrain(uint8_t terrain) {
  switch (terrain & 0x0F) {
    case 0:
    case 8:
    case 10:
    case 12:
    case 13:
      return false;
    default:
      return true;
  }
}

void CGameArea::SetFade(uint16_t framesLeft, uint16_t total, uint32_t colour) {
  m_nFadeFrames = static_cast<int16_t>(framesLeft);
  m_nFadeTotal = static_cast<int16_t>(total);
  m_fadeColour = colour;
}

void CGameArea::RenderToTarget() {
  const CRect r = m_pDrawViewport->GetViewportRect();
  const int32_t w = r.right - r.left, h = r.bottom - r.top;
  DrawBeginRenderTarget(r.left, r.top, w, h, 0, 0, w, h);
  Render(m_pVideo);
  DrawEndRenderTarget();
  while (!m_specialDraw.IsEmpty()) {
    const int32_t id = m_specialDraw.RemoveHead();
    if (CAreaObject* obj = vortan::ResolveObject(id)) obj->Render(this, nullptr);
  }
}

void CGameArea::Render(CVideo* target) {
  if (!m_bAreaLoaded) return;
  IAreaDrawViewport& view = *m_pDrawViewport;
  CAreaViewScreens& screens = *m_pViewScreens;
  CMerGame* game = vortan::GetGame();
  const CEffectSurfaceScope effects(this);
  auto drawLayer = [this, target](int layer) {
    for (POSITION p = m_layers[layer].GetHeadPosition(); p != nullptr;) {
      CAreaObject* obj = vortan::ResolveObject(m_layers[layer].GetNext(p));
      if (obj != nullptr) obj->Render(this, target);
    }
  };
  // The first frame drawn of a newly shown area restarts the world's time
  // (activation stopped it) and ends the hold.
  auto endFrame = [this, game, &screens]() {
    if (m_nScrollHold == 0) return;
    if (game != nullptr && !screens.IsWorldPaused()) game->GetWorldTimer().StartTime();
    m_nScrollHold = 0;
  };
  if (m_nScrollHold > 0) {
    if (view.HasCachedTiles()) view.InvalidateTileCache();
    screens.SetWindStrength(m_nWindSpeed);
  }
  // A fade's first frame paints the colour alone.
  if (m_nFadeFrames > 0 && m_nFadeFrames >= m_nFadeTotal) {
    --m_nFadeFrames;
    view.PaintFade(target, m_fadeColour, 0);
    endFrame();
    return;
  }
  const int32_t direction = m_nKeyboardScroll != 0 ? m_nKeyboardScroll : m_nScrollDirection;
  const CPoint autoTarget = view.GetAutoScrollTarget();
  if ((autoTarget.x == -1 && autoTarget.y == -1) || m_nKeyboardScroll != 0 ||
      (m_nScrollDirection != 0 && m_nScrollDirection != 9)) {
    if (game == nullptr || game->m_nInteractionMode != kPickPartyMode)
      view.ScrollByDirection(static_cast<uint8_t>(direction));
  } else {
    view.ScrollToTarget();
  }
  drawLayer(3);
  // Door tiles reach the viewport with the doors (not kept here yet).
  if (view.DrawTiles(target, direction) != 2) {
    view.DrawFog(target);
    drawLayer(1);
    if (screens.IsAreaMapActive() && screens.DisplayExploredMap()) {
      const CPoint v = view.GetViewPosition();
      const float zoom = view.GetZoom();
      DrawWalkableOverlay(CRect(-v.x, -v.y, -v.x + int32_t(float(m_nAreaWidth) * zoom),
                                -v.y + int32_t(float(m_nAreaHeight) * zoom)));
    }
    drawLayer(0);
    drawLayer(2);
    if (GetOptionInt("Game Options", "Render Travel Regions", 0) != 0 && m_pScreens->IsWorldScreenActive() &&
        screens.WorldOverlayFlag())
      view.DrawTravelRegions(target);
    view.DrawTargetMarkers(target);
    view.DrawExploredMask(target);
    view.DrawWeather(target);
    view.DrawPointEffect(target);
    if (screens.IsAreaMapActive()) view.DrawScreenOutline(view.GetViewportRect(), kSelectionColour);
    if (GetOptionInt("Game Options", "Render Search Map", 0) != 0 && screens.IsShiftHeld())
      screens.DrawSearchMap(this, target, false);
    if (GetOptionInt("Game Options", "Render Dynamic Search Map", 0) != 0 && screens.IsCtrlHeld())
      screens.DrawSearchMap(this, target, true);
    DrawSelectionShape();
    if (m_nFadeFrames > 0) {
      const int32_t frames = m_nFadeFrames--;
      const int32_t total = m_nFadeTotal > 0 ? m_nFadeTotal : 1;
      view.PaintFade(target, m_fadeColour, static_cast<uint8_t>(255 - frames * 255 / total));
    }
  }
  endFrame();
}

// The drag selection: a rectangle in input mode 0, an ellipse around the
// press point in mode 3; a click (at most 8 pixels each way) draws nothing.
void CGameArea::DrawSelectionShape() {
  CMerGame* game = vortan::GetGame();
  if (game == nullptr || m_dragRect.left == -1) return;
  const int32_t dx = m_dragRect.right - m_dragRect.left, dy = m_dragRect.bottom - m_dragRect.top;
  if (std::abs(dx) <= 8 && std::abs(dy) <= 8) return;
  if (game->m_nInputMode == 0) {
    const CRect r(std::min(m_dragRect.left, m_dragRect.right), std::min(m_dragRect.top, m_dragRect.bottom),
                  std::max(m_dragRect.left, m_dragRect.right), std::max(m_dragRect.top, m_dragRect.bottom));
    m_pDrawViewport->DrawRect(r, kSelectionColour);
  } else if (game->m_nInputMode == 3) {
    const double sy = double(dy * 4 / 3);
    const int32_t r = int32_t(double(int32_t(std::sqrt(double(dx) * dx + sy * sy))) + 0.5);
    m_pDrawViewport->DrawEllipse(m_pressPoint, CPoint(r, r * 3 / 4), kSelectionColour);
  }
}

void CGameArea::DrawWalkableOverlay(const CRect& rect) {
  const int32_t mw = m_searchMap.m_nWidth, mh = m_searchMap.m_nHeight;
  if (mw < 2 || mh < 2) return;
  const int64_t rw = rect.right - rect.left, rh = rect.bottom - rect.top;
  // Points in half cells so that the edge midpoints stay integers.
  auto at = [&](int32_t hx, int32_t hy) {
    DrawVertex(rect.left + int32_t(hx * rw / (2 * int64_t(mw))), rect.top + int32_t(hy * rh / (2 * int64_t(mh))));
  };
  BeginUntexturedBlend();
  DrawSetColor(kWalkableColour);
  DrawBegin(kDrawTriangles);
  for (int32_t y = 0; y + 1 < mh; ++y) {
    for (int32_t x = 0; x + 1 < mw; ++x) {
      auto walk = [&](int32_t cx, int32_t cy) { return IsWalkableTerrain(m_searchMap.GetTerrainValue(CPoint(cx, cy))); };
      const int c = (walk(x, y) ? 1 : 0) | (walk(x, y + 1) ? 2 : 0) | (walk(x + 1, y + 1) ? 4 : 0) |
                    (walk(x + 1, y) ? 8 : 0);
      if (c == 0) continue;
      // Round the cell: top-left, left middle, bottom-left, bottom middle,
      // bottom-right, right middle, top-right, top middle. A corner inside
      // belongs to the shape, and so does the midpoint of an edge whose
      // corners differ; the shape is convex, so a fan fills it.
      const int32_t hx = 2 * x, hy = 2 * y;
      const int32_t ring[8][2] = {{hx, hy},         {hx, hy + 1},     {hx, hy + 2},     {hx + 1, hy + 2},
                                  {hx + 2, hy + 2}, {hx + 2, hy + 1}, {hx + 2, hy},     {hx + 1, hy}};
      const bool corner[4] = {(c & 1) != 0, (c & 2) != 0, (c & 4) != 0, (c & 8) != 0};
      int32_t shape[8][2];
      int n = 0;
      for (int i = 0; i < 8; ++i) {
        const bool keep = (i % 2 == 0) ? corner[i / 2] : corner[i / 2] != corner[(i / 2 + 1) % 4];
        if (!keep) continue;
        shape[n][0] = ring[i][0];
        shape[n][1] = ring[i][1];
        ++n;
      }
      for (int i = 1; i + 1 < n; ++i) {
        at(shape[0][0], shape[0][1]);
        at(shape[i][0], shape[i][1]);
        at(shape[i + 1][0], shape[i + 1][1]);
      }
    }
  }
  DrawEnd();
}

uint32_t CGameArea::GetLightingAt(const CPoint& p, uint8_t mode) {
  Samples day;
  if (mode == 2 || !Sample(m_lightBitmap, p.x / m_lightCell[0], p.y / m_lightCell[1], day)) return 0xFFFFFF;
  uint8_t flags = 1;
  if (m_pDrawViewport->HasOwnLightingFlags()) flags = m_pDrawViewport->GetLightingFlags();
  Samples night;
  const bool haveNight = (flags & 2) != 0 && m_pNightLightBitmap != nullptr &&
                         Sample(*m_pNightLightBitmap, p.x / m_lightCell[0], p.y / m_lightCell[1], night);
  Samples use = day;
  if (haveNight && (flags & 1) != 0) {
    const uint32_t b = m_pDrawViewport->GetDayNightBlend();
    for (int i = 0; i < 4; ++i) {
      uint32_t c = 0;
      for (int s = 0; s < 24; s += 8)
        c |= (((Channel(day.s[i], s) * b + Channel(night.s[i], s) * (255 - b)) >> 8) & 0xFF) << s;
      use.s[i] = c;
    }
  } else if (haveNight) {
    use = night;
  }
  const int32_t cw = m_lightCell[0], ch = m_lightCell[1];
  const uint32_t fx = uint32_t(((p.x % cw) + cw) % cw), fy = uint32_t(((p.y % ch) + ch) % ch);
  uint32_t out = 0;
  for (int s = 0; s < 24; s += 8) {
    const uint32_t top = (Channel(use.s[0], s) * (cw - fx) + Channel(use.s[1], s) * fx) / cw;
    const uint32_t bottom = (Channel(use.s[2], s) * (cw - fx) + Channel(use.s[3], s) * fx) / cw;
    out |= (((top * (ch - fy) + bottom * fy) / ch) & 0xFF) << s;
  }
  return SwapRedBlue(out);
}

int32_t CGameArea::GetHeightOffset(const CPoint& p, uint8_t mode) {
  if (mode == 2 || p.x < 0 || p.y < 0 || p.x > m_nAreaWidth || p.y > m_nAreaHeight) return 0;
  int32_t w = 0, h = 0;
  if (!m_heightBitmap.GetImageSize(w, h) || w <= 0 || h <= 0) return 0;
  // The far edge (inclusive) reads the last cell.
  const int32_t cx = std::min(p.x / m_lightCell[0], w - 1), cy = std::min(p.y / m_lightCell[1], h - 1);
  int32_t offset = std::clamp(8 - int32_t(m_heightBitmap.GetPixelValue(cx, cy)), -7, 7);
  if (mode == 0 && IsCellVisited(p) != 0) offset = std::max(offset - 7, -7);
  return offset;
}

// --- The screens' stand-in: the application's world screen where there is one.

bool CAreaViewScreens::IsWorldPaused() const {
  const vortan::WorldScreenSeam* world = vortan::CurrentGameServices().world;
  return m_bPaused || (world != nullptr && world->m_bPaused);
}

bool CAreaViewScreens::IsWorldGuiHidden() const { return m_bGuiHidden || vortan::IsWorldGuiHidden(); }

void CAreaViewScreens::HideWorldInterface() {
  ++m_nInterfaceHides;
  if (vortan::WorldScreenSeam* world = vortan::CurrentGameServices().world) world->HideInterface();
}

CPoint CAreaViewScreens::GetMousePosition() const {
  if (m_mouse.x != -1 || m_mouse.y != -1) return m_mouse;
  int32_t x = 0, y = 0;
  if (!vortan::GetAppHost().LastMousePosition(x, y)) return m_mouse;
  return CPoint(x, y);
}
