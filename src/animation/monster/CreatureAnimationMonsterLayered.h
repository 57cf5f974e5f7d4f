// CCreatureAnimationMonsterLayered (IDs 0x8000..0x8FFF) and CCreatureAnimationMonsterLayeredSpell (0x2000..0x2FFF): an old-style body with one of two named weapons on top.
#pragma once

#include <cstdint>

#include "animation/CreatureAnimation.h"
#include "render/image/CVidCell.h"
#include "render/image/CVidPalette.h"

// A body stored like the old monsters (eight orientations, eastern files or
// mirroring) with a weapon layer that only the two weapon codes of its
// description show. The spell form (m_spell) adds a false-colour switch, an
// invulnerability answer and a dual-attack mode, and maps sequences to
// groups in its own way; one body of code serves both, since everything
// else is the same.
class CCreatureAnimationMonsterLayered : public CCreatureAnimation {
 public:
  CCreatureAnimationMonsterLayered(uint16_t animationId, const uint8_t* colors, uint16_t direction)
      : CCreatureAnimationMonsterLayered(animationId, colors, direction, false) {}
  ~CCreatureAnimationMonsterLayered() override = default;

  void GetFrameRect(CRect& rect, CPoint& reference, int32_t z) override;
  void GetPlacedRect(CRect& rect, const CPoint& position, const CPoint& reference, int32_t z, int32_t width,
                     int32_t height) override;
  void SetDirection(int16_t direction) override;
  void SetWeaponCode(const CString& code, const uint8_t* colors, uint32_t itemFlags,
                     std::span<const uint16_t, 6> words) override;
  CVidPalette* GetPalette(int32_t flag) override;
  void GetResRefString(CString& out, int32_t flag) override;
  const char* GetWalkingSound(char (&buffer)[9], int32_t terrain) override;
  bool IsFalseColor() override { return !m_spell || m_falseColor != 0; }
  bool IsInvulnerable() override { return m_spell && m_invulnerable != 0; }
  bool IsMirrored() override { return vortan::SpriteMirror() && m_direction > 9; }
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
  bool GetCurrentSequenceFrame(uint16_t& sequence, uint16_t& frame) override;
  bool GetCellResRefs(CString& a, CString& b, CString& c, CString& d) override;
  void WriteIni(char*& text, int32_t& length) override;
  bool ReadIni(CResRef name) override;

  bool HasWeaponLayer() const { return m_pWeaponCell != nullptr; }

  CString m_resRef;
  CVidCell* m_pCurrentCell = &m_cellG1;
  CVidCell* m_pSequenceCell = &m_cellG1;
  CVidCell* m_pSequenceCellEast = &m_cellG1E;
  CVidCell m_cellG1, m_cellG1E, m_cellG2, m_cellG2E;
  CVidPalette m_palette{1};
  CVidCell* m_pWeaponCell = nullptr;
  CVidCell* m_pWeaponSequenceCell = nullptr;
  CVidCell* m_pWeaponSequenceCellEast = nullptr;
  CVidCell m_weaponCellG1, m_weaponCellG1E, m_weaponCellG2, m_weaponCellG2E;
  CVidPalette m_weaponPalette{1};
  uint16_t m_sequenceGroup = 1;
  int16_t m_direction = 0;
  int32_t m_drawWeapon = 1;
  int32_t m_hideWeapons = 0;
  int32_t m_weaponInFront = 0;
  uint8_t m_weaponIndex = 0;  // the plain kind only
  uint8_t m_maxStoredDirection = 9;
  CString m_weaponName1;
  CString m_weaponName2;
  // The spell form only.
  int32_t m_falseColor = 1;
  uint8_t m_invulnerable = 0;
  int32_t m_dualAttack = 0;
  const bool m_spell;

 protected:
  CCreatureAnimationMonsterLayered(uint16_t animationId, const uint8_t* colors, uint16_t direction, bool spell);

 private:
  void ApplyBuiltinRow();
  bool UsesFalseColor() const { return !m_spell || m_falseColor; }
  // The (body, eastern) cell pairs a range addresses, with their palette.
  void ForRange(uint8_t range, bool needWeapon, void (*fn)(CVidCell&, uint8_t, const void*), const void* arg);
};

class CCreatureAnimationMonsterLayeredSpell : public CCreatureAnimationMonsterLayered {
 public:
  CCreatureAnimationMonsterLayeredSpell(uint16_t animationId, const uint8_t* colors, uint16_t direction)
      : CCreatureAnimationMonsterLayered(animationId, colors, direction, true) {}
};
