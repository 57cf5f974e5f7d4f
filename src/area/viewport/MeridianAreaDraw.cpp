// The viewport's side of the area's draw pass and lighting.
#include "area/viewport/MeridianAreaDraw.h"

#include "area/GameArea.h"
#include "area/viewport/Meridian.h"
#include "render/draw/Shapes.h"

CRect CMeridianAreaDraw::GetViewportRect() const { return m_view.m_viewportRect; }
CPoint CMeridianAreaDraw::GetViewPosition() const { return m_view.m_viewPosition; }
float CMeridianAreaDraw::GetZoom() const { return m_view.m_fZoom; }
bool CMeridianAreaDraw::HasCachedTiles() const { return m_view.m_residentTiles != CRect(-1, -1, -1, -1); }
void CMeridianAreaDraw::InvalidateTileCache() { m_view.InvalidateTileCache(); }
void CMeridianAreaDraw::PaintFade(CVideo*, uint32_t, uint8_t) { m_view.PaintFade(); }
CPoint CMeridianAreaDraw::GetAutoScrollTarget() const { return m_view.m_autoScrollTarget; }
void CMeridianAreaDraw::ScrollByDirection(uint8_t direction) { m_view.ScrollByDirection(direction); }
void CMeridianAreaDraw::ScrollToTarget() {
  m_view.ScrollToTarget(m_view.m_autoScrollTarget.x, m_view.m_autoScrollTarget.y, m_view.m_nAutoScrollSpeed);
}
int32_t CMeridianAreaDraw::DrawTiles(CVideo* target, int32_t) { return m_view.DrawTiles(target); }
void CMeridianAreaDraw::DrawFog(CVideo*) {}
void CMeridianAreaDraw::DrawTravelRegions(CVideo*) { m_view.DrawTravelRegions(m_area.m_searchMap); }
void CMeridianAreaDraw::DrawTargetMarkers(CVideo* target) { m_view.DrawTargetMarkers(target); }
void CMeridianAreaDraw::DrawExploredMask(CVideo*) { m_view.DrawExploredMask(); }
void CMeridianAreaDraw::DrawWeather(CVideo*) {}
void CMeridianAreaDraw::DrawRect(const CRect& world, uint32_t colour) { m_view.DrawRect(world, colour); }
void CMeridianAreaDraw::DrawEllipse(const CPoint& world, const CPoint& radii, uint32_t colour) {
  m_view.DrawEllipse(world, radii, colour);
}
void CMeridianAreaDraw::DrawScreenOutline(const CRect& screen, uint32_t colour) {
  DrawRectOutline(screen, screen, colour);
}
bool CMeridianAreaDraw::HasOwnLightingFlags() const { return (m_view.m_areaFlags & CMeridian::kFlagNightTiles) != 0; }
uint8_t CMeridianAreaDraw::GetLightingFlags() const { return m_view.m_nLightingState; }
uint8_t CMeridianAreaDraw::GetDayNightBlend() const { return m_view.m_nTransitionProgress; }
bool CMeridianAreaDraw::HasDayNightFlag() const { return (m_view.m_areaFlags & CMeridian::kFlagDayNight) != 0; }
void CMeridianAreaDraw::SwitchToDayLighting() { m_view.SwitchToDayLighting(); }
void CMeridianAreaDraw::SwitchToNightLighting() { m_view.SwitchToNightLighting(); }
void CMeridianAreaDraw::StartDawnTransition(uint8_t level, bool flag) { m_view.StartDayNightTransition(level, flag); }
void CMeridianAreaDraw::StartDuskTransition(uint8_t level, bool flag) { m_view.StartDuskTransition(level, flag); }
// The video object keeps no tint of its own here: the tile pass takes the
// view's tint every frame, so there is nothing to hand over.
void CMeridianAreaDraw::ApplyTintToVideo() {}
