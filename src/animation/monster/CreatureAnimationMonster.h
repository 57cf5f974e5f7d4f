// CCreatureAnimationMonster: single-body monsters of IDs 0x7000..0x7FFF that the new/old test keeps (two BAMs, split BAMs, glow and weapon layers).
#pragma once

#include <cstdint>

#include "animation/CreatureAnimation.h"
#include "render/image/CVidCell.h"
#include "render/image/CVidPalette.h"

namespace vortan {

// The animation speed of an ID from the active rule tables (the given
// default without them), as the character kinds read it.
int32_t MonsterAnimationSpeed(uint16_t animationId, int32_t defaultSpeed);

// An integer variable of the area shown in the viewport, as a replaceable
// function (the null answer is "missing"): the game installs the real one
// when it starts; tests install their own and restore the null one with
// null.
using ShownAreaVariableSource = bool (*)(const char* name, int32_t& value);
void SetShownAreaVariableSource(ShownAreaVariableSource source);
bool ShownAreaVariable(const char* name, int32_t& value);

}  // namespace vortan

// A monster drawn from "G1" (walking, standing, damage, dying ...) and "G2"
// (attacks, shooting, casting) BAMs of a four-character prefix, each group
// holding directions 0..8 (9..15 are mirrored). Extras: one BAM per group
// (split BAMs), a glow body drawn with flag 0x8, a weapon BAM drawn over the
// body, and per-file palette bitmaps.
class CCreatureAnimationMonster : public CCreatureAnimation {
 public:
  CCreatureAnimationMonster(uint16_t animationId, const uint8_t* colors, uint16_t direction);
  ~CCreatureAnimationMonster() override = default;

  void GetFrameRect(CRect& rect, CPoint& reference, int32_t z) override;
  void GetPlacedRect(CRect& rect, const CPoint& position, const CPoint& reference, int32_t z, int32_t width,
                     int32_t height) override;
  void SetDirection(int16_t direction) override;
  void SetWeaponCode(const CString& code, const uint8_t* colors, uint32_t itemFlags,
                     std::span<const uint16_t, 6> words) override;
  CVidPalette* GetPalette(int32_t flag) override;
  void GetResRefString(CString& out, int32_t flag) override;
  bool CanLieDown() override { return m_canLieDown != 0; }
  bool IsDetectedByInfravision() override { return m_detectedByInfravision != 0; }
  int32_t GetPathSmooth() override { return m_pathSmooth; }
  const char* GetAltWalkSound(int32_t which) override;
  const char* GetWalkingSound(char (&buffer)[9], int32_t terrain) override;
  bool IsFalseColor() override { return m_falseColor != 0; }
  bool IsMirrored() override { return m_direction > m_maxStoredDirection; }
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
  void SetColorRange(uint8_t range, uint8_t colorNumber) override;
  void SetColorRangeAll(uint8_t colorNumber) override;
  int16_t SetSequence(int16_t sequence) override;
  void GetExtentRect(CRect& rect, CPoint& reference) override;
  int32_t GetAwakePlayback() override { return m_animationID == 0x7F3D ? 0 : 1; }
  bool GetCurrentSequenceFrame(uint16_t& sequence, uint16_t& frame) override;
  bool GetCellResRefs(CString& a, CString& b, CString& c, CString& d) override;
  void WriteIni(char*& text, int32_t& length) override;
  bool ReadIni(CResRef name) override;
  // The two operations only this kind has (slots 62 and 63).
  virtual void SetShootSequenceGroup(uint16_t group) { m_shootGroup = group; }
  virtual void SetShootSplitDigit(uint8_t digit) { m_shootSplitDigit = digit; }

  bool HasWeaponLayer() const { return m_pWeaponCell != nullptr; }

  CString m_resRef;
  CVidCell* m_pCurrentCell = &m_cellG1;
  CVidCell* m_pSequenceCell = &m_cellG1;
  CVidCell m_cellG1;
  CVidCell m_cellG2;
  CVidPalette m_palette{1};
  CVidCell* m_pWeaponCell = nullptr;
  CVidCell* m_pWeaponSequenceCell = nullptr;
  CVidCell m_weaponCellG1;
  CVidCell m_weaponCellG2;
  CVidPalette m_weaponPalette{1};
  uint16_t m_sequenceGroup = 1;
  int16_t m_direction = 0;
  uint16_t m_shootGroup = 3;
  int32_t m_falseColor = 1;
  int32_t m_translucent = 0;
  int32_t m_hasPalettes = 0;
  CResRef m_paletteName1;
  CResRef m_paletteName2;
  int32_t m_drawWeapon = 1;
  int32_t m_hideWeapons = 0;
  uint8_t m_detectedByInfravision = 1;
  uint8_t m_maxStoredDirection = 8;
  int32_t m_canLieDown = 1;
  int32_t m_pathSmooth = 0;
  int32_t m_splitBams = 0;
  uint8_t m_splitDigit = 0;
  uint8_t m_shootSplitDigit = '3';
  int32_t m_glow = 0;
  CString m_glowResRef;
  CVidCell* m_pGlowCell = nullptr;
  CVidCell* m_pGlowSequenceCell = nullptr;
  CVidCell m_glowCellG1;
  CVidCell m_glowCellG2;

 private:
  void ApplyBuiltinRow();
  // The BAM sequence of the current group and direction.
  uint16_t BamSequence() const;
};
