// The game's answers to a creature's drawing: options, screens, timers, the area's light and height, its viewport and the draw layer's shapes.
#include "creature/CreatureDrawWorld.h"

#include <cmath>

#include "animation/CreatureAnimation.h"
#include "area/AreaDrawSeam.h"
#include "area/GameArea.h"
#include "area/effects/EffectWorld.h"
#include "area/effects/Sparkles.h"
#include "area/viewport/ViewportSeams.h"
#include "framework/core/Options.h"
#include "framework/core/Clock.h"
#include "game/GameServices.h"
#include "game/WorldScreenSeam.h"
#include "game/MerGame.h"
#include "render/draw/DrawInterface.h"
#include "render/draw/Shapes.h"
#include "render/image/ImageEnv.h"

namespace {

// Answers what a creature's drawing asks by reading the running game afresh on each call, and
// turns its circles, strips and lines into draw layer calls. Where a query finds no game, area or
// meridian, it gives a fixed fallback, so callers need no such test of their own except for a null
// viewport. Callers reach the answers through CreatureDrawWorld(), which prefers the world held in
// this pointer and otherwise uses one shared base object. The shape methods share the draw layer's
// current colour and put it back when they finish.
ICreatureDrawWorld* g_installed = nullptr;

// Null while no game exists, which is why each option query tests the pointer before reading a
// field.
const CGameOptions* Options() {
  CMerGame* game = vortan::GetGame();
  return game != nullptr ? &game->GetOptions() : nullptr;
}

}  // namespace

int32_t ICreatureDrawWorld::RenderActions() const { return Options() ? Options()->m_nRenderActions : 0; }
bool ICreatureDrawWorld::RenderPath() const { return Options() && Options()->m_bRenderPath != 0; }
bool ICreatureDrawWorld::AlwaysDither() const { return Options() && Options()->m_bAlwaysDither != 0; }
bool ICreatureDrawWorld::FasterBlur() const { return Options() && Options()->m_bFasterBlur != 0; }
bool ICreatureDrawWorld::CharacterHighlights() const { return Options() && Options()->m_bUseCharacterHighlights != 0; }
bool ICreatureDrawWorld::NearestNeighbourScaling() const {
  return Options() && Options()->m_bNearestNeighbourScaling != 0;
}
bool ICreatureDrawWorld::ColorCircles() const { return Options() && Options()->m_bColorCircles != 0; }
bool ICreatureDrawWorld::ClassicCircles() const { return Options() && Options()->m_bClassicSelectionCircles != 0; }
// Falls back to 1 rather than 0, the same default the fixed world holds.
int32_t ICreatureDrawWorld::CombatUI() const { return Options() ? Options()->m_nCombatUI : 1; }
// Looks the level up by section and key instead of through Options(). A value out of range becomes
// 5 and is not clamped to the nearer end: 0 gives 5, and so does 7.
int32_t ICreatureDrawWorld::FeedbackLevel() const {
  const int32_t level = GetOptionInt("Game Options", "GUI Feedback Level", 5);
  return level < 1 || level > 6 ? 5 : level;
}
bool ICreatureDrawWorld::IsPaused() const {
  const vortan::WorldScreenSeam* world = vortan::CurrentGameServices().world;
  return world != nullptr && world->m_bPaused;
}
bool ICreatureDrawWorld::IsDebugMode() const { return Options() && Options()->m_bDebugMode != 0; }
bool ICreatureDrawWorld::IsCutscene() const {
  CMerGame* game = vortan::GetGame();
  return game != nullptr && game->m_bCutscene != 0;
}
// Relies on m_pViewScreens being set for any visible area, as only the game and the area are
// tested.
bool ICreatureDrawWorld::IsAreaMapActive() const {
  CMerGame* game = vortan::GetGame();
  CGameArea* area = game != nullptr ? game->GetVisibleArea() : nullptr;
  return area != nullptr && area->m_pViewScreens->IsAreaMapActive();
}
bool ICreatureDrawWorld::WorldMarkerFlag() const {
  CMerGame* game = vortan::GetGame();
  CGameArea* area = game != nullptr ? game->GetVisibleArea() : nullptr;
  return area != nullptr && area->m_pViewScreens->WorldOverlayFlag();
}
// Gives -1 without a game, so that this case differs from mode 0.
int32_t ICreatureDrawWorld::InteractionMode() const {
  CMerGame* game = vortan::GetGame();
  return game != nullptr ? game->m_nInteractionMode : -1;
}
uint32_t ICreatureDrawWorld::FrameCounter() const {
  CMerGame* game = vortan::GetGame();
  return game != nullptr ? game->m_nFrameCounter : 0;
}
// A 32-bit millisecond count wraps after about 49.7 days, so measure elapsed time by unsigned
// subtraction.
uint32_t ICreatureDrawWorld::Milliseconds() const { return uint32_t(vortan::ClockMilliseconds()); }
int32_t ICreatureDrawWorld::TintExemptId() const { return GetEffectWorld().GetTimeStopActor(); }
// Only tint 1 can be active here, for as long as time stop lasts; other numbers give false.
bool ICreatureDrawWorld::GlobalTintActive(int which) const {
  return which == 1 && GetEffectWorld().IsTimeStopActive();
}
bool ICreatureDrawWorld::IsNight() const {
  CMerGame* game = vortan::GetGame();
  return game != nullptr && game->GetWorldTimer().IsNight();
}
// The video object's contrast, which the options' brightness key sets.
uint8_t ICreatureDrawWorld::Contrast() const { return vortan::CurrentScreenColors().contrast; }

// Null when there is no area or the area has no meridian, so the caller must test the result.
IAnimationViewport* ICreatureDrawWorld::GetViewport(CGameArea* area) {
  CMeridian* m = area != nullptr ? vortan::AreaMeridian(area) : nullptr;
  return m != nullptr ? &m->AnimationViewport() : nullptr;
}
// Takes only the size from the viewport rectangle, since its position is a screen one. View
// position (300,200) with viewport (10,20)-(810,620) gives (300,200)-(1100,800). Zoom is not
// applied.
CRect ICreatureDrawWorld::GetVisibleRect(CGameArea* area) const {
  if (area == nullptr) return CRect(0, 0, 0, 0);
  const CPoint v = area->m_pDrawViewport->GetViewPosition();
  const CRect r = area->m_pDrawViewport->GetViewportRect();
  return CRect(v.x, v.y, v.x + (r.right - r.left), v.y + (r.bottom - r.top));
}
CPoint ICreatureDrawWorld::GetScreenCorner(CGameArea* area) const {
  if (area == nullptr) return CPoint(0, 0);
  const CRect r = area->m_pDrawViewport->GetViewportRect();
  return CPoint(r.left, r.top);
}
// Without an area the zoom is 1, so sizes scaled by it stay as they are.
float ICreatureDrawWorld::GetZoom(CGameArea* area) const {
  return area != nullptr ? area->m_pDrawViewport->GetZoom() : 1.0f;
}
int32_t ICreatureDrawWorld::HeightOffset(CGameArea* area, const CPoint& p, uint8_t kind) const {
  return area != nullptr ? area->GetHeightOffset(p, kind) : 0;
}
// Without an area the light is full white, which leaves a colour modulated by it unchanged.
uint32_t ICreatureDrawWorld::LightAt(CGameArea* area, const CPoint& p, uint8_t kind) const {
  return area != nullptr ? area->GetLightingAt(p, kind) : 0xFFFFFF;
}
uint16_t ICreatureDrawWorld::AreaType(CGameArea* area) const {
  if (area == nullptr) return 0;
  // The subtraction turns an image offset into an index, since m_header starts at image byte
  // 0x008: the type is at index 64. It is joined low byte first, so bytes 40 01 give 0x0140.
  const uint8_t* p = area->m_header + (0x048 - 0x008);
  return uint16_t(p[0] | (p[1] << 8));
}
uint32_t ICreatureDrawWorld::AmbientColour(CGameArea* area) const {
  CMeridian* m = area != nullptr ? vortan::AreaMeridian(area) : nullptr;
  return m != nullptr ? m->m_currentAmbient : 0xFFFFFF;
}
// A missing area or meridian counts as applied, as in the fixed world's default.
bool ICreatureDrawWorld::AmbientTintApplied(CGameArea* area) const {
  CMeridian* m = area != nullptr ? vortan::AreaMeridian(area) : nullptr;
  return m == nullptr || m->IsAmbientTintApplied();
}
// Either counter is enough, so a null area can still be in combat through the game's. The area's
// countdown lingers below zero: -44 still counts, -45 does not.
bool ICreatureDrawWorld::InCombat(CGameArea* area) const {
  CMerGame* game = vortan::GetGame();
  return (area != nullptr && area->m_nBattleCountdown > -45) || (game != nullptr && game->m_nCombatCounter > 0);
}
uint32_t ICreatureDrawWorld::CircleColour(uint8_t index) const { return vortan::ColorTableEntry(index); }
// The object the left button went down on.
int32_t ICreatureDrawWorld::PickedObject(CGameArea* area) const {
  return area != nullptr ? area->m_nPressedObject : -1;
}

// The shapes leave their colour as the current one, and cells drawn later
// are modulated by it: each shape puts the previous colour back.
namespace {
struct KeepColour {
  // DrawSetColor returns the colour it replaces, so the current one is learned by setting white
  // for a moment and then putting the old value back.
  KeepColour() : before(DrawSetColor(0xFFFFFFFF)) { DrawSetColor(before); }
  // Callers declare the keeper first, so this runs last, after their DrawPopState.
  ~KeepColour() { DrawSetColor(before); }
  uint32_t before;
};
}  // namespace

void ICreatureDrawWorld::DrawCircle(const CreatureCircleDraw& c) {
  const KeepColour keep;
  // The top byte is replaced, so circles are opaque whatever the request holds: 0x12345678 becomes
  // 0xFF345678.
  const uint32_t colour = 0xFF000000u | (c.colour & 0xFFFFFF);
  switch (c.kind) {
    case CreatureCircleDraw::kPulsingArcs:
      // Requests carry full widths and heights while the draw calls take halves; an odd 25 becomes
      // 12.
      DrawPulsingArcs(c.centre.x, c.centre.y, c.width / 2, c.height / 2, colour);
      break;
    case CreatureCircleDraw::kClassicRaster: {
      vortan::SelectionEllipse e;
      e.x = int16_t(c.centre.x), e.y = int16_t(c.centre.y);
      e.rx = int16_t(c.width / 2), e.ry = int16_t(c.height / 2);
      // Multiplying before dividing keeps precision: phase 6 gives 18 / 4 = 4, where dividing
      // first would give 3.
      e.ex = int16_t(c.phase), e.ey = int16_t(c.phase * 3 / 4);
      DrawRasterEllipse(e, 0, colour);
      break;
    }
    // Both kinds draw the same ellipse, and the phase is ignored.
    case CreatureCircleDraw::kClassicPlain:
    case CreatureCircleDraw::kEllipse:
      DrawEllipse(c.centre, c.width / 2, c.height / 2, colour);
      break;
  }
}

// Needs at least as many colours as points, because colours are indexed by the point's number.
void ICreatureDrawWorld::DrawBarStrip(const CreatureBarStrip& s) {
  const KeepColour keep;
  // The texture and blend changes below stay between this push and the pop, so later drawing does
  // not inherit them.
  DrawPushState();
  DrawBeginWindowCoords();
  DrawDisable(kDrawTexture2D);
  DrawEnable(kDrawBlend);
  DrawBlendFunc(6, 7);
  DrawBegin(kDrawTriangleStrip);
  for (size_t i = 0; i < s.points.size(); ++i) {
    // The colour must come before its vertex, which takes the colour current at that moment.
    DrawSetColor(s.colours[i]);
    DrawVertex(s.points[i].x, s.points[i].y);
  }
  DrawEnd();
  DrawEndWindowCoords();
  DrawPopState();
}

// Unlike DrawCircle, passes both colours on with their alpha untouched.
void ICreatureDrawWorld::DrawBarLine(const CPoint& a, const CPoint& b, uint32_t from, uint32_t to) {
  const KeepColour keep;
  DrawPushState();
  DrawBeginWindowCoords();
  DrawThickLine(float(a.x), float(a.y), float(b.x), float(b.y), 1.0f, from, to);
  DrawEndWindowCoords();
  DrawPopState();
}

void ICreatureDrawWorld::RenderParticles(CParticleField& field) { field.RenderClipped(); }

namespace vortan {

ICreatureDrawWorld& CreatureDrawWorld() {
  // The base class is itself the game's world, built on the first call and kept until the program
  // ends.
  static ICreatureDrawWorld game;
  return g_installed != nullptr ? *g_installed : game;
}
// Takes effect from the next CreatureDrawWorld() call. The installer must keep the object alive
// until it installs another or null.
void SetCreatureDrawWorld(ICreatureDrawWorld* world) { g_installed = world; }

}  // namespace vortan
