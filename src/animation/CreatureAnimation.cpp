// The base bodies of the creature animation operations, the holder's personal-space rule and the shared colour-effect pattern.
#include "animation/CreatureAnimation.h"

#include <cstdlib>
#include <cstring>

#include "animation/AnimationIni.h"
#include "framework/core/AppHost.h"
#include "framework/core/AppProcessValues.h"
#include "framework/core/Options.h"
#include "framework/core/CIniFile.h"
#include "framework/core/C2DATable.h"
#include "framework/resources/TableResources.h"
#include "render/image/CVidCell.h"
#include "render/image/CVidPalette.h"

// Gives the default answers of a creature animation, mostly fixed values or plain members, and
// applies colour changes to the cells a kind hands over. Those changes branch on falseColor:
// false-colour cells take effects range by range and get their colours through a palette, while
// other cells are treated as one whole image. Palette ranges and this table both draw on the
// shared MPALETTE gradient. The table is filled on the first ColorTableEntry call that finds the
// gradient. CGameAnimation's queries let an override win before they ask the animation it holds.
uint32_t g_colorTable[256] = {};

namespace vortan {
namespace {
int32_t g_spriteMirror = -1;  // -1: not read yet
// A negative value means no override, so the host is asked on each call; 0 or more forces the
// answer.
int32_t g_touchOverride = -1;
}  // namespace

bool SpriteMirror() {
  // The setting is read once and kept, so a later change to the process value has no effect here;
  // SetSpriteMirror is the way to change it.
  if (g_spriteMirror < 0) g_spriteMirror = GetAppProcessValues().spriteMirror != 0 ? 1 : 0;
  return g_spriteMirror != 0;
}
void SetSpriteMirror(bool on) { g_spriteMirror = on ? 1 : 0; }

bool AnimationTouchUI() {
  if (g_touchOverride >= 0) return g_touchOverride != 0;
  return GetAppHost().IsTouchUI();
}
void SetAnimationTouchUIForTesting(int32_t value) { g_touchOverride = value; }

// One bitmap is shared by all callers. It is held through a pointer that is never deleted, so no
// destructor runs for it at program exit.
CVidBitmap& ColorGradient() {
  static CVidBitmap* gradient = new CVidBitmap();
  // Pointed at the registered resource on every call: a holder kept across
  // a reset of the resource table would read the freed resource.
  gradient->SetResRef(CResRef());
  gradient->SetResRef(CResRef("MPALETTE"));
  return *gradient;
}

// Rebuilds the table from column 6 of the gradient, one entry per row up to 256, and returns the
// rows covered. The table is cleared first, so a missing or too narrow gradient leaves it all zero
// and returns 0.
int32_t RefreshColorTable() {
  CVidBitmap& g = ColorGradient();
  int32_t w = 0, h = 0;
  std::memset(g_colorTable, 0, sizeof(g_colorTable));
  if (!g.GetImageSize(w, h) || w <= 6) return 0;
  int32_t rows = h < 256 ? h : 256;
  for (int32_t n = 0; n < rows; ++n) {
    uint32_t bgr = 0;
    // An unreadable pixel leaves its entry at 0 but still counts among the rows returned.
    if (!g.GetPixelColor(bgr, 6, n)) continue;
    // Pixels come as blue, green, red; the table holds red in the low byte.
    g_colorTable[n] = ((bgr >> 16) & 0xFF) | (bgr & 0xFF00) | ((bgr & 0xFF) << 16);
  }
  return rows;
}

// Once a fill succeeds it is not repeated here; picking up a changed gradient takes a call to
// RefreshColorTable. The 8-bit index cannot leave the 256 entries.
uint32_t ColorTableEntry(uint8_t n) {
  static bool filled = false;
  if (!filled) filled = RefreshColorTable() > 0;  // tried again while no gradient exists
  return g_colorTable[n];
}

int32_t AnimationInt(const char* text) { return ParseCellInt(text ? text : ""); }

}  // namespace vortan

CCreatureAnimation::CCreatureAnimation() {
  m_outline = GetOptionInt("Graphics", "Use Sprite Outlines", 0) != 0 ? 1 : 0;
  for (int i = 0; i < 5; ++i) {
    char name[9] = "RNDBASE1";
    // Index 7 is the digit, so the five bitmaps get RNDBASE1 to RNDBASE5; the ninth byte remains
    // the terminator.
    name[7] = char('1' + i);
    m_combatRound[i].SetResRef(CResRef(name));
  }
  m_soundRef = CResRef();
}

CCreatureAnimation::~CCreatureAnimation() = default;

void CCreatureAnimation::GetFrameRect(CRect&, CPoint&, int32_t) {}
void CCreatureAnimation::GetPlacedRect(CRect&, const CPoint&, const CPoint&, int32_t, int32_t, int32_t) {}
void CCreatureAnimation::SetDirection(int16_t) {}
void CCreatureAnimation::SetArmorCode(char, const uint8_t*) {}
void CCreatureAnimation::SetHeadgearCode(const CString&, const uint8_t*) {}
void CCreatureAnimation::SetShieldCode(const CString&, const uint8_t*) {}
void CCreatureAnimation::SetWeaponCode(const CString&, const uint8_t*, uint32_t, std::span<const uint16_t, 6>) {}
CVidPalette* CCreatureAnimation::GetPalette(int32_t) { return nullptr; }
void CCreatureAnimation::GetResRefString(CString& out, int32_t) { out.Empty(); }
// The level is ignored: the answer is whatever GetResRefString gives for 0, so a kind that
// overrides only that method also changes this name.
CString CCreatureAnimation::GetBodyNameAtLevel(char) {
  CString out;
  GetResRefString(out, 0x00);
  return out;
}
bool CCreatureAnimation::CanLieDown() { return true; }
bool CCreatureAnimation::IsDetectedByInfravision() { return true; }
uint16_t CCreatureAnimation::GetCastFrame() { return m_castFrame; }
uint8_t CCreatureAnimation::GetColorBlood() { return m_colorBlood; }
uint8_t CCreatureAnimation::GetColorChunks() { return m_colorChunks; }
uint8_t CCreatureAnimation::GetListType() { return 0; }
void CCreatureAnimation::SetListType(uint8_t) {}
uint8_t CCreatureAnimation::GetCurrentMoveScale() { return m_currentMoveScale; }
uint8_t CCreatureAnimation::SetCurrentMoveScale(uint8_t scale) { return m_currentMoveScale = scale; }
uint8_t CCreatureAnimation::ResetMoveScale() { return m_currentMoveScale = m_moveScale; }
uint8_t CCreatureAnimation::GetMoveScale() { return m_moveScale; }

// Directions outside 0..15 have no entry of the eight: halving them would
// read past the table, so they answer no offset.
CPoint CCreatureAnimation::GetDirectionOffset(int16_t direction) {
  if (direction < 0 || direction >= vortan::kDirectionCount) return CPoint(0, 0);
  // Neighbouring directions share an entry: 0 and 1 use the first pair, 14 and 15 the last.
  return CPoint(m_directionOffsets[direction / 2][0], m_directionOffsets[direction / 2][1]);
}

CRect CCreatureAnimation::GetBoundingRect() { return m_ellipseRect; }
int32_t CCreatureAnimation::GetPathSmooth() { return 0; }
uint8_t CCreatureAnimation::GetPersonalSpace() { return m_personalSpace; }
const char* CCreatureAnimation::GetArmorSound(int32_t) { return ""; }
const char* CCreatureAnimation::GetSoundDeath(int32_t) { return m_soundDeath ? m_soundDeath : ""; }
const char* CCreatureAnimation::GetAltWalkSound(int32_t) { return ""; }
const char* CCreatureAnimation::GetWalkingSound(char (&)[9], int32_t) { return ""; }
int32_t CCreatureAnimation::GetSoundFreq() { return m_soundFreq; }
bool CCreatureAnimation::IsFalseColor() { return true; }
bool CCreatureAnimation::IsInvulnerable() { return false; }
bool CCreatureAnimation::IsMirrored() { return false; }
bool CCreatureAnimation::IsFirstFrame() { return true; }
bool CCreatureAnimation::IsLastFrame() { return true; }
bool CCreatureAnimation::IsPastLastFrame() { return true; }
void CCreatureAnimation::IncrementFrame() {}
void CCreatureAnimation::DecrementFrame() {}
void CCreatureAnimation::ResetRangeColor(uint8_t) {}
void CCreatureAnimation::ResetAllRangeColors() {}
void CCreatureAnimation::SetColorEffect(uint8_t, uint8_t, uint32_t, int32_t) {}
void CCreatureAnimation::SetColorEffectAll(uint8_t, uint32_t, int32_t) {}
void CCreatureAnimation::SetColorRange(uint8_t, uint8_t) {}
void CCreatureAnimation::SetColorRangeAll(uint8_t) {}
int16_t CCreatureAnimation::SetSequence(int16_t sequence) { return sequence; }
int32_t CCreatureAnimation::GetHeight() { return m_height; }

void CCreatureAnimation::GetExtentRect(CRect& rect, CPoint& reference) {
  rect = CRect(0, 0, 512, 512);
  reference = CPoint(256, 256);
}

// Uses m_ellipseRect.right as the input radius and takes it from the personal space when it is 0.
// Space 3 gives 16, then bottom 9 after truncation, and a scale of 1.1 leaves 17 and 9 (22 and 12
// with the touch scale). The result overwrites the input, so each further call scales the scaled
// value again; set right anew before recalculating.
void CCreatureAnimation::CalculateEllipseRect() {
  if (m_ellipseRect.right == 0) {
    int32_t r = 8 * int32_t(m_personalSpace) - 8;
    m_ellipseRect.right = r > 1 ? r : 1;
  }
  int32_t right = m_ellipseRect.right;
  // Conversion truncates toward zero, so negative and positive edges shrink alike and the
  // rectangle stays centred on the origin.
  int32_t bottom = int32_t(double(right) * 0.6);
  m_ellipseRect = CRect(-right, -bottom, right, bottom);
  double scale = vortan::AnimationTouchUI() ? 1.4 : 1.1;
  m_ellipseRect.left = int32_t(m_ellipseRect.left * scale);
  m_ellipseRect.top = int32_t(m_ellipseRect.top * scale);
  m_ellipseRect.right = int32_t(m_ellipseRect.right * scale);
  m_ellipseRect.bottom = int32_t(m_ellipseRect.bottom * scale);
}

// The input alternates x and y: offsets[2] and offsets[3] become the pair for directions 2 and 3.
// The value returned is simply the last y.
int16_t CCreatureAnimation::SetDirectionOffsets(const int16_t (&offsets)[16]) {
  for (int k = 0; k < 8; ++k) {
    m_directionOffsets[k][0] = offsets[2 * k];
    m_directionOffsets[k][1] = offsets[2 * k + 1];
  }
  return offsets[15];
}

// Bitmaps count from 1, rows run 0 to 10 and columns 0 to 100. A bad bitmap or row is tested first
// and gives 0, even when the column is also too large; a column past 100 alone gives 15.
uint8_t CCreatureAnimation::GetCombatRoundValue(uint8_t bitmap, uint8_t row, uint8_t column) {
  if (bitmap < 1 || bitmap > 5 || row > 10) return 0;
  if (column > 100) return 15;
  return m_combatRound[bitmap - 1].GetPixelValue(column, row);
}

int32_t CCreatureAnimation::IsVisibleState() { return 1; }
int32_t CCreatureAnimation::GetAwakePlayback() { return 1; }
uint8_t CCreatureAnimation::SetBrightest(uint8_t on) { return m_brightest = on; }
uint8_t CCreatureAnimation::SetMultiplyBlend(uint8_t on) { return m_multiplyBlend = on; }
int32_t CCreatureAnimation::GetLaunchHeight() { return 35; }
void CCreatureAnimation::GetLaunchOffset(CPoint& out) { out = CPoint(0, 0); }
bool CCreatureAnimation::GetCurrentSequenceFrame(uint16_t&, uint16_t&) { return false; }
bool CCreatureAnimation::GetCellResRefs(CString&, CString&, CString&, CString&) { return false; }
void CCreatureAnimation::ReplaceResRef(CResRef, int32_t) {}

void CCreatureAnimation::WriteIni(char*& text, int32_t& length) {
  char general[vortan::kIniGeneralLimit + 1];
  vortan::IniTextWriter g(general, sizeof(general));
  vortan::WriteGeneralSection(*this, g);
  // The null stands for the kind's own section, so this base form writes only the general one.
  vortan::FinishIniText(g, nullptr, text, length);
}

bool CCreatureAnimation::ReadIni(CResRef name) {
  CIniFile file;
  vortan::LoadIni(file, name);
  // The section lookup may find nothing, so ReadGeneralKeys has to cope with a null section; its
  // answer becomes the result.
  return ReadGeneralKeys(file.FindSection(CString("general")));
}

uint8_t CGameAnimation::GetPersonalSpace() const {
  // The override is tested before the animation, so it holds even when no animation is set;
  // without either the space is 0.
  if (m_overrideMask & kOverridePersonalSpace) return m_overridePersonalSpace;
  return m_animation ? m_animation->GetPersonalSpace() : 0;
}

namespace vortan {
namespace {
// The second cell is left alone while sprite mirroring is on. Callers pass lambdas without
// captures, which convert to a plain function pointer, so their data travels through arg and need
// only live for this call.
void EachCell(const ColorCells& c, void (*fn)(CVidCell&, const void*), const void* arg) {
  if (c.body) fn(*c.body, arg);
  if (c.second && !SpriteMirror()) fn(*c.second, arg);
}
// Undoes both ways a whole image can be coloured, the plain tint and the global effects, and
// clears all the range flags with them.
void ResetPlain(CVidCell& cell) {
  cell.m_tintColor = 0xFFFFFF;
  cell.ClearGlobalEffects();
  cell.m_rangeMask = 0;
}
struct EffectArgs {
  uint8_t kind, range;
  uint32_t color;
  int32_t strength;
};
}  // namespace

void ResetRangeColorOn(const ColorCells& c, uint8_t range) {
  if (range >= 16) return;
  // Without false colour there are no separate ranges to restore, so resetting any one range below
  // 16 resets the whole image.
  if (!c.falseColor) {
    EachCell(c, [](CVidCell& cell, const void*) { ResetPlain(cell); }, nullptr);
    return;
  }
  EachCell(
      c,
      [](CVidCell& cell, const void* a) {
        uint8_t r = *static_cast<const uint8_t*>(a);
        cell.ClearRangeEffect(r);
        cell.ClearRangeEffectFlag(r);
      },
      &range);
}

void ResetAllRangeColorsOn(const ColorCells& c) {
  if (!c.falseColor) {
    EachCell(c, [](CVidCell& cell, const void*) { ResetPlain(cell); }, nullptr);
    return;
  }
  // Only ranges 0 to 6 are covered; ranges 7 to 15 can be reached one at a time through
  // ResetRangeColorOn.
  for (uint8_t r = 0; r < 7; ++r) ResetRangeColorOn(c, r);
}

// Calls SetColorEffectAllOn for plain cells, while that function calls back here only for
// false-colour ones. Since falseColor does not change on the way, the two cannot recurse
// endlessly; keep that split when editing either.
void SetColorEffectOn(const ColorCells& c, uint8_t kind, uint8_t range, uint32_t color, int32_t strength) {
  if (range >= 16) return;
  EffectArgs args{kind, range, color, strength};
  if (c.falseColor) {
    EachCell(
        c,
        [](CVidCell& cell, const void* p) {
          const EffectArgs& e = *static_cast<const EffectArgs*>(p);
          // Strength is cut to its low 8 bits, not clamped: 300 arrives as 44.
          cell.SetRangeEffect(e.kind, e.range, e.color, uint8_t(e.strength));
          // Kind 0 stores its colour without raising the flag, and a flag raised by an earlier
          // effect on the range is not lowered here.
          if (e.kind != 0) cell.SetRangeEffectFlag(e.range);
        },
        &args);
    return;
  }
  SetColorEffectAllOn(c, kind, color, strength);
}

void SetColorEffectAllOn(const ColorCells& c, uint8_t kind, uint32_t color, int32_t strength) {
  if (c.falseColor) {
    for (uint8_t r = 0; r < 7; ++r) SetColorEffectOn(c, kind, r, color, strength);
    return;
  }
  EffectArgs args{kind, 0, color, strength};
  EachCell(
      c,
      [](CVidCell& cell, const void* p) {
        const EffectArgs& e = *static_cast<const EffectArgs*>(p);
        // For a whole image, kind 0 just replaces the tint and ignores strength; other kinds go
        // through the global effect and leave the tint as it was.
        if (e.kind != 0) {
          cell.SetGlobalEffect(e.kind, e.color, uint8_t(e.strength));
          cell.SetRangeEffectFlag(0);  // slot 0 acts on the whole image
        } else {
          cell.m_tintColor = e.color;
        }
      },
      &args);
}

void SetColorRangeOn(const ColorCells& c, uint8_t range, uint8_t colorNumber) {
  // Colours are changed in the palette, not in the cells, so this does nothing for plain images or
  // when no palette was given.
  if (!c.falseColor || range >= 16 || !c.palette) return;
  c.palette->SetRange(range, colorNumber, ColorGradient());
}

void SetColorRangeAllOn(const ColorCells& c, uint8_t colorNumber) {
  if (!c.falseColor) return;
  for (uint8_t r = 0; r < 7; ++r) SetColorRangeOn(c, r, colorNumber);
}

}  // namespace vortan

bool CGameAnimation::IsDetectedByInfravision() const {
  // As with personal space, the override answers first, even with no animation held; otherwise a
  // missing animation counts as not detected.
  if (m_overrideMask & 0x01) return m_override1 != 0;
  return m_animation != nullptr && m_animation->IsDetectedByInfravision();
}
