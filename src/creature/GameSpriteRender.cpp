// CGameSprite's drawing: the gates and fog, light and infravision tint, translucency, mirror copies, grease, the body or its blur trail, the hit visual and one state overlay.
#include <algorithm>
#include <cstdlib>

#include "animation/AnimationViewport.h"
#include "animation/CreatureAnimation.h"
#include "area/GameArea.h"
#include "area/effects/Sparkles.h"
#include "creature/CreatureDrawWorld.h"
#include "creature/GameSprite.h"

namespace {

constexpr uint32_t kStateDead = 0x800, kStateInvisible = 0x10;
// Render builds these bits up in one variable that the body and the copies share; kFlagMirrorCopy
// goes only into a copy's own arguments.
constexpr uint32_t kFlagsAlways = 0x20000, kFlagAmbient = 0x10000, kFlagTint1 = 0x800, kFlagTint2 = 0x1000,
                   kFlagHighlight = 0x10000000, kFlagNearest = 0x08000000, kFlagMirrorCopy = 0x2;
constexpr uint16_t kAreaTypeDayNight = 0x02, kAreaTypeDungeon = 0x20;

bool Meets(const CRect& a, const CRect& b) {
  CRect r;
  return r.IntersectRect(a, b) != 0;
}

// Keeps the map lookups on the area for a point beyond its edge: with a width of 640, x 700
// becomes 639. The inner max stops a zero size from giving an upper bound of -1, which std::clamp
// does not allow.
CPoint Clamped(const CPoint& p, CGameArea* area) {
  return CPoint(std::clamp(p.x, 0, std::max(0, area->m_nAreaWidth - 1)),
                std::clamp(p.y, 0, std::max(0, area->m_nAreaHeight - 1)));
}

// The mask clears the bit that each channel's shift drops into the channel below: 0x0101FF shifts
// to 0x0080FF and comes out as 0x00007F.
uint32_t Halved(uint32_t c) { return (c >> 1) & 0x7F7F7F; }

}  // namespace

// Bit 0 of the mask lets the override win even when it says no. Without it the animation decides,
// and a creature with no animation is not detected.
bool CGameSprite::IsDetectedByInfravision() const {
  if (m_nAnimationOverrideMask & 0x01) return m_nInfravisionOverride != 0;
  return m_pAnimation != nullptr && m_pAnimation->IsDetectedByInfravision();
}

// Bit 1 of the same mask selects the override here, so an override of 0 still counts.
uint8_t CGameSprite::GetBloodColor() const {
  if (m_nAnimationOverrideMask & 0x02) return m_nBloodColorOverride;
  return m_pAnimation != nullptr ? m_pAnimation->GetColorBlood() : 0;
}

bool CGameSprite::IsPickedHere() const {
  return m_pArea != nullptr && vortan::CreatureDrawWorld().PickedObject(m_pArea) == m_id;
}

bool CGameSprite::IsHoverOrPicked() const {
  return m_pArea != nullptr && (m_pArea->m_nHoveredObject == m_id || IsPickedHere());
}

void CGameSprite::Render(CGameArea* area, void*) {
  IAnimationViewport* viewport = vortan::CreatureDrawWorld().GetViewport(area);
  if (viewport != nullptr) Render(area, *viewport);
}

// The steps draw from back to front, so moving one changes what covers what. Tint and dither are
// settled before the first copy because the copies and the body share them.
void CGameSprite::Render(CGameArea* area, IAnimationViewport& viewport) {
  ICreatureDrawWorld& w = vortan::CreatureDrawWorld();
  const CCreatureStats& stats = GetLiveStats();
  const bool dead = (stats.m_nState & kStateDead) != 0;
  // 1. The forced edge arrow.
  if (m_nEdgeMarkerCountdown > 0) {
    // During the countdown a creature that is not visible draws nothing at all; a visible one goes
    // on to the normal steps after its arrow.
    if (!m_bVisible) return;
    if (m_bAvailable && m_bActive && stats.GetStat(150) == 0 && m_pArea == area) DrawForcedOffscreenMarker(viewport);
  }
  // 2. Gates.
  if (!IsPresentHere() || (!dead && m_revealCountdown < 1) || area == nullptr || m_pArea != area) return;
  // Only creatures with an EA above 15 vanish here; a friendly one in the same state is still
  // drawn, made translucent by step 14.
  if (GetEA() > 15 && m_bShimmer && (stats.m_nState & kStateInvisible)) return;
  if (stats.GetStat(150) != 0 || stats.GetStat(201) != 0) return;
  // 3. Fog.
  const CPoint clamped = Clamped(m_pos, area);
  const int32_t cell = area->m_visionMap.GetCellIndex(clamped);
  // An unexplored cell hides the creature, while an explored cell out of sight only halves its
  // tint in step 12.
  if (!area->m_visionMap.IsCellExplored(cell)) return;
  const bool cellVisible = area->m_visionMap.IsCellVisible(cell);
  // 4..7. The view, the action display and the path.
  const CRect view = w.GetVisibleRect(area);
  const bool friendly = GetEA() <= 15;
  bool actions = false;
  // Modes 1 and 2 are limited to friendly creatures and 3 and 4 to debug mode; 1 and 3 also need a
  // pause.
  switch (w.RenderActions()) {
    case 1: actions = w.IsPaused() && friendly; break;
    case 2: actions = friendly; break;
    case 3: actions = w.IsPaused() && w.IsDebugMode(); break;
    case 4: actions = w.IsDebugMode(); break;
    default: break;
  }
  if (actions && !m_bScriptsSuspended && !w.IsCutscene()) DrawActionDisplay(viewport);
  if (w.RenderPath() && !m_bScriptsSuspended && !w.IsCutscene() && m_pPath != nullptr && m_nPathLength > 1)
    DrawPathLines(viewport);
  // This comes after the action display and the path, so those two still appear while the area map
  // is active.
  if (w.IsAreaMapActive()) return;
  // 8. Particles behind.
  for (auto& field : m_particleFields)
    if (field && field->IsActive() && field->m_direction >= 4 && field->m_direction <= 12) w.RenderParticles(*field);
  // The particles behind need no animation, but the steps below dereference it.
  if (m_pAnimation == nullptr) return;
  // 9. The frame, once for the body, its trail and its copies.
  CRect frame;
  CPoint centre;
  m_pAnimation->GetFrameRect(frame, centre, m_posZ);
  // Only the drawing position takes the height offset; m_pos itself stays unchanged for the map
  // lookups.
  const CPoint drawn(m_pos.x, m_pos.y + w.HeightOffset(area, m_pos, m_drawListKind));
  // 10. Dither.
  const bool dither = area->m_nHoveredObject == m_id || w.AlwaysDither() || w.IsPaused();
  // 11. Light and tint.
  const uint16_t type = w.AreaType(area);
  const bool ambientApplies = (type & kAreaTypeDayNight) && w.AmbientTintApplied(area);
  const uint32_t light = w.LightAt(area, CPoint(m_pos.x, m_posZ + drawn.y), m_drawListKind) & 0xFFFFFF;
  uint32_t tint = light;
  uint32_t flags = ambientApplies ? (kFlagsAlways | kFlagAmbient) : kFlagsAlways;
  if (area->m_nInfravisionCount > 0 && IsDetectedByInfravision() && !dead &&
      ((type & kAreaTypeDungeon) || ((type & kAreaTypeDayNight) && w.IsNight()))) {
    // White leaves the light unchanged in the products below, so without an ambient tint only the
    // light counts.
    const uint32_t a = ambientApplies ? (w.AmbientColour(area) & 0xFFFFFF) : 0xFFFFFF;
    auto ch = [](uint32_t c, int s) { return int32_t((c >> s) & 0xFF); };
    // The darker the light, the stronger the glow. With no light the channels are 125, 125 and
    // 225; with full white they are -130, -130 and -30, so v is negative and the normal tint
    // stays.
    const int32_t r = 125 - ch(a, 0) * ch(light, 0) / 255;
    const int32_t g = 125 - ch(a, 8) * ch(light, 8) / 255;
    const int32_t b = 225 - ch(a, 16) * ch(light, 16) / 255;
    // Each conversion drops the fraction before the next term is added, so merging them can change
    // the result: 125, 125 and 225 give 37, then 110, then 135, where a single conversion would
    // give 136.
    const int32_t v = int32_t(double(int32_t(double(int32_t(0.299 * r)) + 0.587 * g)) + 0.114 * b);
    if (v > 0) {
      // The lowest byte reaches its cap of 255 from v = 52 on; v = 10 gives 130. The other two
      // stay at 100.
      tint = uint32_t(std::min(255, 3 * v + 100)) | (100u << 8) | (100u << 16);
      // Drops the ambient flag, as the ambient colour has already gone into v.
      flags = kFlagsAlways;
    }
  }
  // 12. Dimming.
  if ((!dead && m_revealCountdown < 2) || !cellVisible) tint = Halved(tint);
  // 13. Tint exemption.
  if (m_id == w.TintExemptId() || stats.GetStat(197) != 0) {
    if (w.GlobalTintActive(1)) flags |= kFlagTint1;
    if (w.GlobalTintActive(2)) flags |= kFlagTint2;
  }
  // 14. Translucency (0 is opaque).
  uint8_t alpha = 0;
  if (m_bBlur && !w.FasterBlur()) alpha = 180;
  if (m_bShimmer) {
    const int32_t t = int32_t(w.FrameCounter() % 80);
    // Swings between 140 and 180 over 80 frames: t = 0 gives 180, t = 40 gives 140 and t = 79
    // gives 179. It replaces the blur value set above.
    alpha = uint8_t(std::abs(t - 40) + 140);
  }
  const int32_t stat60 = stats.GetStat(60);
  if (stat60 > 0) alpha = std::max<uint8_t>(alpha, uint8_t(stat60));
  // 15. Copies behind.
  for (int32_t i : {2, 4, 6, 0, 1})
    if (i < m_nMirrorImages) DrawMirrorImage(i, frame, centre, view, viewport, tint, dither, 0, flags);
  // 16. Grease.
  if (m_bGreaseOverlay) DrawOverlayCell(viewport, OverlayCell(kGrease), 0x30000, false, 0, nullptr, dither);
  // 17. Highlight and scaling.
  if (IsHoverOrPicked() && !IsPickedHere() && w.CharacterHighlights()) flags |= kFlagHighlight;
  if (w.NearestNeighbourScaling()) flags |= kFlagNearest;
  // 18. The body, or its blur trail.
  const CRect areaRect(0, 0, area->m_nAreaWidth, area->m_nAreaHeight);
  const int32_t fw = frame.right - frame.left, fh = frame.bottom - frame.top;
  // Each position is tested by itself, so part of a trail can be drawn while the creature's own
  // place is out of view.
  auto body = [&](const CPoint& at) {
    CAnimationRenderArgs args;
    args.surfaceRect = frame;
    args.position = at;
    args.reference = centre;
    m_pAnimation->GetPlacedRect(args.occlusion, at, centre, m_posZ, fw, fh);
    if (!Meets(args.occlusion, view) || !Meets(args.occlusion, areaRect)) return;
    args.flags = flags;
    args.tint = tint;
    args.wall = dither ? 1 : 0;
    args.marker = false;
    args.zOffset = m_posZ;
    args.transparency = alpha;
    m_pAnimation->Render(viewport, 0, args);
  };
  if (m_bBlur && (m_pos.x != m_ptBlurTrail.x || m_pos.y != m_ptBlurTrail.y)) {
    // Half the way back to the trail point is one step. After a move from x 100 to 108 the step is
    // 4, and the body is drawn at 108, 104, 100 and 96, the later ones over the earlier.
    const CPoint d((m_pos.x - m_ptBlurTrail.x) >> 1, (m_pos.y - m_ptBlurTrail.y) >> 1);
    for (int32_t k = 0; k < 4; ++k) body(CPoint(drawn.x - k * d.x, drawn.y - k * d.y));
  } else {
    body(drawn);
  }
  // 19. Copies in front.
  for (int32_t i : {7, 5, 3})
    if (i < m_nMirrorImages) DrawMirrorImage(i, frame, centre, view, viewport, tint, dither, 0, flags);
  // 20. The hit visual.
  DrawHitVisual(viewport, nullptr, dither);
  // 21. One state overlay.
  if (m_bSanctuaryOverlay)
    DrawOverlayCell(viewport, OverlayCell(kSanctuary), 0x30000, true, 0, nullptr, dither);
  else if (m_bMinorGlobeOverlay)
    DrawOverlayCell(viewport, OverlayCell(kMinorGlobe), 0, false, 128, nullptr, dither);
  else if (m_bShieldOverlay)
    DrawOverlayCell(viewport, OverlayCell(kShield), 0, false, 128, nullptr, dither);
  else if (m_bEntangleOverlay)
    DrawOverlayCell(viewport, OverlayCell(kEntangle), 0x30000, true, 0, nullptr, dither);
  else if (m_bWebOverlay)
    DrawOverlayCell(viewport, OverlayCell(kWeb), 0x30000, false, 0, nullptr, dither);
  // 22. Particles in front.
  for (auto& field : m_particleFields)
    if (field && field->IsActive() && (field->m_direction < 4 || field->m_direction > 12)) w.RenderParticles(*field);
}

// Draws one copy at its fixed offset from the creature, with the frame, tint and dither the caller
// already has. Since flags is a reference, a highlight set here stays set for the caller's later
// draws.
void CGameSprite::DrawMirrorImage(int32_t index, const CRect& frame, const CPoint& centre, const CRect& view,
                                  IAnimationViewport& viewport, uint32_t tint, bool dither, int32_t second,
                                  uint32_t& flags) {
  if (index < 0 || index > 7 || m_pArea == nullptr || m_pAnimation == nullptr) return;
  ICreatureDrawWorld& w = vortan::CreatureDrawWorld();
  CGameArea* area = m_pArea;
  CPoint at(m_pos.x + kMirrorOffsets[index][0], m_pos.y + kMirrorOffsets[index][1]);
  // The height is looked up at the copy's own position, which can differ from the creature's.
  at.y += w.HeightOffset(area, at, m_drawListKind);
  CRect placed;
  m_pAnimation->GetPlacedRect(placed, at, centre, m_posZ, frame.right - frame.left, frame.bottom - frame.top);
  if (!Meets(placed, view)) return;
  const CPoint c = Clamped(at, area);
  uint16_t terrain = 0;
  // Search cells are 16 by 12 pixels, so the point (100, 50) falls in cell (6, 4).
  const uint8_t cost = area->m_searchMap.GetCellCost(CPoint(c.x / 16, c.y / 12), GetTerrainTable(), terrain, false);
  // A cost of 0xFF drops the copy, except on terrain 14.
  if (cost == 0xFF && terrain != 14) return;
  const int32_t cell = area->m_visionMap.GetCellIndex(c);
  if (!area->m_visionMap.IsCellExplored(cell)) return;
  if (IsHoverOrPicked() && !IsPickedHere() && w.CharacterHighlights()) flags |= kFlagHighlight;
  CAnimationRenderArgs args;
  args.surfaceRect = frame;
  args.position = at;
  args.reference = centre;
  args.occlusion = placed;
  args.flags = flags | kFlagMirrorCopy;
  args.tint = tint;
  args.wall = dither ? 1 : 0;
  args.marker = second != 0;
  args.zOffset = m_posZ;
  // A copy has a fixed value, so the alpha from blur, shimmer or stat 60 does not reach it.
  args.transparency = 0x60;
  m_pAnimation->Render(viewport, 0, args);
}

// Draws the cell's current frame by way of the effect surface. The order matters: lock, begin,
// draw the cell, apply the walls, and only then copy to the viewport.
void CGameSprite::DrawOverlayCell(IAnimationViewport& viewport, CVidCell& cell, uint32_t flags, bool glow,
                                  uint8_t translucent, const CRect* occlusion, bool dither) {
  int32_t cx = 0, cy = 0, fw = 0, fh = 0;
  if (!cell.GetFrameCenterPoint(cx, cy) || !cell.GetFrameSize(fw, fh)) return;
  ICreatureDrawWorld& w = vortan::CreatureDrawWorld();
  const CPoint foot(m_pos.x, m_pos.y + w.HeightOffset(m_pArea, m_pos, m_drawListKind) + 1);
  // Places the frame so that its centre point lands on the foot point, shifted by m_posZ. With the
  // foot at (200, 300), a centre of (20, 30) and m_posZ 0, the top left corner is (180, 270).
  const CRect rect(m_pos.x - cx, foot.y + m_posZ - cy, m_pos.x - cx + fw, foot.y + m_posZ - cy + fh);
  // Glow takes precedence, so the translucent value picks the flags only when glow is false.
  flags |= glow ? 0x88u : (translucent != 0 ? 0x82u : 0x01u);
  const CPoint reference(cx, cy);
  viewport.LockFxSurface(CRect(0, 0, fw, fh), flags, CPoint(rect.left + cx, rect.top + cy), reference);
  if (!viewport.BeginFxSurface()) return;
  viewport.RenderToFxSurface(cell, reference, flags, translucent);
  viewport.RenderWallOcclusion(foot, m_posZ, reference, occlusion != nullptr ? *occlusion : rect, dither ? 1 : 0,
                               flags);
  viewport.BltFxSurface(flags, nullptr, nullptr);
  viewport.BltFrameToViewport(CRect(0, 0, fw, fh), CPoint(rect.left + cx, rect.top + cy), reference, flags);
}
