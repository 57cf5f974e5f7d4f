// The viewport's adapters to the area, menu and animation seams, and their installation at start-up.
#include "area/viewport/ViewportSeams.h"

#include <algorithm>

#include "area/GameArea.h"
#include "area/viewport/TileSet.h"
#include "area/viewport/ViewportTestHooks.h"
#include "framework/core/ScreenMetrics.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "render/draw/ProcessVideo.h"
#include "render/draw/Video.h"

namespace vortan {

// --- The area's viewport.

CAreaMeridian::CAreaMeridian(CGameArea* area) : m_pArea(area), m_draw(m_meridian, *area) {
  m_meridian.m_pArea = area;
  // The area keeps the address of a member, so this object must stay where it is; copying is
  // deleted for the same reason.
  if (area != nullptr) area->m_pDrawViewport = &m_draw;
}

// The area outlives its viewport by a few members: its drawing goes back to
// the stand-in, which it owns itself.
CAreaMeridian::~CAreaMeridian() {
  // The shown view may be this m_meridian. Its pointer has to be dropped before the member dies,
  // or the world screen's draw and update calls would use a destroyed viewport.
  ForgetShownAreaViewport(&m_meridian);
  // Only our own drawing side is replaced; one that somebody else has attached since stays in
  // place.
  if (m_pArea != nullptr && m_pArea->m_pDrawViewport == &m_draw) m_pArea->m_pDrawViewport = &m_pArea->m_ownDrawViewport;
}

// Null tells the caller to use m_meridian, either because it is set up or because there is no area
// to ask. The const queries go through here; the setters make the same choice themselves, since
// this pointer is const.
const IAreaViewport* CAreaMeridian::StandIn() const {
  return IsSetUp() || m_pArea == nullptr ? nullptr : &m_pArea->m_ownViewport;
}

void CAreaMeridian::GetViewPosition(int32_t& x, int32_t& y) const {
  if (const IAreaViewport* s = StandIn()) return s->GetViewPosition(x, y);
  m_meridian.GetViewPosition(x, y);
}

CPoint CAreaMeridian::ScreenToWorld(const CPoint& screen) const {
  if (const IAreaViewport* s = StandIn()) return s->ScreenToWorld(screen);
  return m_meridian.ScreenToWorld(screen);
}

bool CAreaMeridian::IsInViewportRect(const CPoint& s) const {
  if (const IAreaViewport* own = StandIn()) return own->IsInViewportRect(s);
  const CRect& r = m_meridian.m_viewportRect;
  return s.x >= r.left && s.x < r.right && s.y >= r.top && s.y < r.bottom;
}

CPoint CAreaMeridian::ClampToViewportRect(const CPoint& s) const {
  if (const IAreaViewport* own = StandIn()) return own->ClampToViewportRect(s);
  const CRect& r = m_meridian.m_viewportRect;
  // std::clamp needs its low bound not above its high one, which max ensures for an empty
  // rectangle. With left 0 and right 800, x = 900 becomes 799; with left and right both 10, every
  // x becomes 10.
  return CPoint(std::clamp(s.x, r.left, std::max(r.left, r.right - 1)),
                std::clamp(s.y, r.top, std::max(r.top, r.bottom - 1)));
}

void CAreaMeridian::ScrollStep() {
  // Before a layout is loaded the area keeps the view size it has, while the viewport's Update
  // still runs.
  if (m_pArea != nullptr && m_meridian.m_bLoaded) {
    m_pArea->m_nViewWidth = RectW(m_meridian.m_viewportRect);
    m_pArea->m_nViewHeight = RectH(m_meridian.m_viewportRect);
  }
  m_meridian.Update();
}

void CAreaMeridian::ReleaseTiles() {
  m_meridian.ReleaseResidentTiles();
  m_meridian.m_bRectChanged = 1;  // the next frame takes the visible tiles again
}

void CAreaMeridian::SetViewPosition(int32_t x, int32_t y, bool final) {
  if (!IsSetUp()) {
    if (m_pArea != nullptr) m_pArea->m_ownViewport.SetViewPosition(x, y, final);
    return;
  }
  m_meridian.SetViewPosition(x, y, final);
}

CRect CAreaMeridian::GetViewportRect() const {
  if (const IAreaViewport* s = StandIn()) return s->GetViewportRect();
  return m_meridian.m_viewportRect;
}

float CAreaMeridian::GetZoom() const {
  if (const IAreaViewport* s = StandIn()) return s->GetZoom();
  return m_meridian.m_fZoom;
}

void CAreaMeridian::SetZoom(float zoom) {
  if (!IsSetUp()) {
    if (m_pArea != nullptr) m_pArea->m_ownViewport.SetZoom(zoom);
    return;
  }
  m_meridian.SetZoom(zoom);
}

void CAreaMeridian::ZoomToFitSize(int32_t width, int32_t height) {
  if (IsSetUp())
    m_meridian.ZoomToFitSize(width, height);
  else if (m_pArea != nullptr)
    m_pArea->m_ownViewport.ZoomToFitSize(width, height);
}

void CAreaMeridian::StoreDefaultZoom() {
  if (IsSetUp())
    m_meridian.StoreDefaultZoom();
  else if (m_pArea != nullptr)
    m_pArea->m_ownViewport.StoreDefaultZoom();
}

void CAreaMeridian::ResetZoom() {
  if (IsSetUp())
    m_meridian.ResetZoom();
  else if (m_pArea != nullptr)
    m_pArea->m_ownViewport.ResetZoom();
}

bool CAreaMeridian::LayOutTiles(CWedResource* wed, uint16_t areaFlags, uint8_t lighting) {
  if (m_meridian.LoadTileSet(wed, areaFlags, lighting) == 0) return false;
  m_meridian.SetTileCache(&GameTileCache());
  const CVideo* video = ProcessVideo();
  // Without a video, or with a drawable height not above 0, the virtual height stands in. A
  // drawable height of 1440 is passed on as it is; a height of 0 gives g_nVirtualHeight, so window
  // and virtual screen count as equally high.
  const int32_t windowHeight = video != nullptr && video->m_nDrawableHeight > 0 ? video->m_nDrawableHeight : g_nVirtualHeight;
  CMeridian::SetScreenSize(g_nVirtualWidth, g_nVirtualHeight, windowHeight);
  return m_meridian.InitViewport(CRect(0, 0, g_nVirtualWidth, g_nVirtualHeight)) != 0;
}

// The viewport is returned even before its set-up, unlike in MenuViewport, so a caller can lay it
// out itself, as the TestHook_ShowArea command does.
CMeridian* AreaMeridian(CGameArea* area) {
  if (area == nullptr) return nullptr;
  auto* own = dynamic_cast<CAreaMeridian*>(area->m_pViewport);
  return own != nullptr ? &own->Meridian() : nullptr;
}

// --- Animations.

void CMeridianAnimationViewport::LockFxSurface(const CRect& surface, uint32_t flags, const CPoint& position,
                                               const CPoint& reference) {
  // BeginFxSurface takes no arguments and uses what is stored here, so each lock must come before
  // its begin step; a second lock replaces the block and flags of the first.
  m_block = surface;
  m_flags = flags;
  m_meridian.LockFxSurface(surface, flags, position, reference);
}

bool CMeridianAnimationViewport::BeginFxSurface() { return m_meridian.BeginFxSurface(m_block, m_flags) != 0; }

void CMeridianAnimationViewport::RenderToFxSurface(CVidCell& cell, const CPoint& at, uint32_t flags, int32_t alpha) {
  m_meridian.RenderToFxSurface(cell, at.x, at.y, flags, alpha);
}

void CMeridianAnimationViewport::RenderWallOcclusion(const CPoint& position, int32_t z, const CPoint& reference,
                                                     const CRect& occlusion, int32_t wall, uint32_t flags) {
  m_meridian.RenderWallOcclusion(position.x, position.y, z, reference, occlusion, wall != 0, flags);
}

void CMeridianAnimationViewport::BltFxSurface(uint32_t flags, const CRect* markerRect, const CPoint* markerPoint) {
  // A missing marker point becomes a default CPoint, because the viewport takes the point by value
  // or reference; the marker rectangle stays a pointer and is passed on even when null.
  m_meridian.BltFxSurface(flags, markerRect, markerPoint != nullptr ? *markerPoint : CPoint());
}

void CMeridianAnimationViewport::BltFrameToViewport(const CRect& surface, const CPoint& position,
                                                    const CPoint& reference, uint32_t flags) {
  m_meridian.BltFrameToViewport(surface, position.x, position.y, reference.x, reference.y, flags);
}

void CMeridianAnimationViewport::BltFrameToViewportEx(const CRect& surface, const CPoint& position,
                                                      const CPoint& reference, uint32_t flags, const CRect& clip) {
  m_meridian.BltFrameToViewportEx(surface, position.x, position.y, reference.x, reference.y, flags, clip);
}

// --- Menus.

namespace {

// The game named by the current services comes first, and the global one is asked only when they
// name none. Null means there is no game or it has no visible area.
CGameArea* VisibleArea() {
  const CMerGame* game = CurrentGameServices().game;
  if (game == nullptr) game = GetGame();
  return game != nullptr ? game->GetVisibleArea() : nullptr;
}

// The shown view wins without a set-up check. The visible area's viewport counts only once it is
// set up; otherwise null sends the callers to the area's m_viewPosition field.
CMeridian* MenuViewport() {
  if (CMeridian* shown = ShownAreaViewport()) return shown;
  CGameArea* area = VisibleArea();
  auto* own = area != nullptr ? dynamic_cast<CAreaMeridian*>(area->m_pViewport) : nullptr;
  return own != nullptr && own->IsSetUp() ? &own->Meridian() : nullptr;
}

// The constructor attaches the drawing side to the area, so the caller has nothing to connect
// beyond taking ownership.
std::unique_ptr<IAreaViewport> MakeAreaViewport(CGameArea& area) { return std::make_unique<CAreaMeridian>(&area); }

}  // namespace

bool CMeridianWorldViewport::GetViewPosition(int32_t& x, int32_t& y) {
  if (CMeridian* m = MenuViewport()) {
    m->GetViewPosition(x, y);
    return true;
  }
  CGameArea* area = VisibleArea();
  // With no viewport and no area, x and y are left untouched, so the caller must look at the
  // result before using them.
  if (area == nullptr) return false;
  x = area->m_viewPosition.x;
  y = area->m_viewPosition.y;
  return true;
}

void CMeridianWorldViewport::SetViewPosition(int32_t x, int32_t y, bool smooth) {
  if (CMeridian* m = MenuViewport()) {
    m->SetViewPosition(x, y, smooth);
    return;
  }
  // The field has no scrolling of its own, so smooth plays no part here and the position changes
  // at once. Without a visible area the call does nothing.
  if (CGameArea* area = VisibleArea()) area->m_viewPosition = CPoint(x, y);
}

void InstallAreaViewports() {
  // Made on the first call and not deleted, so the pointer given to the menus stays valid to the
  // end of the process; a repeated call installs the same object again.
  static CMeridianWorldViewport* world = new CMeridianWorldViewport;
  SetAreaViewportFactory(MakeAreaViewport);
  ui::SetWorldViewport(world);
  SetAreaEffectSurfaceSource([](CGameArea* area) -> IEffectViewport* {
    auto* own = dynamic_cast<CAreaMeridian*>(area->m_pViewport);
    return own != nullptr ? own->EffectSurface() : nullptr;
  });
}

}  // namespace vortan
