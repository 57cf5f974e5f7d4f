// The one-file-per-action monster kind (0xE000): fourteen body actions and twelve weapon actions, each with an eastern twin.
#pragma once

#include "animation/CreatureAnimation.h"
#include "render/image/CVidCell.h"

// Monsters whose every action is a file of its own (prefix + a two-letter
// action suffix, and an "E" twin for the eastern directions while "Sprite
// Mirror" is off), with an optional weapon layer chosen by the weapon
// code's first letter. No false colours: colours are tints and whole-image
// effects on the layer a range number names (0..15 body, 16..31 weapon).
class CCreatureAnimationMonsterKelvash : public CCreatureAnimation {
 public:
  // The body actions in file order; the weapon layer has all but De and Tw.
  enum Action : uint8_t { A1, A2, A3, A4, Gu, Sl, De, GH, Sd, Sc, Sp, Ca, Tw, Wk, kActionCount };
  static constexpr int kWeaponActions = 12;

  CCreatureAnimationMonsterKelvash(uint16_t id, const uint8_t* colors, uint16_t direction);
  void GetFrameRect(CRect& rect, CPoint& reference, int32_t z) override;
  void GetPlacedRect(CRect& rect, const CPoint& position, const CPoint& reference, int32_t z, int32_t width,
                     int32_t height) override;
  void SetDirection(int16_t direction) override;
  void SetWeaponCode(const CString& code, const uint8_t* colors, uint32_t itemFlags,
                     std::span<const uint16_t, 6> words) override;
  void GetResRefString(CString& out, int32_t flag) override;
  bool IsDetectedByInfravision() override { return m_detectedByInfravision != 0; }
  const char* GetWalkingSound(char (&buffer)[9], int32_t terrain) override;
  bool IsFalseColor() override { return false; }
  bool IsMirrored() override { return vortan::SpriteMirror() && m_direction > m_maxDirection; }
  bool IsFirstFrame() override { return m_currentBody->m_nCurrentFrame == 0; }
  bool IsLastFrame() override { return m_currentBody->IsLastFrame(); }
  bool IsPastLastFrame() override { return m_currentBody->IsPastLastFrame(); }
  void IncrementFrame() override;
  void DecrementFrame() override;
  void Render(IAnimationViewport& viewport, int32_t unused, const CAnimationRenderArgs& args) override;
  void ResetRangeColor(uint8_t range) override;
  void ResetAllRangeColors() override;
  void SetColorEffect(uint8_t kind, uint8_t range, uint32_t color, int32_t strength) override;
  void SetColorEffectAll(uint8_t kind, uint32_t color, int32_t strength) override;
  int16_t SetSequence(int16_t sequence) override;
  int32_t GetAwakePlayback() override { return 0; }
  bool GetCurrentSequenceFrame(uint16_t& sequence, uint16_t& frame) override;
  bool GetCellResRefs(CString& a, CString& b, CString& c, CString& d) override;
  void WriteIni(char*& text, int32_t& length) override;
  bool ReadIni(CResRef name) override;

  // The west (east = false) or east cell of a body action or weapon action.
  CVidCell& Body(int action, bool east) { return m_body[2 * action + (east ? 1 : 0)]; }
  CVidCell& Weapon(int weaponAction, bool east) { return m_weapon[2 * weaponAction + (east ? 1 : 0)]; }
  // The weapon action of a body action (De, Tw and Wk all use Wk's).
  static int WeaponActionOf(int action);

  CString m_prefix;
  CVidCell m_body[2 * kActionCount];
  CVidCell m_weapon[2 * kWeaponActions];
  CVidCell* m_currentBody = nullptr;
  CVidCell* m_currentWeapon = nullptr;  // null: no weapon layer
  int m_action = Sc;
  int m_weaponAction = -1;
  int16_t m_direction = 0;
  uint32_t m_weaponShown = 1;
  uint32_t m_hideWeapons = 0;
  uint32_t m_leftHand = 0;
  uint8_t m_detectedByInfravision = 1;
  uint8_t m_maxDirection = 9;
  int32_t m_lastDrawProgram = 0;

 private:
  void ApplyBuiltinRow(uint16_t id);
  bool HasFile(int action) { return Body(action, false).GetResource() != nullptr; }
  template <class F>
  void EachLayerCell(uint8_t range, F f);
};

namespace vortan {
CCreatureAnimation* MakeMonsterKelvashAnimation(uint16_t id, const uint8_t* colors, uint16_t direction);
}  // namespace vortan
