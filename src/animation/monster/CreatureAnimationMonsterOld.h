// CCreatureAnimationMonsterOld: the monsters of IDs 0x7000..0x7FFF that the new/old test marks old (eight orientations, eastern files or mirroring).
#pragma once

#include <cstdint>

#include "animation/CreatureAnimation.h"
#include "render/image/CVidCell.h"
#include "render/image/CVidPalette.h"

// A monster of "G1" and "G2" BAMs with one sequence per pair of directions;
// the eastern orientations come from "G1E"/"G2E" or, while "Sprite Mirror"
// is on, from mirroring the western ones. No weapon, glow or split BAMs; the
// lighting switches are not consulted when it draws.
class CCreatureAnimationMonsterOld : public CCreatureAnimation {
 public:
  CCreatureAnimationMonsterOld(uint16_t animationId, const uint8_t* colors, uint16_t direction);
  ~CCreatureAnimationMonsterOld() override = default;

  void GetFrameRect(CRect& rect, CPoint& reference, int32_t z) override;
  void GetPlacedRect(CRect& rect, const CPoint& position, const CPoint& reference, int32_t z, int32_t width,
                     int32_t height) override;
  void SetDirection(int16_t direction) override;
  CVidPalette* GetPalette(int32_t flag) override { return flag == 0 && m_falseColor ? &m_palette : nullptr; }
  void GetResRefString(CString& out, int32_t flag) override;
  bool IsDetectedByInfravision() override { return m_detectedByInfravision != 0; }
  const char* GetWalkingSound(char (&buffer)[9], int32_t terrain) override;
  bool IsFalseColor() override { return m_falseColor != 0; }
  bool IsMirrored() override { return vortan::SpriteMirror() && m_direction > m_maxStoredDirection; }
  bool IsFirstFrame() override { return m_pCurrentCell->m_nCurrentFrame == 0; }
  bool IsLastFrame() override { return m_pCurrentCell->IsLastFrame(); }
  bool IsPastLastFrame() override { return m_pCurrentCell->IsPastLastFrame(); }
  void IncrementFrame() override { m_pCurrentCell->FrameAdvance(); }
  void DecrementFrame() override {
    m_pCurrentCell->m_nCurrentFrame = int16_t(uint16_t(m_pCurrentCell->m_nCurrentFrame) - 1);
  }
  void Render(IAnimationViewport& viewport, int32_t unused, const CAnimationRenderArgs& args) override;
  void ResetRangeColor(uint8_t range) override;
  void ResetAllRangeColors() override;
  void SetColorEffect(uint8_t kind, uint8_t range, uint32_t color, int32_t strength) override;
  void SetColorEffectAll(uint8_t kind, uint32_t color, int32_t strength) override;
  void SetColorRange(uint8_t range, uint8_t colorNumber) override;
  void SetColorRangeAll(uint8_t colorNumber) override;
  int16_t SetSequence(int16_t sequence) override;
  bool GetCurrentSequenceFrame(uint16_t& sequence, uint16_t& frame) override;
  bool GetCellResRefs(CString& a, CString& b, CString& c, CString& d) override;
  void WriteIni(char*& text, int32_t& length) override;
  bool ReadIni(CResRef name) override;

  CString m_resRef;
  CVidCell* m_pCurrentCell = &m_cellG1;
  CVidCell* m_pSequenceCell = &m_cellG1;
  CVidCell* m_pSequenceCellEast = &m_cellG1E;
  CVidCell m_cellG1;
  CVidCell m_cellG1E;
  CVidCell m_cellG2;
  CVidCell m_cellG2E;
  CVidPalette m_palette{1};
  uint16_t m_sequenceGroup = 1;
  int16_t m_direction = 0;
  int32_t m_falseColor = 1;
  int32_t m_translucent = 0;
  uint8_t m_detectedByInfravision = 1;
  uint8_t m_maxStoredDirection = 9;

 private:
  void ApplyBuiltinRow();
  vortan::ColorCells Cells(CVidCell& body, CVidCell& east) { return {&body, &east, &m_palette, m_falseColor != 0}; }
};
