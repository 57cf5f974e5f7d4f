// CSelectionMarker: its nested style, its colour rules (side, control, selection, combat, global tint, hover pulse) and its drawing; the creature's marker update.
#include "creature/SelectionMarker.h"

#include <algorithm>
#include <cstdlib>

#include "animation/CreatureAnimation.h"
#include "area/GameArea.h"
#include "creature/CreatureDrawWorld.h"
#include "creature/GameSprite.h"

namespace {

constexpr int32_t kPickModes[2] = {386, 1282};

uint32_t Channel(uint32_t c, int s) { return (c >> s) & 0xFF; }
uint32_t Pack(uint32_t r, uint32_t g, uint32_t b) { return (r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16); }

}  // namespace

// Four ramps of five frames that meet at their ends. A channel of 100 gives 0 at t = 0, 60 at 3,
// 100 at 5, 162 at 7, 255 at 10, 100 at 15 and 40 at 18.
uint32_t vortan::MarkerPulse(uint32_t colour, uint32_t frame) {
  const uint32_t t = frame % 20;
  auto step = [t](uint32_t c) -> uint32_t {
    const uint8_t v = uint8_t(c);
    if (t < 5) return uint8_t(v * t / 5);
    if (t < 10) return uint8_t(v + (255 - v) * (t - 5) / 5);
    if (t < 15) return uint8_t(255 - (255 - v) * (t - 10) / 5);
    return uint8_t(v - v * (t - 15) / 5);
  };
  return Pack(step(Channel(colour, 0)), step(Channel(colour, 8)), step(Channel(colour, 16)));
}

uint32_t vortan::ApplyGlobalTint(const CGameSprite& creature, uint32_t colour) {
  const ICreatureDrawWorld& w = vortan::CreatureDrawWorld();
  if (creature.m_id == w.TintExemptId() || creature.GetLiveStats().GetStat(197) != 0) return colour;
  const uint32_t sum = Channel(colour, 0) + Channel(colour, 8) + Channel(colour, 16);
  if (w.GlobalTintActive(1)) {
    // A quarter of the sum, not a third, so the grey is also darker: white (765) becomes 191. This
    // tint wins when both are active.
    const uint32_t g = sum >> 2;
    return Pack(g, g, g);
  }
  if (w.GlobalTintActive(2)) {
    // White gives m = 191 and so 212, 191, 159. The floor on blue matters for dark colours: m = 20
    // would give -12, which Pack would turn into 244.
    const int16_t m = int16_t(sum >> 2);
    return Pack(uint32_t(std::min(255, m + 21)), uint32_t(std::min<int>(255, m)), uint32_t(std::max(0, m - 32)));
  }
  return colour;
}

// Calls must pair up. After two calls with 0, one call with 1 still leaves the selected style; a 1
// at depth 0 changes nothing, so the unsigned depth cannot wrap.
uint8_t CSelectionMarker::SetVisible(uint8_t show) {
  if (show == 0) {
    ++m_nSelectDepth;
    m_bPlain = 0;
  } else if (m_nSelectDepth > 0 && --m_nSelectDepth == 0) {
    m_bPlain = 1;
  }
  return m_bPlain;
}

bool CSelectionMarker::IsCentred(const CGameSprite& creature) {
  ICreatureDrawWorld& w = vortan::CreatureDrawWorld();
  const int32_t mode = w.InteractionMode();
  if (mode != kPickModes[0] && mode != kPickModes[1]) return false;
  const CRect v = w.GetVisibleRect(creature.m_pArea);
  const int32_t vw = v.right - v.left, vh = v.bottom - v.top;
  // Both limits are exclusive. With a view 800 wide starting at 100 the centre is 500, so x from
  // 485 to 515 counts.
  return std::abs(creature.m_pos.x - vw / 2 - v.left) < 16 && std::abs(creature.m_pos.y - vh / 2 - v.top) < 12;
}

void CSelectionMarker::Update(CGameSprite& creature) {
  ICreatureDrawWorld& w = vortan::CreatureDrawWorld();
  // The zero test keeps the 8-bit countdowns from wrapping to 255.
  if (m_nShowDestinationTicks != 0) --m_nShowDestinationTicks;
  if (m_nShowCircleTicks != 0) --m_nShowCircleTicks;
  m_bPulse = 0;
  uint32_t colour = kWhite;
  if (creature.m_nHighlightCountdown > 0 || IsCentred(creature)) {
    m_bPulse = 1;
  } else {
    const uint32_t state = creature.GetLiveStats().m_nState;
    // State bit 0x02 counts only while an enemy is nearby; the override and bit 0x04 count on
    // their own.
    const bool outOfControl =
        creature.m_bControlOverride != 0 || (state & 0x04) || ((state & 0x02) && creature.m_bEnemyNearby);
    const bool plainCircles = !w.ColorCircles() || (w.InCombat(creature.m_pArea) && w.CombatUI() >= 2);
    const uint8_t ea = creature.GetEA();
    const uint32_t table = w.CircleColour(creature.GetCircleColorIndex());
    if (ea <= 30) {
      // Order decides here: loss of control hides the colours for 29 and 28, and those hide the
      // selection colour.
      if (outOfControl) {
        colour = kYellow;
      } else if (ea == 29) {
        colour = kPaleCyan;
      } else if (ea == 28) {
        colour = kRed;
      } else if (creature.m_bSelected) {
        // Mixes 70% of the channel with 30% of 255: 0 becomes 76, 100 becomes 146 and 255 stays
        // 255.
        auto light = [](uint32_t c) { return (7 * c + 765) / 10; };
        colour = plainCircles ? kGreen
                              : Pack(light(Channel(table, 0)), light(Channel(table, 8)), light(Channel(table, 16)));
      } else if (creature.IsControlledHere() &&
                 (creature.m_nControlLockTime == 0 || (creature.m_nControlLockFlags & 0x04))) {
        if (plainCircles) {
          // The green starts at 128 and loses 7 for each contrast step: 93 at contrast 5, and 0
          // from 19 up.
          const int32_t g = std::max(0, int32_t(Channel(kDarkGreen, 8)) - 7 * int32_t(w.Contrast()));
          colour = Pack(0, uint32_t(g), 0);
        } else {
          auto dim = [](uint32_t c) { return uint32_t(double(c) * 0.8); };
          colour = Pack(dim(Channel(table, 0)), dim(Channel(table, 8)), dim(Channel(table, 16)));
        }
      } else {
        colour = kBlueViolet;
      }
    } else if (ea == 253) {
      // 253 needs its own test ahead of the last branch, which would paint it red.
      colour = outOfControl ? kYellow : kBlueViolet;
    } else if (ea < 200) {
      colour = outOfControl ? kYellow : kPaleCyan;
    } else {
      colour = outOfControl ? kYellow : ea == 201 ? kDarkGreen : ea == 202 ? kPaleCyan : kRed;
    }
  }
  // The tint comes before the pulse, so a hovered marker still swings through full black and
  // white. The white highlight is tinted too.
  colour = vortan::ApplyGlobalTint(creature, colour);
  if (creature.IsHoverOrPicked()) colour = vortan::MarkerPulse(colour, w.FrameCounter());
  m_rgbColor = colour;
}

void CSelectionMarker::DrawForCreature(CGameSprite& creature) {
  if (creature.m_pAnimation == nullptr) return;
  const CRect bounds = creature.m_pAnimation->GetBoundingRect();
  // The third and fourth words of the bounding rectangle are its size.
  const int32_t width = bounds.right, height = bounds.bottom;
  if (width == 0 || height == 0 || creature.GetLiveStats().GetStat(150) != 0) return;
  const bool picked = creature.IsPickedHere();
  // Borrows the selected style for this one drawing. The second call undoes the nesting, so a
  // marker that was already selected stays so.
  if (picked) SetVisible(0);
  Draw(creature.m_pArea, creature.m_pos, width, height);
  if (picked) SetVisible(1);
}

void CSelectionMarker::Draw(CGameArea* area, const CPoint& point, int32_t width, int32_t height) {
  ICreatureDrawWorld& w = vortan::CreatureDrawWorld();
  const CRect v = w.GetVisibleRect(area);
  const CPoint corner = w.GetScreenCorner(area);
  CreatureCircleDraw c;
  // World to screen: x = 500 in a view starting at 300, with the screen corner at 20, lands at
  // 220.
  c.centre = CPoint(point.x - v.left + corner.x, point.y - v.top + corner.y);
  c.colour = m_rgbColor;
  if (m_bPulse) {
    // Rises 0 to 4 and falls back, one step every two frames: 6 folds to 2. At the peak the circle
    // is 4 wider and 3 higher.
    int32_t p = int32_t((w.FrameCounter() >> 1) % 8);
    if (p > 4) p = 8 - p;
    width += p;
    height += 3 * p / 4;
  }
  c.width = width;
  c.height = height;
  if (m_bPlain == 0) {
    if (w.ClassicCircles()) {
      // A step lasts 64 ms, so the fold from 0 to 4 and back repeats every 512 ms, whatever the
      // frame rate.
      int32_t phase = int32_t((w.Milliseconds() >> 6) & 7);
      if (phase > 4) phase = 8 - phase;
      m_classicPhase = phase;
      m_classicPhase34 = phase * 3 / 4;
      m_classicX = int16_t(c.centre.x);
      m_classicY = int16_t(c.centre.y);
      // An empty size falls back to 17 by 9, which keeps the inner width, two less, positive. The
      // size is stored in c again below because of this.
      if (width < 1 || height < 1) width = 17, height = 9;
      m_classicWidth = int16_t(width);
      m_classicHeight = int16_t(height);
      m_classicInnerWidth = int16_t(width - 2);
      m_classicInnerHeight = int16_t((width - 2) * 3 / 4);
      c.kind = CreatureCircleDraw::kClassicRaster;
      c.width = width;
      c.height = height;
      c.phase = phase;
    } else {
      c.kind = CreatureCircleDraw::kPulsingArcs;
    }
  } else if (w.ClassicCircles()) {
    c.kind = CreatureCircleDraw::kClassicPlain;
    // The given height is ignored here: a width of 40 draws 32 high.
    c.height = int32_t(0.8 * width);
  } else {
    c.kind = CreatureCircleDraw::kEllipse;
  }
  w.DrawCircle(c);
}

void CGameSprite::UpdateMarkers() {
  m_selectionMarker.Update(*this);
  // While the destination marker is skipped, its countdowns stand still, because Update is what
  // lowers them.
  if ((m_bSelected || IsHoverOrPicked()) && m_ptMarkerDestination.x != -1) m_destinationMarker.Update(*this);
}
