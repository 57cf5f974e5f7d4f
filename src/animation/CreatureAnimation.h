// CCreatureAnimation: the base of every creature animation kind, and CGameAnimation, the creature's holder of one.
#pragma once

#include <cstdint>
#include <span>

#include "animation/AnimationViewport.h"
#include "animation/RandomSoundList.h"
#include "framework/core/CResRef.h"
#include "framework/core/CString.h"
#include "framework/core/Geometry.h"
#include "render/image/CVidBitmap.h"

class CIniSection;
class CVidPalette;
class CVidCell;

namespace vortan {

// The program-wide "Sprite Mirror" switch: read from the options once per
// run (the first time any animation asks), kept for the rest of it. Tests
// set it directly.
bool SpriteMirror();
void SetSpriteMirror(bool on);
// The touch interface, as the framework object reports it (false without one).
bool AnimationTouchUI();
void SetAnimationTouchUIForTesting(int32_t value);  // -1: ask the framework again

// The footstep name of a terrain type (4 variants each); null: none.
const char* TerrainWalkSound(int32_t terrain);

// The colour-gradient bitmap ("MPALETTE") that colour numbers index, bound
// to the resource registered at the call (none after a table reset); keep
// the reference no longer than the caller's own work.
CVidBitmap& ColorGradient();

// A creature's direction as the kinds take it: 0..15.
constexpr int16_t kDirectionCount = 16;

// The sound lists' numbers (one per creature sequence number, 17..19 played
// on request).
constexpr int32_t kSequenceSoundCount = 20;

}  // namespace vortan

// 256 RGB words (red in the low byte), the representative colour of each
// row of the colour-gradient bitmap. Filled by RefreshColorTable.
extern uint32_t g_colorTable[256];
namespace vortan {
// Refills g_colorTable from the gradient bitmap (entry 6 of each row); rows
// the bitmap lacks stay 0. Answers the rows read.
int32_t RefreshColorTable();
// g_colorTable[n], the table filled from the gradient on first use.
uint32_t ColorTableEntry(uint8_t n);
}  // namespace vortan

// What every kind's draw call takes (see Render): the effect surface,
// position, reference point, flags, tint, the occlusion rectangle, the wall
// argument, the marker request, the vertical offset and the transparency.
struct CAnimationRenderArgs {
  CRect surfaceRect;
  CPoint position;
  CPoint reference;
  uint32_t flags = 0;
  uint32_t tint = 0xFFFFFF;
  CRect occlusion;
  int32_t wall = 0;
  bool marker = false;
  int32_t zOffset = 0;
  uint8_t transparency = 0;
};

// A creature's animation: everything the kinds share (speed, ellipse,
// colours of blood and gibs, sounds, combat-round maps, personal space,
// lighting switches, the twenty sequence sound lists) and the operations
// a creature drives it through. Kinds derive from it and override the
// operations that concern them; the base itself draws nothing. Kinds are
// made only by CreateCreatureAnimation.
class CCreatureAnimation {
 public:
  CCreatureAnimation();
  virtual ~CCreatureAnimation();
  CCreatureAnimation(const CCreatureAnimation&) = delete;
  CCreatureAnimation& operator=(const CCreatureAnimation&) = delete;

  // ---- the operations, in their slot order ----
  virtual void GetFrameRect(CRect& rect, CPoint& reference, int32_t z);
  virtual void GetPlacedRect(CRect& rect, const CPoint& position, const CPoint& reference, int32_t z, int32_t width,
                             int32_t height);
  virtual void SetDirection(int16_t direction);
  // The equipment layers. '1' is the plain body; an empty code removes a
  // layer. Flag 0x400 marks the off-hand weapon; `words` are the ability's
  // six animation words (three melee percentages, three launcher words).
  virtual void SetArmorCode(char level, const uint8_t* colors);
  virtual void SetHeadgearCode(const CString& code, const uint8_t* colors);
  virtual void SetShieldCode(const CString& code, const uint8_t* colors);
  virtual void SetWeaponCode(const CString& code, const uint8_t* colors, uint32_t itemFlags,
                             std::span<const uint16_t, 6> words);
  void EquipArmor(char level, const uint8_t* colors) { SetArmorCode(level, colors); }
  void EquipHelmet(const CString& code, const uint8_t* colors) { SetHeadgearCode(code, colors); }
  void EquipShield(const CString& code, const uint8_t* colors) { SetShieldCode(code, colors); }
  void EquipWeapon(const CString& code, const uint8_t* colors, uint32_t flags, std::span<const uint16_t, 6> words) {
    SetWeaponCode(code, colors, flags, words);
  }
  virtual CVidPalette* GetPalette(int32_t flag);
  virtual void GetResRefString(CString& out, int32_t flag);
  virtual bool CanLieDown();
  virtual bool IsDetectedByInfravision();
  virtual uint16_t GetCastFrame();
  virtual uint8_t GetColorBlood();
  virtual uint8_t GetColorChunks();
  virtual uint8_t GetListType();
  virtual void SetListType(uint8_t type);
  virtual uint8_t GetCurrentMoveScale();
  virtual uint8_t SetCurrentMoveScale(uint8_t scale);
  virtual uint8_t ResetMoveScale();
  virtual uint8_t GetMoveScale();
  virtual CPoint GetDirectionOffset(int16_t direction);
  virtual CRect GetBoundingRect();
  virtual int32_t GetPathSmooth();
  virtual uint8_t GetPersonalSpace();
  virtual const char* GetArmorSound(int32_t which);
  virtual const char* GetSoundDeath(int32_t ignored);
  virtual const char* GetAltWalkSound(int32_t which);
  // `buffer` holds 8 characters and a terminator; answers it, a constant
  // text, "" (no sound) or null (none).
  virtual const char* GetWalkingSound(char (&buffer)[9], int32_t terrain);
  virtual int32_t GetSoundFreq();
  virtual bool IsFalseColor();
  virtual bool IsInvulnerable();
  virtual bool IsMirrored();
  virtual bool IsFirstFrame();
  virtual bool IsLastFrame();
  virtual bool IsPastLastFrame();
  virtual void IncrementFrame();
  virtual void DecrementFrame();
  virtual void Render(IAnimationViewport& viewport, int32_t unused, const CAnimationRenderArgs& args) = 0;
  virtual void ResetRangeColor(uint8_t range);
  virtual void ResetAllRangeColors();
  virtual void SetColorEffect(uint8_t kind, uint8_t range, uint32_t color, int32_t strength);
  virtual void SetColorEffectAll(uint8_t kind, uint32_t color, int32_t strength);
  virtual void SetColorRange(uint8_t range, uint8_t colorNumber);
  virtual void SetColorRangeAll(uint8_t colorNumber);
  virtual int16_t SetSequence(int16_t sequence);
  virtual int32_t GetHeight();
  virtual void GetExtentRect(CRect& rect, CPoint& reference);
  virtual void CalculateEllipseRect();
  virtual int16_t SetDirectionOffsets(const int16_t (&offsets)[16]);
  virtual uint8_t GetCombatRoundValue(uint8_t bitmap, uint8_t row, uint8_t column);
  virtual int32_t IsVisibleState();
  virtual int32_t GetAwakePlayback();
  virtual uint8_t SetBrightest(uint8_t on);
  virtual uint8_t SetMultiplyBlend(uint8_t on);
  virtual int32_t GetLaunchHeight();
  virtual void GetLaunchOffset(CPoint& out);
  virtual bool GetCurrentSequenceFrame(uint16_t& sequence, uint16_t& frame);
  virtual bool GetCellResRefs(CString& a, CString& b, CString& c, CString& d);
  virtual void ReplaceResRef(CResRef name, int32_t paletteFlag);
  // The description text as written (see AnimationIni.h); the caller owns it.
  virtual void WriteIni(char*& text, int32_t& length);
  virtual bool ReadIni(CResRef name);
  // The body's paper-doll name at an armour level ('1' is the plain body):
  // what GetResRefString answers for layer 0x00 while the creature wears
  // that level. Kinds whose names carry no armour level answer their body
  // name whatever the level.
  virtual CString GetBodyNameAtLevel(char level);

  // ---- the base's own operations ----
  // Applies the [general] keys; false for a missing section.
  bool ReadGeneralKeys(const CIniSection* section);
  // Fills the twenty sound lists from the description's [sounds] section or
  // the 2DA table named by m_soundRef.
  void LoadSoundsIni();
  // The same over a section and a table text already at hand (the fuzz
  // target's way in); either may be null.
  void LoadSoundsFrom(const CIniSection* sounds, const char* tableText);
  void PickSequenceSound(int16_t sequence);
  // Plays what is due on this frame; serves the selection request.
  void PlaySequenceSound(int16_t sequence, vortan::SoundSpot& creature);
  void CountWalkSoundVariants();
  // The rule every kind's walking sound shares: "-" none, a name with its
  // variants, else the kind's built-in name (or the terrain choice) given.
  const char* WalkingSoundByRule(char (&buffer)[9], int32_t terrain, const char* builtinName, uint8_t builtinCount,
                                 bool builtinByTerrain);

  // The kind the factory made (vortan::AnimationKind), for tests and logs.
  uint8_t GetKindId() const { return m_kind; }

  // ---- fields ----
  uint16_t m_animationID = 0;
  uint8_t m_kind = 0xFF;
  uint8_t m_moveScale = 0;
  uint8_t m_currentMoveScale = 0;
  CRect m_ellipseRect;
  int32_t m_height = 0;
  uint8_t m_outline = 0;
  uint8_t m_colorBlood = 47;
  uint8_t m_colorChunks = 0;
  int32_t m_soundFreq = -1;
  const char* m_soundDeath = "FAL_02B";
  int16_t m_directionOffsets[8][2] = {};
  CVidBitmap m_combatRound[5];
  uint8_t m_personalSpace = 3;
  uint8_t m_walkSoundCount = 0;
  uint16_t m_castFrame = 4;
  uint8_t m_brightest = 0;
  uint8_t m_multiplyBlend = 0;
  uint8_t m_lightSource = 0;
  CResRef m_soundRef;
  CString m_walkSound;
  CRandomSoundList m_sequenceSounds[vortan::kSequenceSoundCount];
  int32_t m_hasNewPalette = 0;
  CVidBitmap m_newPalette;
};

// The creature's holder of its animation: the animation (owned) and the
// overrides that effects set on what it reports.
class CGameAnimation {
 public:
  static constexpr uint32_t kOverridePersonalSpace = 0x04;

  CGameAnimation() = default;
  ~CGameAnimation() { delete m_animation; }
  CGameAnimation(const CGameAnimation&) = delete;
  CGameAnimation& operator=(const CGameAnimation&) = delete;

  uint8_t GetPersonalSpace() const;
  // The override byte 1 when mask bit 0x01 is set, else the animation's own
  // answer (false without one). Defined with the creature's drawing.
  bool IsDetectedByInfravision() const;

  CCreatureAnimation* m_animation = nullptr;
  uint32_t m_overrideMask = 0;
  uint16_t m_currentSequence = 0;
  uint8_t m_override1 = 0;
  uint8_t m_override2 = 0;
  uint8_t m_overridePersonalSpace = 0;
};

namespace vortan {

// The colour-effect pattern the kinds share, over the body cell and (while
// "Sprite Mirror" is off) the eastern cell; `second` may be null.
struct ColorCells {
  CVidCell* body;
  CVidCell* second;
  CVidPalette* palette;
  bool falseColor;
};
void ResetRangeColorOn(const ColorCells& c, uint8_t range);
void ResetAllRangeColorsOn(const ColorCells& c);
void SetColorEffectOn(const ColorCells& c, uint8_t kind, uint8_t range, uint32_t color, int32_t strength);
void SetColorEffectAllOn(const ColorCells& c, uint8_t kind, uint32_t color, int32_t strength);
void SetColorRangeOn(const ColorCells& c, uint8_t range, uint8_t colorNumber);
void SetColorRangeAllOn(const ColorCells& c, uint8_t colorNumber);

// A leading decimal integer (text without one is 0), as description values
// are read.
int32_t AnimationInt(const char* text);

}  // namespace vortan
