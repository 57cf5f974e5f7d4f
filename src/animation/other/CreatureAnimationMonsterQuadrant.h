// The quadrant monster kind (0x1000 and 0x1100): quadrant pieces over three groups, with eastern files or mirroring for the far directions.
#pragma once

#include "animation/other/CreatureAnimationMonsterMulti.h"

// Large monsters cut into quadrant pieces over the groups G1..G3, sixteen
// sequence slots per row; directions above the maximum come from eastern
// files (groups 3..5 of the cell array, made only while those files are in
// use) or are drawn mirrored.
class CCreatureAnimationMonsterQuadrant : public CCreatureAnimationQuadrants {
 public:
  CCreatureAnimationMonsterQuadrant(uint16_t id, const uint8_t* colors, uint16_t direction);
  void SetDirection(int16_t direction) override;
  bool IsMirrored() override { return MirroringInUse() && m_direction > m_maxDirection; }
  CVidPalette* GetPalette(int32_t flag) override { return flag == 0 && m_falseColor ? &m_palette : nullptr; }
  void GetResRefString(CString& out, int32_t flag) override;
  int32_t GetPathSmooth() override { return int32_t(m_pathSmooth); }
  const char* GetAltWalkSound(int32_t which) override;
  const char* GetWalkingSound(char (&buffer)[9], int32_t terrain) override;
  void Render(IAnimationViewport& viewport, int32_t unused, const CAnimationRenderArgs& args) override;
  int16_t SetSequence(int16_t sequence) override;
  void GetExtentRect(CRect& rect, CPoint& reference) override;
  void WriteIni(char*& text, int32_t& length) override;
  bool ReadIni(CResRef name) override;

  // Both fixed at construction: the eastern files are loaded, or the far
  // directions are mirrored.
  bool EastInUse() const { return m_eastFiles; }
  bool MirroringInUse() const { return !m_eastFiles; }

  CVidCell* m_currentWest = nullptr;
  CVidCell* m_currentEast = nullptr;
  uint32_t m_caster = 0;
  uint32_t m_extendDirection = 1;
  bool m_eastFiles = false;
};

namespace vortan {
CCreatureAnimation* MakeMonsterQuadrantAnimation(uint16_t id, const uint8_t* colors, uint16_t direction);
}  // namespace vortan
