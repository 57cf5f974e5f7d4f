// The viewport's side of the area's draw pass and lighting.
#include "area/viewport/MeridianAreaDraw.h"

#include "area/GameArea.h"
#include "area/objects/DoorTileStates.h"
#include "area/viewport/Meridian.h"
#include "area/viewport/ViewportTestHooks.h"
#include "area/viewport/WeatherTestHooks.h"
#include "render/draw/Shapes.h"
#include "render/image/CVidCell.h"

// Until the viewport has a layout (InitViewport), the view questions go to
// the area's stand-in, as the area's own viewport seam does.
bool CMeridianAreaDraw::Ready() const { return m_view.m_bDrawReady != 0; }
CRect CMeridianAreaDraw::GetViewportRect() const {
  return Ready() ? m_view.m_viewportRect : m_area.m_ownDrawViewport.GetViewportRect();
}
CPoint CMeridianAreaDraw::GetViewPosition() const {
  return Ready() ? m_view.m_viewPosition : m_area.m_ownDrawViewport.GetViewPosition();
}
float CMeridianAreaDraw::GetZoom() const { return Ready() ? m_view.m_fZoom : m_area.m_ownDrawViewport.GetZoom(); }
bool CMeridianAreaDraw::HasCachedTiles() const { return m_view.m_residentTiles != CRect(-1, -1, -1, -1); }
void CMeridianAreaDraw::InvalidateTileCache() { m_view.InvalidateTileCache(); }
void CMeridianAreaDraw::PaintFade(CVideo*, uint32_t, uint8_t) { m_view.PaintFade(); }
CPoint CMeridianAreaDraw::GetAutoScrollTarget() const { return m_view.m_autoScrollTarget; }
void CMeridianAreaDraw::ScrollByDirection(uint8_t direction) { m_view.ScrollByDirection(direction); }
void CMeridianAreaDraw::ScrollToTarget() {
  m_view.ScrollToTarget(m_view.m_autoScrollTarget.x, m_view.m_autoScrollTarget.y, m_view.m_nAutoScrollSpeed);
}
// The doors' and tiled objects' wanted states reach the tiles first, once
// the view has its tiles (a layout loaded later starts from the file's).
int32_t CMeridianAreaDraw::DrawTiles(CVideo* target, int32_t) {
  if (Ready()) ApplyDoorTileStates(m_area, &m_view);
  return m_view.DrawTiles(target);
}
// The fog of war over the area's own vision map.
void CMeridianAreaDraw::DrawFog(CVideo*) { m_view.RenderVisibilityShading(m_area.m_visionMap); }
void CMeridianAreaDraw::DrawTravelRegions(CVideo*) { m_view.DrawTravelRegions(m_area.m_searchMap); }
void CMeridianAreaDraw::DrawTargetMarkers(CVideo* target) {
  m_view.DrawTargetMarkers(target);
  m_view.RenderDebugOutlines(target);
}
void CMeridianAreaDraw::DrawExploredMask(CVideo*) { m_view.DrawExploredMask(); }
// The game's one weather over this view. The area counts as a weather area
// by its flag, or when it is the area the automation mode shows (which has
// no area header to carry the flag).
void CMeridianAreaDraw::DrawWeather(CVideo* target) {
  if (!Ready()) return;
  const bool weatherArea = (m_view.m_areaFlags & CMeridian::kFlagWeather) != 0 ||
                           (&m_view == vortan::ShownAreaViewport() && vortan::TheShownAreaWeather().facts.weatherFlag);
  vortan::DrawAreaWeather(m_view, target, weatherArea);
}
void CMeridianAreaDraw::DrawPointEffect(CVideo*) {
  if (Ready()) m_view.RenderPointEffect();
}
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

// --- What area objects draw of themselves.

void CMeridianAreaDraw::DrawObjectPolygon(const CPoint* world, int16_t count, const CRect& box, uint32_t colour) {
  if (!Ready()) return;
  m_view.RenderObjectPolygon(world, count, box, colour);
}

namespace {
// A cell's frame centred on a world point, clipped to the view.
void DrawCellAt(CMeridianAreaDraw& view, CVidCell& cell, const CPoint& world) {
  const CRect r = view.GetViewportRect();
  const CPoint v = view.GetViewPosition();
  cell.RenderFrame(r.left + world.x - v.x, r.top + world.y - v.y, r, 0, -1);
}
}  // namespace

void CMeridianAreaDraw::DrawObjectMarker(const CPoint& world, uint16_t sequence) {
  if (!Ready() || m_view.m_pEdgeCursor == nullptr) return;
  CVidCell& cursors = *m_view.m_pEdgeCursor;
  if (!cursors.SequenceSet(sequence) || !cursors.FrameSet(0)) return;
  DrawCellAt(*this, cursors, world);
}

void CMeridianAreaDraw::DrawObjectCell(CVidCell& cell, const CPoint& world, uint32_t tint, bool outlined) {
  (void)outlined;  // the cells carry no outline pass yet
  if (!Ready()) return;
  if ((tint & 0xFFFFFF) != 0xFFFFFF) cell.SetGlobalEffect(0, tint & 0xFFFFFF, 255);
  DrawCellAt(*this, cell, world);
  cell.ClearGlobalEffects();
}
