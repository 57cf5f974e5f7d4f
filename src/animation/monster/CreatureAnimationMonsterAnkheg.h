// CCreatureAnimationMonsterAnkheg: burrowing monsters (IDs 0x3000..0x3FFF), a ground layer and a body, submerged or emerged.
#pragma once

#include <cstdint>

#include "animation/CreatureAnimation.h"
#include "render/image/CVidCell.h"

// Drawn in two passes, the ground ("DG1".."DG3") and the body ("G1".."G3"),
// with eastern files unless its own "mirror" key asks for mirroring (the
// "Sprite Mirror" option is not consulted). Submerged it walks and cannot be
// hit; emerged it stands, is visible to searches and has a bounding box.
class CCreatureAnimationMonsterAnkheg : public CCreatureAnimation {
 public:
  CCreatureAnimationMonsterAnkheg(uint16_t animationId, const uint8_t* colors, uint16_t direction);
  ~CCreatureAnimationMonsterAnkheg() override = default;

  void GetFrameRect(CRect& rect, CPoint& reference, int32_t z) override;
  void GetPlacedRect(CRect& rect, const CPoint& position, const CPoint& reference, int32_t z, int32_t width,
                     int32_t height) override;
  void SetDirection(int16_t direction) override;
  uint8_t GetCurrentMoveScale() override { return m_emerged ? 0 : m_currentMoveScale; }
  uint8_t GetMoveScale() override { return m_emerged ? 0 : m_moveScale; }
  CRect GetBoundingRect() override { return m_emerged ? m_ellipseRect : CRect(0, 0, 0, 0); }
  bool IsFalseColor() override { return false; }
  bool IsMirrored() override { return m_mirror && m_direction > m_maxStoredDirection; }
  bool IsFirstFrame() override { return m_pCurrentCell->m_nCurrentFrame == 0; }
  bool IsLastFrame() override { return m_pCurrentCell->IsLastFrame(); }
  bool IsPastLastFrame() override { return m_pCurrentCell->IsPastLastFrame(); }
  void IncrementFrame() override;
  void DecrementFrame() override;
  void Render(IAnimationViewport& viewport, int32_t unused, const CAnimationRenderArgs& args) override;
  void ResetRangeColor(uint8_t range) override;
  void ResetAllRangeColors() override;
  void SetColorEffect(uint8_t kind, uint8_t range, uint32_t color, int32_t strength) override;
  void SetColorEffectAll(uint8_t kind, uint32_t color, int32_t strength) override;
  int16_t SetSequence(int16_t sequence) override;
  int32_t IsVisibleState() override { return m_emerged; }
  bool GetCurrentSequenceFrame(uint16_t& sequence, uint16_t& frame) override;
  bool GetCellResRefs(CString& a, CString& b, CString& c, CString& d) override;
  void WriteIni(char*& text, int32_t& length) override;
  bool ReadIni(CResRef name) override;

  CString m_resRef;
  CVidCell* m_pCurrentCell = &m_cellG1;
  CVidCell* m_pSequenceCell = &m_cellG1;
  CVidCell* m_pSequenceCellEast = &m_cellG1E;
  CVidCell m_cellG1, m_cellG1E, m_cellG2, m_cellG2E, m_cellG3, m_cellG3E;
  CVidCell* m_pCurrentDigCell = &m_digCellG1;
  CVidCell* m_pDigSequenceCell = &m_digCellG1;
  CVidCell* m_pDigSequenceCellEast = &m_digCellG1E;
  CVidCell m_digCellG1, m_digCellG1E, m_digCellG2, m_digCellG2E, m_digCellG3, m_digCellG3E;
  uint16_t m_sequenceGroup = 3;
  int16_t m_direction = 0;
  int32_t m_emerged = 0;
  uint8_t m_maxStoredDirection = 9;
  int32_t m_mirror = 0;

 private:
  // Body cells the colour operations reach: the three western ones and,
  // without mirroring, their eastern twins.
  template <class F>
  void EachBodyCell(F fn);
  bool DrawPass(IAnimationViewport& viewport, CVidCell& cell, const CAnimationRenderArgs& args, uint32_t flags,
                bool ground);
};
