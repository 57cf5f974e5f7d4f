// The viewport's geometry: rectangles, clamping with margins and sidebars, point transforms, zoom, scrolling, shake and the frame step.
#include "area/viewport/Meridian.h"

#include <lua.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "area/GameArea.h"
#include "area/viewport/ViewportSeams.h"
#include "framework/core/Options.h"
#include "framework/core/ProcessContext.h"
#include "framework/core/Clock.h"
#include "game/CursorSeam.h"
#include "game/GameServices.h"
#include "game/WorldScreenSeam.h"
#include "game/MerGame.h"
#include "render/draw/ProcessVideo.h"
#include "render/draw/Video.h"
#include "render/image/CVidCell.h"
#include "ui/MenuEngine.h"
#include "ui/WorldGuiSeam.h"

namespace {
// These values are shared by every viewport in the process, so one resize changes the limits and
// the scroll scaling of all of them.
float g_minZoom = 0.5f, g_maxZoom = 3.0f;
int32_t g_screenWidth = 1024, g_screenHeight = 768, g_windowHeight = 768;

// The millisecond clock is cut to 32 bits and so wraps after about 49.7 days; the scroll steps
// test for a tick that ran backwards for this reason.
uint32_t NowTicks() { return uint32_t(vortan::ClockMilliseconds()); }
bool ShowBlackSpace() { return GetOptionInt("Graphics", "Show Black Space", 1) != 0; }

// Scales the origin as well as the size, cutting fractions toward zero. The viewport covers base
// size times zoom in world pixels, so a larger zoom value shows more of the area: a 1000-wide base
// at zoom 2 spans 2000.
CRect ScaleRect(const CRect& r, float zoom) {
  return CRect(int32_t(float(r.left) * zoom), int32_t(float(r.top) * zoom), int32_t(float(r.right) * zoom),
               int32_t(float(r.bottom) * zoom));
}

// Meridian_GetArea(name) through the Lua state, protected: an error, a
// missing function or a result that is not a number reads as 0, so drawing
// never stops on a script fault.
bool GetMenuArea(const char* item, double out[4]) {
  for (int i = 0; i < 4; ++i) out[i] = 0;
  lua_State* L = vortan::LuaState();
  if (L == nullptr) return false;
  // The stack height is kept so that each later exit can restore it, whatever the lookup or the
  // call left behind.
  const int top = lua_gettop(L);
  lua_getglobal(L, "Meridian_GetArea");
  if (!lua_isfunction(L, -1)) {
    lua_settop(L, top);
    return false;
  }
  lua_pushstring(L, item);
  // The call pops the function and its argument and pads or cuts the results to exactly four, so
  // on success they sit at top + 1 to top + 4. On failure one error value lies there instead, and
  // the final settop drops it.
  const bool ok = lua_pcall(L, 1, 4, 0) == 0;
  if (ok)
    for (int i = 0; i < 4; ++i) {
      int isNumber = 0;
      const lua_Number n = lua_tonumberx(L, top + 1 + i, &isNumber);
      out[i] = isNumber ? double(n) : 0.0;
    }
  lua_settop(L, top);
  return ok;
}
}  // namespace

// --- Process-wide state.

void CMeridian::ComputeZoomLimits(int32_t w, int32_t h) {
  // A 2048 x 1536 screen gives s = 2 and limits of 0.25 and 1.5. A size without a positive side
  // leaves the former limits in force.
  const float s = std::max(float(w) / 1024.0f, float(h) / 768.0f);
  if (s <= 0.0f) return;
  g_minZoom = 0.5f / s;
  g_maxZoom = 3.0f / s;
}
float CMeridian::MinZoom() { return g_minZoom; }
float CMeridian::MaxZoom() { return g_maxZoom; }
void CMeridian::SetZoomLimits(float minZoom, float maxZoom) {
  g_minZoom = minZoom;
  g_maxZoom = maxZoom;
}
void CMeridian::SetScreenSize(int32_t width, int32_t height, int32_t windowHeight) {
  g_screenWidth = width;
  g_screenHeight = height;
  // Without a positive window height the virtual height stands in, which makes the scroll speed
  // scale 1.
  g_windowHeight = windowHeight > 0 ? windowHeight : height;
  ComputeZoomLimits(width, height);
}
CPoint CMeridian::ScreenSize() { return CPoint(g_screenWidth, g_screenHeight); }
uint8_t& CMeridian::MessageScreenShown() {
  static uint8_t shown = 0;
  return shown;
}
uint32_t& CMeridian::MessageScreenEnd() {
  static uint32_t end = 0xFFFFFFFFu;
  return end;
}

CMeridian::CMeridian() {
  m_pGroundGlow = new CVidCell(CResRef("GRNDGLOW"));
  m_pEdgeCursor = new CVidCell(CResRef("CURSORS"));
  // The message screen state is process-wide, so constructing any viewport resets it for all of
  // them.
  MessageScreenShown() = 0;
  MessageScreenEnd() = 0xFFFFFFFFu;
  m_nMessageText = -1;
  ComputeZoomLimits(g_screenWidth, g_screenHeight);
}

CMeridian::~CMeridian() {
  // The tiles go first, while the rest of the object is still whole. The two cells are owned here,
  // and since copying is deleted they are freed once.
  if (m_bLoaded) UnloadTileSet();
  m_baseRect = m_viewportRect = CRect();
  m_fZoom = 1.0f;
  delete m_pGroundGlow;
  delete m_pEdgeCursor;
}

vortan::WedView CMeridian::View() const { return vortan::WedView::Of(m_pWed); }

// --- Rectangles and positions.

int32_t CMeridian::InitViewport(const CRect& rect) {
  // Needs a loaded tile set; otherwise nothing changes and 0 is returned.
  if (!m_bLoaded) return 0;
  m_baseRect = m_viewportRect = rect;
  // The extra tile covers a partly visible one at the edge: 1024 / 64 + 1 = 17.
  m_nTilesAcross = RectW(rect) / kTile + 1;
  m_nTilesDown = RectH(rect) / kTile + 1;
  m_viewPosition = m_drawPosition = CPoint(0, 0);
  m_smoothX = m_smoothY = 0;
  m_nFirstColumn = m_nFirstRow = 0;
  m_firstTileOffset = CPoint(0, 0);
  // -1 on all sides marks that no tile range is resident yet.
  m_residentTiles = m_secondTiles = CRect(-1, -1, -1, -1);
  m_bRectChanged = 1;
  m_bTilesDirty = 1;
  m_bDrawReady = 1;
  return 1;
}

int32_t CMeridian::SetViewportRect(const CRect& rect) {
  if (!m_bLoaded) return 0;
  const CRect old = m_viewportRect;
  m_baseRect = rect;
  m_viewportRect = ScaleRect(rect, m_fZoom);
  // A pending scroll target moves with the rectangle's origin, but not when it is unset (x is -1)
  // or already equals the draw position.
  if (m_autoScrollTarget.x != -1 && !(m_autoScrollTarget == m_drawPosition)) {
    m_autoScrollTarget.x += m_viewportRect.left - old.left;
    m_autoScrollTarget.y += m_viewportRect.top - old.top;
  }
  m_bRectChanged = 1;
  return 1;
}

// Returns -1 when the menu is closed or the world GUI hidden, which differs from 0 for an open
// item without width. The width is multiplied by the zoom to match the viewport's world pixels.
int32_t CMeridian::SidebarWidth(const char* menu, const char* item) {
  if (!IsMenuOnStack(menu) || vortan::IsWorldGuiHidden()) return -1;
  double a[4];
  GetMenuArea(item, a);
  return int32_t(a[2] * double(m_fZoom));
}

// Unlike SidebarWidth this neither checks a menu nor applies the zoom.
int32_t CMeridian::ItemHeight(const char* item) {
  double a[4];
  GetMenuArea(item, a);
  return int32_t(a[3]);
}

// Changes x and y in place so that rectangle r stays within the area plus its margins. With black
// space shown, a 2000-wide area and a 1000-wide view without sidebars allow x from -500 to 1500;
// without black space, 0 to 1000.
void CMeridian::ClampViewPosition(int32_t& x, int32_t& y, const CRect& r) {
  const bool black = ShowBlackSpace();
  const int32_t mx = black ? RectW(r) / 2 : 0, my = black ? RectH(r) / 2 : 0;
  int32_t left = mx, right = mx;
  const bool hidden = vortan::IsWorldGuiHidden();
  if (IsMenuOnStack("LEFT_SIDEBAR") && !hidden) {
    double a[4];
    GetMenuArea("leftSidebarBackground", a);
    // A sidebar's zoomed width is added to the black margin, so the area's edge can be scrolled
    // out from under it.
    left = int32_t(a[2] * double(m_fZoom) + double(mx));
  }
  if (IsMenuOnStack("RIGHT_SIDEBAR") && !hidden) {
    double a[4];
    GetMenuArea("rightSidebarBackground", a);
    right = int32_t(a[2] * double(m_fZoom) + double(mx));
  }
  bool clampedX = false, clampedY = false;
  if (x < -left) {
    x = -left;
    clampedX = true;
  }
  const int32_t boundX = m_nAreaWidth - RectW(r) + right;
  if (x > boundX) {
    // A negative bound means the area is narrower than the view, and half of it centres the area:
    // 600 wide in a 1000-wide view gives -400, so x becomes -200. This test must follow the left
    // one, whose result it may replace.
    x = boundX < 0 ? (boundX >> 1) : boundX;
    clampedX = true;
  }
  int32_t b = 0;
  if (IsMenuOnStack("WORLD_ACTIONBAR") && !hidden) {
    b = int32_t(m_fZoom * 60.0f);
    if (IsMenuOnStack("WORLD_QUICKLOOT")) b *= 2;
  }
  // The dialog is preferred over the messages panel, and its height is added to any action bar
  // height already in b.
  if (IsMenuOnStack("WORLD_DIALOG")) {
    double a[4];
    GetMenuArea("worldDialogBackground", a);
    b = int32_t(a[3] * double(m_fZoom) + double(b));
  } else if (IsMenuOnStack("WORLD_MESSAGES")) {
    double a[4];
    GetMenuArea("messagesRect", a);
    b = int32_t(a[3] * double(m_fZoom) + double(b));
  }
  // The bottom margin is the larger of panels and black space, not their sum as at the sides.
  const int32_t bottom = std::max(b, my);
  if (y < -my) {
    y = -my;
    clampedY = true;
  }
  const int32_t boundY = m_nAreaHeight - RectH(r) + bottom;
  if (y > boundY) {
    y = boundY < 0 ? (boundY >> 1) : boundY;
    clampedY = true;
  }
  // The fixed-point position and any pending target are pulled back to the limit too; otherwise
  // scrolling would go on from, or toward, a place the view cannot reach.
  if (clampedX) {
    m_smoothX = int64_t(x) * 10000;
    if (m_autoScrollTarget.x != -1) m_autoScrollTarget.x = x;
  }
  if (clampedY) {
    m_smoothY = int64_t(y) * 10000;
    if (m_autoScrollTarget.y != -1) m_autoScrollTarget.y = y;
  }
  if (clampedX || clampedY) {
    // kBlocked is the value that MoveView and ScrollByDirection treat as no direction.
    if (m_pArea != nullptr) m_pArea->m_nScrollDirection = kBlocked;
    if (vortan::CursorSeam* cursor = vortan::CurrentGameServices().cursor) cursor->SetCursor(6, false, -1);
  }
}

// With keepSmooth true the fixed-point position (1/10000 pixel) is rebuilt from the whole pixels.
// Callers that have just advanced it pass false to keep its fraction; a clamped axis is rewritten
// either way.
int32_t CMeridian::SetViewPosition(int32_t x, int32_t y, bool keepSmooth) {
  ClampViewPosition(x, y, m_viewportRect);
  m_viewPosition = CPoint(x, y);
  m_bPositionChanged = 1;
  if (keepSmooth) {
    m_smoothX = int64_t(x) * 10000;
    m_smoothY = int64_t(y) * 10000;
  }
  return 1;
}

// Call this after changing m_fZoom but before m_viewportRect is rescaled, because the old
// rectangle gives the centre to hold. View x 100 with width 1000 has its centre at 600; at width
// 2000 x becomes 600 - 1000 = -400, before clamping.
void CMeridian::KeepViewCentre() {
  const CRect old = m_viewportRect;
  const bool scrolling = m_autoScrollTarget.x != -1;
  CPoint centre(m_viewPosition.x + RectW(old) / 2, m_viewPosition.y + RectH(old) / 2);
  // The target is a top-left position like the view's, so it gets the same shift from old half
  // size to new half size.
  if (scrolling) {
    m_autoScrollTarget.x += RectW(old) / 2;
    m_autoScrollTarget.y += RectH(old) / 2;
  }
  m_viewportRect = ScaleRect(m_baseRect, m_fZoom);
  const int32_t hw = RectW(m_viewportRect) / 2, hh = RectH(m_viewportRect) / 2;
  if (scrolling) {
    m_autoScrollTarget.x -= hw;
    m_autoScrollTarget.y -= hh;
  }
  int32_t x = centre.x - hw, y = centre.y - hh;
  ClampViewPosition(x, y, m_viewportRect);
  m_viewPosition = CPoint(x, y);
  m_bPositionChanged = 1;
  m_smoothX = int64_t(x) * 10000;
  m_smoothY = int64_t(y) * 10000;
}

// Points outside the viewport give (-1, -1); points exactly on the right or bottom edge still
// count as inside.
CPoint CMeridian::WorldToScreen(int32_t x, int32_t y) const {
  const CRect& r = m_viewportRect;
  const CPoint s(r.left - m_viewPosition.x + x, r.top - m_viewPosition.y + y);
  if (s.x < r.left || s.x > r.right || s.y < r.top || s.y > r.bottom) return CPoint(-1, -1);
  return s;
}

CPoint CMeridian::ScreenToWorld(const CPoint& p) const {
  const CRect& r = m_viewportRect;
  if (p.x < r.left || p.x > r.right || p.y < r.top || p.y > r.bottom) return CPoint(-1, -1);
  // The menu test uses the stored mouse position, not p, so the answer depends on m_mouse being
  // current.
  if (IsPointOverMenuItem(m_mouse.x, m_mouse.y)) return CPoint(-1, -1);
  return CPoint(m_viewPosition.x - r.left + p.x, m_viewPosition.y - r.top + p.y);
}

CPoint CMeridian::ApplyZoomToPoint(const CPoint& p) const {
  const CRect& b = m_baseRect;
  const CRect& r = m_viewportRect;
  // An empty base rectangle has no scale to apply.
  if (RectW(b) == 0 || RectH(b) == 0) return p;
  // Maps the base rectangle proportionally onto the viewport: with a base of 0 to 1000 and a
  // viewport of 0 to 2000, x 250 becomes 500. The product is formed in 64 bits so that it cannot
  // overflow, and negative results become 0.
  const int64_t x = int64_t(RectW(r)) * (p.x - b.left) / RectW(b) + r.left;
  const int64_t y = int64_t(RectH(r)) * (p.y - b.top) / RectH(b) + r.top;
  return CPoint(int32_t(std::max<int64_t>(0, x)), int32_t(std::max<int64_t>(0, y)));
}

// Takes an unzoomed point and, unlike ScreenToWorld, tests neither the viewport's bounds nor the
// menus.
CPoint CMeridian::ScreenToWorldScaled(const CPoint& p) const {
  const CPoint q = ApplyZoomToPoint(p);
  return CPoint(m_viewPosition.x - m_viewportRect.left + q.x, m_viewPosition.y - m_viewportRect.top + q.y);
}

// --- Zoom.

void CMeridian::SetZoom(float z) {
  // Zero is not a zoom but a request to release the easing lock; the zoom itself stays.
  if (z == 0.0f) {
    m_bZoomLocked = 0;
    return;
  }
  vortan::WorldScreenSeam* world = vortan::CurrentGameServices().world;
  const bool mapMode = world != nullptr && world->m_bAreaMapZoom;
  const bool locked = GetOptionInt("Graphics", "Zoom Lock", 0) != 0;
  // The area map's zoom overrides the player's lock option, but the check below still refuses any
  // change while zoom is disabled.
  if ((locked || !m_bZoomEnabled) && !mapMode) {
    m_bZoomLocked = 0;
    m_fZoom = 1.0f;
    return;
  }
  if (!m_bZoomEnabled) return;
  m_bZoomLocked = 1;
  // Just the lower limit is applied here; ChangeZoomBy applies both.
  z = std::max(z, g_minZoom);
  if (z != m_fZoom) {
    m_fZoom = z;
    KeepViewCentre();
    if (CMerGame* game = vortan::GetGame()) game->m_nZoomPercent = uint32_t(m_fZoom * 100.0f);
  }
}

void CMeridian::ChangeZoomBy(float step) {
  if (!m_bZoomEnabled) return;
  const float z = m_fZoom + step;
  if (z < g_minZoom)
    SetZoom(g_minZoom);
  else if (z > g_maxZoom)
    SetZoom(g_maxZoom);
  else
    SetZoom(z);
}

// Each call halves the distance to the range 0.55 to 1.4, for example 1.8, then 1.6, then 1.5. It
// does nothing while an explicit zoom holds the lock.
void CMeridian::EaseZoom() {
  if (m_bZoomLocked) return;
  float z = m_fZoom;
  if (z < 0.55f) z -= (z - 0.55f) * 0.5f;
  if (z > 1.4f) z -= (z - 1.4f) * 0.5f;
  if (z != m_fZoom) {
    SetZoom(z);
    // SetZoom has just set the lock, which would stop the easing after a single step.
    m_bZoomLocked = 0;
  }
}

void CMeridian::EnableZoom(bool on) {
  // The zoom is saved and restored on a real change of state only; a second disabling call would
  // otherwise overwrite the saved zoom with 1.
  if (on != (m_bZoomEnabled != 0)) {
    if (!on) {
      m_fSavedZoom = m_fZoom;
      m_fZoom = 1.0f;
    } else {
      m_fZoom = m_fSavedZoom;
    }
    KeepViewCentre();
  }
  m_bZoomEnabled = on ? 1 : 0;
  if (CMerGame* game = vortan::GetGame()) game->m_bZoomEnabled = uint32_t(m_bZoomEnabled);
}

void CMeridian::ZoomToFitSize(int32_t width, int32_t height) {
  if (RectW(m_baseRect) == 0 || RectH(m_baseRect) == 0) return;
  // The smaller ratio keeps both sides within the given size: a 1000 x 500 base fitted to 2000 x
  // 1500 has ratios 2 and 3, so zoom 2 gives 2000 x 1000.
  SetZoom(std::min(float(width) / float(RectW(m_baseRect)), float(height) / float(RectH(m_baseRect))));
}

// --- Scrolling.

void CMeridian::ScrollByDirection(uint8_t d) {
  const CMerGame* game = vortan::GetGame();
  const double speed = game != nullptr ? double(game->GetScrollSpeed()) : 40.0;
  const double denominator = double(g_maxZoom) + 1.0 - double(m_fZoom);
  // SetZoom has no upper bound: past max + 1 the factor would divide by
  // zero or turn negative, so the view stands still there.
  const double scale = g_windowHeight > 0 ? double(g_screenHeight) / double(g_windowHeight) : 1.0;
  // k is the horizontal distance in pixels per 50 ms and grows with the zoom. Speed 40, maximum 3,
  // zoom 1 and equal heights give 40 / 3, cut to 13.
  const uint64_t k = denominator > 0.0 ? uint64_t(std::max(0.0, std::trunc(speed * scale / denominator))) : 0;
  const uint32_t now = NowTicks();
  uint32_t dt = now - m_nLastScrollTick;
  // A long pause or a clock that ran backwards counts as 500 ms, which bounds the jump.
  if (now < m_nLastScrollTick || dt > 500) dt = 500;
  // The tick is stored even when no direction is given, so the first real step after idling
  // measures a short time.
  m_nLastScrollTick = now;
  if (d == kNoDirection || d == kBlocked) return;
  // Manual scrolling cancels a timed scroll.
  m_autoScrollTarget = CPoint(-1, -1);
  m_smoothX = int64_t(m_viewPosition.x) * 10000;
  m_smoothY = int64_t(m_viewPosition.y) * 10000;
  // Vertical steps are three quarters of horizontal ones, and diagonals use 0.75 and 0.5. With k =
  // 13 and 50 ms, a straight step is 13 pixels across or 9.75 down.
  const int64_t straightX = int64_t(uint64_t(dt) * 10000 * k / 50), straightY = int64_t(uint64_t(dt) * 7500 * k / 50);
  const int64_t diagX = int64_t(uint64_t(dt) * 7500 * k / 50), diagY = int64_t(uint64_t(dt) * 5000 * k / 50);
  // Directions run clockwise from 1 (up) to 8 (up and left).
  switch (d) {
    case 1: m_smoothY -= straightY; break;
    case 2: m_smoothX += diagX, m_smoothY -= diagY; break;
    case 3: m_smoothX += straightX; break;
    case 4: m_smoothX += diagX, m_smoothY += diagY; break;
    case 5: m_smoothY += straightY; break;
    case 6: m_smoothX -= diagX, m_smoothY += diagY; break;
    case 7: m_smoothX -= straightX; break;
    case 8: m_smoothX -= diagX, m_smoothY -= diagY; break;
    default: return;
  }
  SetViewPosition(int32_t(m_smoothX / 10000), int32_t(m_smoothY / 10000), false);
}

void CMeridian::StartAutoScroll(const CPoint& target) {
  m_autoScrollTarget = target;
  // Restarting the tick keeps the time before this call out of the first timed step.
  m_nLastScrollTick = NowTicks();
  if (!ShowBlackSpace()) {
    const CMerGame* game = vortan::GetGame();
    const CGameArea* area = game != nullptr ? game->GetVisibleArea() : nullptr;
    const int32_t w = area != nullptr ? area->m_nAreaWidth : m_nAreaWidth;
    const int32_t h = area != nullptr ? area->m_nAreaHeight : m_nAreaHeight;
    // Clamping also turns a negative coordinate into 0, so it cannot be taken for the unset mark
    // -1.
    m_autoScrollTarget.x = std::clamp(m_autoScrollTarget.x, 0, std::max(0, w));
    m_autoScrollTarget.y = std::clamp(m_autoScrollTarget.y, 0, std::max(0, h));
  }
}

// The sign of speed picks the motion: 0 jumps at once, a negative value covers 1/|speed| of the
// remaining distance per call, and a positive one moves by elapsed time.
void CMeridian::AutoScrollStep(int32_t tx, int32_t ty, int16_t speed) {
  const CPoint before = m_viewPosition;
  const int32_t s = std::abs(int32_t(speed));
  auto jump = [&] {
    // Copies are clamped because the clamp writes through its references.
    int32_t x = tx, y = ty;
    ClampViewPosition(x, y, m_viewportRect);
    m_viewPosition = CPoint(x, y);
    m_bPositionChanged = 1;
    m_autoScrollTarget = CPoint(-1, -1);
  };
  if (speed == 0) {
    jump();
    m_smoothX = int64_t(m_viewPosition.x) * 10000;
    m_smoothY = int64_t(m_viewPosition.y) * 10000;
    return;
  }
  if (speed < 0) {
    // At speed -4 and 100 pixels away the step is 25. Once either axis's quotient reaches 0 the
    // view jumps to the target, as division alone would never arrive.
    const int32_t qx = (m_viewPosition.x - tx) / s, qy = (m_viewPosition.y - ty) / s;
    if (qx != 0 && qy != 0)
      SetViewPosition(m_viewPosition.x - qx, m_viewPosition.y - qy, true);
    else
      jump();
  } else {
    const uint32_t now = NowTicks();
    uint32_t dt = now - m_nLastScrollTick;
    if (now < m_nLastScrollTick || dt > 500) dt = 500;
    m_nLastScrollTick = now;
    const int64_t dx = int64_t(tx) * 10000 - m_smoothX, dy = int64_t(ty) * 10000 - m_smoothY;
    // A speed of 10 over 50 ms allows 10 pixels across, 7.5 down, and 7.5 by 5 on a diagonal.
    const int64_t f = int64_t(dt) * 10000 * s / 50, dd = int64_t(dt) * 7500 * s / 50, e = int64_t(dt) * 5000 * s / 50;
    auto toward = [](int64_t& v, int64_t step, int64_t delta) { v += delta < 0 ? -step : step; };
    if (std::llabs(dx) <= f && std::llabs(dy) <= dd) {
      // The fixed-point position is set before SetViewPosition, whose clamp may correct it; the
      // reverse order would undo that correction.
      m_smoothX = int64_t(tx) * 10000;
      m_smoothY = int64_t(ty) * 10000;
      SetViewPosition(tx, ty, false);
      m_autoScrollTarget = CPoint(-1, -1);
      return;
    }
    if (std::llabs(dx) <= f) {
      m_smoothX = int64_t(tx) * 10000;
      toward(m_smoothY, dd, dy);
    } else if (-dd <= dy && dy <= 6) {
      toward(m_smoothX, f, dx);
      m_smoothY = int64_t(ty) * 10000;
    } else {
      toward(m_smoothX, dd, dx);
      toward(m_smoothY, e, dy);
    }
    SetViewPosition(int32_t(m_smoothX / 10000), int32_t(m_smoothY / 10000), false);
  }
  // A view held at a limit, or steps smaller than a pixel, may leave the position unchanged. Ten
  // such steps in a row are tolerated and the next drops the target, so the scroll cannot hang.
  if (m_viewPosition == before) {
    if (m_nStallCounter >= 10) {
      m_nStallCounter = 0;
      m_autoScrollTarget = CPoint(-1, -1);
    } else {
      ++m_nStallCounter;
    }
  } else {
    m_nStallCounter = 0;
  }
}

void CMeridian::StartScreenShake(int32_t active, uint16_t duration, const CPoint& amplitude) {
  // A duration of 0 would divide by zero: it lasts one step.
  const int32_t d = duration == 0 ? 1 : duration;
  m_bShakeActive = active;
  // Amplitudes are kept in 1/1024 units so that the decay per step retains fractions: amplitude 8
  // over 16 steps is 8192 with a decay of 512. The decay is made positive while the amplitude
  // keeps its sign.
  m_shakeAmplitude = CPoint(amplitude.x * 1024, amplitude.y * 1024);
  m_shakeDecay = CPoint(std::abs(m_shakeAmplitude.x) / d, std::abs(m_shakeAmplitude.y) / d);
}

void CMeridian::MoveView(int32_t keyboard, int32_t edge) {
  // A timed scroll runs only without keyboard or edge input, and a blocked edge counts as none. It
  // comes before the interaction mode test, so that mode stops manual scrolling alone.
  if (m_autoScrollTarget.x != -1 && keyboard == 0 && (edge == 0 || edge == kBlocked)) {
    AutoScrollStep(m_autoScrollTarget.x, m_autoScrollTarget.y, m_nAutoScrollSpeed);
    return;
  }
  const CMerGame* game = vortan::GetGame();
  if (game != nullptr && game->m_nInteractionMode == 1282) return;
  ScrollByDirection(uint8_t(keyboard != 0 ? keyboard : edge));
}

void CMeridian::Update() {
  uint8_t& shown = MessageScreenShown();
  uint32_t& end = MessageScreenEnd();
  // The end tick 0xFFFFFFFF means no time limit, so such a screen is never closed here.
  if (shown && end != 0xFFFFFFFFu && NowTicks() >= end) {
    PopMenuByName("MESSAGE_SCREEN");
    shown = 0;
    end = 0xFFFFFFFFu;
  }
  if (m_nAreaCountdown != 0) --m_nAreaCountdown;
  if (m_nPointEffectSteps > 0) --m_nPointEffectSteps;
  if (m_bPositionChanged) {
    m_bPositionChanged = 0;
    if (m_pArea != nullptr) m_pArea->UpdateListenerPosition();  // sounds follow the view
  }
  // The screen fade is the video object's (a script's fade message sets
  // it); the visible area steps it once a frame and keeps its own level,
  // which its drawing reads, equal to it.
  CVideo* video = vortan::ProcessVideo();
  CMerGame* game = vortan::GetGame();
  // Only the viewport of the visible area steps the shared video fade, which would otherwise
  // advance once per updated viewport. The others move their own level by one per call, between 0
  // and 30.
  if (video != nullptr && m_pArea != nullptr && game != nullptr && game->GetVisibleArea() == m_pArea) {
    StepVideoFade(*video);
    m_bFadeOut = video->m_nFadeDirection != 0;
    m_nFadeLevel = video->m_nFadeCounter;
  } else if (m_bFadeOut) {
    if (m_nFadeLevel > 0) --m_nFadeLevel;
  } else if (m_nFadeLevel < 30) {
    ++m_nFadeLevel;
  }
}

IAnimationViewport& CMeridian::AnimationViewport() {
  // Built on first use and owned by this viewport, so the returned reference must not outlive it.
  if (!m_pAnimationViewport) m_pAnimationViewport = std::make_unique<vortan::CMeridianAnimationViewport>(*this);
  return *m_pAnimationViewport;
}
