// CCreatureAnimationCharacter: party members and humanoids drawn as a body and three equipment layers.
#pragma once

#include <cstdint>

#include "animation/CreatureAnimation.h"
#include "render/image/CVidCell.h"
#include "render/image/CVidPalette.h"

// A character drawn as four layers over each other: the body (its pictures
// change with the armour level), the weapon, the shield (which also carries
// an off-hand weapon) and the helmet. Each layer is a few BAM cells named
// from prefixes and equipment codes and has its own false-colour palette;
// the body decides sequence and frame and the other layers follow it. BAMs
// hold groups of nine sequences (directions 0..8; 9..15 are mirrored).
class CCreatureAnimationCharacter : public CCreatureAnimation {
 public:
  // Cell roles: body and helmet G1, CA, attack 1..3; weapon and shield G1,
  // attack 1..3.
  enum BodyCell { kG1 = 0, kCA = 1, kAttack1 = 2, kAttack2 = 3, kAttack3 = 4 };
  enum LayerCell { kLayerG1 = 0, kLayerAttack1 = 1 };

  CCreatureAnimationCharacter(uint16_t animationId, const uint8_t* colors, uint16_t direction);
  ~CCreatureAnimationCharacter() override = default;

  void GetFrameRect(CRect& rect, CPoint& reference, int32_t z) override;
  void GetPlacedRect(CRect& rect, const CPoint& position, const CPoint& reference, int32_t z, int32_t width,
                     int32_t height) override;
  void SetDirection(int16_t direction) override;
  void SetArmorCode(char level, const uint8_t* colors) override;
  void SetHeadgearCode(const CString& code, const uint8_t* colors) override;
  void SetShieldCode(const CString& code, const uint8_t* colors) override;
  void SetWeaponCode(const CString& code, const uint8_t* colors, uint32_t itemFlags,
                     std::span<const uint16_t, 6> words) override;
  CVidPalette* GetPalette(int32_t flag) override;
  void GetResRefString(CString& out, int32_t flag) override;
  CString GetBodyNameAtLevel(char level) override;
  bool CanLieDown() override { return m_canLieDown != 0; }
  bool IsDetectedByInfravision() override { return m_detectedByInfravision != 0; }
  const char* GetArmorSound(int32_t which) override;
  const char* GetWalkingSound(char (&buffer)[9], int32_t terrain) override;
  bool IsFalseColor() override { return m_falseColor != 0; }
  bool IsInvulnerable() override { return m_invulnerable != 0; }
  bool IsMirrored() override { return m_direction > int16_t(m_maxStoredDirection); }
  bool IsFirstFrame() override { return m_currentBodyCell->m_nCurrentFrame == 0; }
  bool IsLastFrame() override { return m_currentBodyCell->IsLastFrame(); }
  bool IsPastLastFrame() override { return m_currentBodyCell->IsPastLastFrame(); }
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

  // The two halves of a melee weapon's equipping (not slots).
  void EquipMainHandWeapon(const CString& code, const uint8_t* colors);
  void EquipOffHandWeapon(const CString& code, const uint8_t* colors);

  // Applies the [character] keys of a section (the fuzz target's way in).
  void ApplyCharacterSection(const CIniSection& section);

  // ---- fields ----
  CString m_resRefPaperDoll;
  CString m_resRef;
  CString m_heightCode;
  CString m_heightCodeHelmet;
  CString m_heightCodeShield;
  char m_armorCode = '1';
  char m_armorMaxCode = '4';
  CVidCell* m_currentBodyCell = nullptr;
  CVidCell* m_sequenceBodyCell = nullptr;
  CVidCell m_bodyCells[5];
  CVidPalette m_bodyPalette{1};
  CString m_weaponCode;
  CVidCell* m_currentWeaponCell = nullptr;
  CVidCell* m_sequenceWeaponCell = nullptr;
  CVidCell m_weaponCells[4];
  CVidPalette m_weaponPalette{1};
  CString m_shieldCode;
  CVidCell* m_currentShieldCell = nullptr;
  CVidCell* m_sequenceShieldCell = nullptr;
  CVidCell m_shieldCells[4];
  CVidPalette m_shieldPalette{1};
  CString m_helmetCode;
  CVidCell* m_currentHelmetCell = nullptr;
  CVidCell* m_sequenceHelmetCell = nullptr;
  CVidCell m_helmetCells[5];
  CVidPalette m_helmetPalette{1};
  uint16_t m_sequenceGroup = 1;
  int16_t m_direction = 0;
  int32_t m_drawWeaponShield = 1;
  int32_t m_hideWeapons = 0;
  int32_t m_drawHelmet = 1;
  int32_t m_equipHelmet = 1;
  int32_t m_weaponInFront = 0;
  int32_t m_falseColor = 1;
  uint8_t m_attackStyle = 4;
  uint8_t m_maxStoredDirection = 8;
  uint8_t m_detectedByInfravision = 1;
  uint8_t m_invulnerable = 0;
  uint8_t m_canLieDown = 1;
  char m_armorBaseLetter = 'B';
  char m_armorSpecificLetter = 'F';
  int32_t m_doubleBlit = 0;
  int32_t m_splitBams = 0;
  char m_splitDigit = 0;
  // The draw program the last Render asked for its final blit (0 plain, 5
  // outline, 7 outline over the selection flag); the viewport seam has no
  // program switch yet, so it is kept here for the viewport to read.
  int32_t m_lastDrawProgram = 0;

 private:
  char m_armorSound[9] = {};
  void ApplyBuiltinRows();
  // The BAM sequence of the current group and a direction.
  uint16_t SequenceOf(int16_t direction) const;
  // Binds a body cell to m_resRef + armour + suffix (the G1 cell with the
  // split digit when asked).
  void BindBody(int cell, const char* suffix, bool withSplitDigit = false);
  void BindWeapon(int cell, const char* suffix);
  void BindShield(int cell, const char* suffix, const CString& code);
  void BindHelmet(int cell, const char* suffix);
  // The attack cells of a style (1..3: only attack 1) on every layer asked.
  void BindBodyAttacks(uint8_t style);
  void BindHelmetAttacksIfShown(const char* a1, const char* a2, const char* a3);
  // Makes the layer's G1 cell current, fills ranges 0..6, sets sequence and
  // frame after the body.
  void ShowLayer(CVidCell* cells, CVidCell*& current, CVidCell*& sequenceCell, CVidPalette& palette,
                 const uint8_t* colors);
};

namespace vortan {
CCreatureAnimation* MakeCharacterAnimation(uint16_t id, const uint8_t* colors, uint16_t direction);
// The walking-sound rule both character kinds share (0x6403 has its own
// name), and their armour sound (empty for mages and without armour).
const char* CharacterWalkingSound(CCreatureAnimation& a, char (&buffer)[9], int32_t terrain);
const char* CharacterArmorSound(char (&buffer)[9], uint16_t animationId, char armorCode);
// The attack suffixes of a style: three names (null: that cell is left).
void AttackSuffixes(uint8_t style, const char* (&out)[3]);
}  // namespace vortan
