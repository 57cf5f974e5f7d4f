// CCircleLayer and what it draws for each creature: the selection circle by feedback level and the five-segment health bar.
#include "creature/CircleLayer.h"

#include <algorithm>
#include <cmath>

#include "animation/CreatureAnimation.h"
#include "area/GameArea.h"
#include "creature/CreatureDrawWorld.h"
#include "creature/GameSprite.h"
#include "game/ObjectRegistrySeam.h"

namespace {

// Draws either the selection circles or the health bars of the creatures listed in a layer, as its
// upper flag decides. Render turns the listed IDs into creatures, drops those that are absent,
// unrevealed or in another area, and hands the rest to DrawSelectionCircle or DrawHealthBar. Those
// two make further tests of their own and take the view's settings from CreatureDrawWorld. A layer
// is registered before it is placed, and removing it can end its life.
constexpr uint32_t kStateDead = 0x800, kStateInvisible = 0x10;
constexpr int32_t kCutsceneMode = 0x3016E;

bool ExploredUnder(const CGameSprite& c) {
  CGameArea* area = c.m_pArea;
  if (area == nullptr) return false;
  // The inner max keeps the upper bound at 0 or more, since std::clamp needs its low bound not to
  // exceed its high one.
  const CPoint p(std::clamp(c.m_pos.x, 0, std::max(0, area->m_nAreaWidth - 1)),
                 std::clamp(c.m_pos.y, 0, std::max(0, area->m_nAreaHeight - 1)));
  return area->m_visionMap.IsCellExplored(area->m_visionMap.GetCellIndex(p));
}

uint32_t Shift(uint32_t c, int32_t add) {
  // Each channel saturates by itself, so nothing carries into its neighbour: 0x40A85D shifted by
  // -100 gives 0x004400. The top byte comes out as 0.
  auto ch = [&](int s) { return uint32_t(std::clamp(int32_t((c >> s) & 0xFF) + add, 0, 255)) << s; };
  return ch(0) | ch(8) | ch(16);
}

// 0x00BBGGRR (red low) to the draw layer's 0xAARRGGBB... the draw layer
// takes red in the low byte as well, so only the alpha is added.
uint32_t WithAlpha(uint32_t c, uint32_t a) { return (a << 24) | (c & 0xFFFFFF); }

}  // namespace

CCircleLayer::~CCircleLayer() = default;

void CCircleLayer::AddToArea(CGameArea* area, const CPoint& pos, int32_t height, uint8_t kind) {
  // An ID of -1 means not registered. A layer that already has an ID keeps it, and one that gets
  // none is not placed.
  if (m_id == -1) {
    int32_t id = -1;
    CObjectRegistry::Add(id, this);
    if (id == -1) return;
    m_id = id;
  }
  CAreaObject::AddToArea(area, pos, height, kind);
}

void CCircleLayer::RemoveFromArea() {
  // The area forgets its pointer first, lower layer as well as upper, so it
  // never reaches a layer that has gone.
  if (CGameArea* area = m_pArea) {
    for (int i = 0; i < 2; ++i) {
      if (area->m_pOverlays[i] != this) continue;
      area->m_pOverlays[i] = nullptr;
      area->m_overlayIds[i] = -1;
    }
  }
  CAreaObject::RemoveFromArea();
  if (CObjectRegistry::Remove(m_id) == 0) delete this;
}

void CCircleLayer::Render(CGameArea* area, void*) {
  std::vector<int32_t> ids;
  // The IDs are copied out first, so the drawing loop holds no list position that a change to the
  // list could spoil.
  for (POSITION p = m_creatures.GetHeadPosition(); p != nullptr;) ids.push_back(m_creatures.GetNext(p));
  for (int32_t id : ids) {
    auto* c = dynamic_cast<CGameSprite*>(vortan::ResolveObject(id));
    if (c == nullptr || c->GetObjectType() != kTypeCreature || !c->IsPresentHere() || c->m_revealCountdown <= 0 ||
        c->m_pArea != area)
      continue;
    if (m_bUpper)
      c->DrawHealthBar();
    else
      c->DrawSelectionCircle();
  }
}

bool CGameSprite::HasHiddenHitPoints() const {
  return (m_baseStats.U32(CCreatureFileHeader::kFlags) & 0x1000) != 0 || m_derivedStats.HasFlag256(35);
}

void CGameSprite::DrawSelectionCircle() {
  ICreatureDrawWorld& w = vortan::CreatureDrawWorld();
  const CCreatureStats& stats = GetLiveStats();
  if (!ExploredUnder(*this)) return;
  if (GetEA() > 15 && m_bShimmer && (stats.m_nState & kStateInvisible)) return;
  if (stats.GetStat(169) != 0 || (m_baseStats.U32(CCreatureFileHeader::kState) & kStateDead)) return;
  int32_t level = w.FeedbackLevel();
  if (w.WorldMarkerFlag()) level = 6;
  // This override comes last, so a cutscene wins over the marker flag and leaves level 1.
  if (w.IsCutscene() || w.InteractionMode() == kCutsceneMode) level = 1;
  const bool centred = CSelectionMarker::IsCentred(*this);
  const bool highlighted = m_nHighlightCountdown > 0 || centred;
  const bool hover = IsHoverOrPicked();
  const bool controllable = CanBeControlled(1);
  const bool plain = m_selectionMarker.m_bPlain != 0;
  auto circle = [this] { m_selectionMarker.DrawForCreature(*this); };
  auto destination = [this, controllable] {
    if (!controllable || m_ptMarkerDestination.x == -1 || m_pAnimation == nullptr) return;
    const CRect b = m_pAnimation->GetBoundingRect();
    m_destinationMarker.Draw(m_pArea, m_ptMarkerDestination, b.right, b.bottom);
  };
  // The fallback for a creature that the level leaves out: a highlighted one still gets its
  // circle, but no destination.
  auto quiet = [&] {
    if (highlighted) circle();
  };
  const bool shownDest = m_selectionMarker.m_nShowDestinationTicks != 0;
  switch (level) {
    case 1:
      if (highlighted || hover || m_selectionMarker.m_nShowCircleTicks != 0) circle();
      // Tested apart from the circle, so a drag destination can show with no circle drawn.
      if (hover || shownDest || m_bShowDragDestination) destination();
      return;
    case 2:
      if (!m_bSelected && !hover && !shownDest) return quiet();
      circle();
      destination();
      return;
    case 3:
      if (!controllable && !hover && !shownDest) return quiet();
      break;
    case 4:
      if (!controllable && plain && !hover) return quiet();
      break;
    case 5:
      // Differs from level 4 only for an EA of 200 and above, which gets its circle even when
      // plain and not hovered.
      if (!controllable && GetEA() < 200 && plain && !hover) return quiet();
      break;
    default:
      break;
  }
  // Levels 3 to 5 arrive here once their test is passed, and level 6 arrives with no test of its
  // own.
  circle();
  if (m_bSelected || hover) destination();
}

void CGameSprite::DrawHealthBar() {
  ICreatureDrawWorld& w = vortan::CreatureDrawWorld();
  const CCreatureStats& stats = GetLiveStats();
  if (w.CombatUI() <= 0 || w.IsAreaMapActive() || !ExploredUnder(*this)) return;
  const uint8_t ea = GetEA();
  if (ea > 15 && m_bShimmer && (stats.m_nState & kStateInvisible)) return;
  if (ea >= 16 && ea <= 199 && m_recordedObject10.IsSameIdentity(CScriptObjectSpec::NOONE)) return;
  if (w.IsCutscene() || m_pAnimation == nullptr || !m_pAnimation->IsVisibleState() || HasHiddenHitPoints() ||
      stats.GetStat(169) != 0 || (m_baseStats.U32(CCreatureFileHeader::kState) & kStateDead))
    return;
  const int32_t hp = int16_t(m_baseStats.U16(CCreatureFileHeader::kHitPoints));
  // At least 1, because the next line divides by it.
  const int32_t maxHp = std::max(1, stats.GetStat(1));
  // Number of lit segments, in whole quarters plus one: 30 of 40 points give 75 / 25 + 1 = 4, 9 of
  // 40 give 1, and full health gives 5.
  const int32_t level = hp * 100 / maxHp / 25 + 1;
  if (hp <= 0 || !w.InCombat(m_pArea)) return;
  uint32_t colour;
  if (IsHoverOrPicked() && !IsPickedHere() && w.CharacterHighlights())
    colour = 0xFFCC80;
  else if (ea >= 200 || ea == 28)
    colour = 0x1700AF;
  else if (ea < 31 && ea != 29)
    colour = 0x40A85D;
  else
    colour = 0xFFFF40;
  // In the lowest quarter the sine adds 0 to 200 to each channel, so the bar pulses about every
  // 628 milliseconds. The dark shade is taken afterwards and pulses with it.
  if (level == 1) colour = Shift(colour, int32_t((std::sin(double(w.Milliseconds()) / 100.0) + 1.0) * 100.0));
  const uint32_t dark = Shift(colour, -100);
  const float zoom = w.GetZoom(m_pArea);
  const float f = std::max(1.0f, float(GetPersonalSpace()) / 5.0f);
  int32_t sw = int32_t(zoom * 10.0f * f), sh = int32_t(zoom * 6.0f * f);
  // Width and height are capped together to keep the proportions. At zoom 1 a personal space of 10
  // gives 20 by 12, which becomes 19 by 11.
  if (sw > 19) sw = 19, sh = 11;
  const CRect v = w.GetVisibleRect(m_pArea);
  const CPoint corner = w.GetScreenCorner(m_pArea);
  const int32_t x = int32_t(zoom * float(m_pos.x - v.left)) + corner.x;
  const int32_t y = int32_t(zoom * float(m_pos.y - v.top - m_pAnimation->GetHeight())) + corner.y;
  const int32_t hw = sw / 2, hh = sh / 2, tw = sw / 3, th = sh / 3;
  for (int32_t seg = 0; seg < 5; ++seg) {
    // Segment 2 is centred on x; with a width of 10 the centres run from x - 20 to x + 20.
    const int32_t cx = x + (seg - 2) * sw;
    std::vector<CPoint> shape;
    // Points alternate between top and bottom, as a strip needs. The two end segments have six
    // points and taper toward their outer edge, from hh to th.
    if (seg == 0)
      shape = {{hw, -hh}, {hw, hh}, {-tw, -hh}, {-tw, hh}, {-hw, -th}, {-hw, th}};
    else if (seg == 4)
      shape = {{-hw, -hh}, {-hw, hh}, {tw, -hh}, {tw, hh}, {hw, -th}, {hw, th}};
    else
      shape = {{hw, -hh}, {-hw, -hh}, {hw, hh}, {-hw, hh}};
    CreatureBarStrip outline, body;
    for (const CPoint& p : shape) {
      // The outline grows away from the centre by 1 at the sides and bottom and by 2 at the top.
      outline.points.emplace_back(cx + p.x + (p.x < 0 ? -1 : p.x > 0 ? 1 : 0), y + p.y + (p.y < 0 ? -2 : p.y > 0 ? 1 : 0));
      outline.colours.push_back(0xFF333333);
      body.points.emplace_back(cx + p.x, y + p.y);
      if (seg < level)
        body.colours.push_back(WithAlpha(p.y <= 0 ? colour : dark, 0xAA));
      else
        body.colours.push_back(0x88000000);
    }
    // The outline goes first, so that the body covers all but its rim.
    w.DrawBarStrip(outline);
    w.DrawBarStrip(body);
    // Marks the edge shared with the segment before, so segment 0 has none.
    if (seg > 0) w.DrawBarLine(CPoint(cx - hw, y - hh), CPoint(cx - hw, y + hh), 0xFF333333, 0x88333333);
  }
}
