// CSelectionMarker: the coloured circle under a creature and at its walk destination.
#pragma once

#include <cstdint>

#include "framework/core/Geometry.h"

class CGameSprite;
class CGameArea;

// One circle of a creature: its style (plain or selected, nested by the
// selection calls), the two show countdowns the actions set, the colour the
// creature's update gives it and whether it pulses.
class CSelectionMarker {
 public:
  // Circle colours, red in the low byte.
  static constexpr uint32_t kWhite = 0xFFFFFF, kYellow = 0x00FFFF, kPaleCyan = 0xFFFF40, kRed = 0x2000FF,
                            kGreen = 0x00FA00, kDarkGreen = 0x008000, kBlueViolet = 0xC66473;

  CSelectionMarker() = default;
  // A marker already shown once in the selected style.
  static CSelectionMarker Selected() {
    CSelectionMarker m;
    m.SetVisible(0);
    return m;
  }
  // 0 nests one level deeper in the selected style; 1 comes back up one
  // level, the plain style at depth 0. Answers the plain flag.
  uint8_t SetVisible(uint8_t show);
  // The colour and pulse for this update (the countdowns too).
  void Update(CGameSprite& creature);
  // The circle under the creature at its bounding size.
  void DrawForCreature(CGameSprite& creature);
  // A circle of the size at a world point of the area's view.
  void Draw(CGameArea* area, const CPoint& point, int32_t width, int32_t height);
  // The creature stands at the view's centre (the pick-party modes).
  static bool IsCentred(const CGameSprite& creature);

  uint8_t m_bPlain = 1;
  uint16_t m_nSelectDepth = 0;
  uint8_t m_nShowDestinationTicks = 0;
  uint8_t m_nShowCircleTicks = 0;
  uint32_t m_rgbColor = 0;
  // The classic selected circle's geometry, filled just before it is drawn.
  int16_t m_classicX = 0, m_classicY = 0, m_classicWidth = 0, m_classicHeight = 0, m_classicInnerWidth = 0,
          m_classicInnerHeight = 0, m_classicUnused[2] = {};
  int32_t m_classicPhase = 0, m_classicPhase34 = 0;
  uint8_t m_bPulse = 0;
};

namespace vortan {
// The 20-frame pulse of a marker colour at a frame of the frame counter:
// black up to the colour, up to white and back.
uint32_t MarkerPulse(uint32_t colour, uint32_t frame);
// The colour under the game's global tints (grey under the first, a warm
// tone under the second), unless the creature is exempt from them: the
// game's tint-exempt creature or one whose statistic 197 is non-zero.
uint32_t ApplyGlobalTint(const CGameSprite& creature, uint32_t colour);
}  // namespace vortan
