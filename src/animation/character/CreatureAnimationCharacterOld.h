// CCreatureAnimationCharacterOld: humanoids of the older file layout (western and eastern files, a shadow layer).
#pragma once

#include <cstdint>

#include "animation/CreatureAnimation.h"
#include "render/image/CVidCell.h"
#include "render/image/CVidPalette.h"

// The same four layers as the character kind over an older layout: every
// picture set is a western file (directions 0..9) and an eastern one
// (10..15, or the western one mirrored while "Sprite Mirror" is on),
// walking is split over two files by the parity of the direction, BAMs hold
// groups of eight sequences (one per direction pair) and a shadow layer is
// drawn under the body. The attack style is a set of bits.
class CCreatureAnimationCharacterOld : public CCreatureAnimation {
 public:
  // A layer's picture sets; cell 2 p is the western file of set p, 2 p + 1
  // the eastern one. Weapon and shield have no CA set.
  enum Set { kG1 = 0, kW2 = 1, kCA = 2, kA1 = 3, kA3 = 4, kA5 = 5, kSetCount = 6 };
  struct Layer {
    CVidCell cells[2 * kSetCount];
    CVidCell* current = nullptr;
    CVidCell* west = nullptr;
    CVidCell* east = nullptr;
    CVidPalette palette{1};
  };

  CCreatureAnimationCharacterOld(uint16_t animationId, const uint8_t* colors, uint16_t direction);
  ~CCreatureAnimationCharacterOld() override = default;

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
  bool IsMirrored() override;
  bool IsFirstFrame() override { return m_body.current->m_nCurrentFrame == 0; }
  bool IsLastFrame() override { return m_body.current->IsLastFrame(); }
  bool IsPastLastFrame() override { return m_body.current->IsPastLastFrame(); }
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

  // Applies the [character_old] keys of a section (the fuzz target's way in).
  void ApplyCharacterOldSection(const CIniSection& section);

  // ---- fields ----
  CString m_resRef;
  CString m_shadowResRef{"CSHD"};
  CString m_heightCode;
  CString m_heightCodeHelmet;
  char m_armorCode = '1';
  char m_armorMaxCode = '1';
  Layer m_body;
  CString m_weaponCode;
  Layer m_weapon;
  CString m_shieldCode;
  Layer m_shield;
  CString m_helmetCode;
  Layer m_helmet;
  Layer m_shadow;  // no palette of its own is given
  uint16_t m_sequenceGroup = 1;
  int16_t m_direction = 0;
  int32_t m_drawWeaponShield = 1;
  int32_t m_hideWeapons = 0;
  int32_t m_drawHelmet = 1;
  int32_t m_equipHelmet = 1;
  int32_t m_weaponInFront = 0;
  int32_t m_falseColor = 1;
  uint8_t m_attackStyle = 0x1C;
  uint8_t m_maxStoredDirection = 9;
  uint8_t m_detectedByInfravision = 1;
  uint8_t m_invulnerable = 0;
  uint8_t m_canLieDown = 1;

 private:
  enum Which { kBody, kWeapon, kShield, kHelmet, kShadow };
  void ApplyBuiltinRows();
  // Binds set `set` of a layer to its prefix + `nameSuffix` (western) and
  // the eastern name ("E", or "X" for the shadow while mirroring).
  void BindSet(Which which, int set, const char* nameSuffix, const CString* code = nullptr);
  // The attack sets of the style (bits, or the values 1..3) on a layer;
  // `mask` limits the bits, `values` whether 1..3 count.
  void BindAttacks(Which which, uint8_t style, uint8_t mask, bool values);
  void ShowLayer(Layer& layer, const uint8_t* colors);
  CVidCell* Choose(const Layer& layer) const;
  uint16_t SequenceOf(int16_t d, bool walkingPair) const;
  Layer& LayerOf(Which which);
  bool EastBound() const;

  char m_armorSound[9] = {};
};

namespace vortan {
CCreatureAnimation* MakeCharacterOldAnimation(uint16_t id, const uint8_t* colors, uint16_t direction);
}  // namespace vortan
