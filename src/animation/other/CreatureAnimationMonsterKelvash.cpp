// The one-file-per-action monster kind: the per-ID rows, action files with their fallbacks, the weapon layer and its drawing order, tints and sounds.
#include "animation/other/CreatureAnimationMonsterKelvash.h"

#include <cstring>

#include "animation/AnimationIni.h"
#include "animation/AnimationShared.h"
#include "framework/core/CIniFile.h"
#include "framework/core/Random.h"
#include "framework/resources/BmpResource.h"
#include "rules/tables/CGameRules.h"

namespace {
using K = CCreatureAnimationMonsterKelvash;

// Plays monsters whose body actions are separate animation files, with an optional weapon layer
// made of matching files. The constructor takes its settings from an ini description or else from
// the built-in rows, then binds the body files from the prefix and the suffixes. SetSequence
// chooses an action, and SetDirection turns action and direction into m_currentBody and
// m_currentWeapon, which the frame, rectangle and drawing methods then use. A change to m_action
// or m_weaponAction therefore takes effect only after SetDirection has run. Colour changes go to
// the cells of a whole layer, so they outlast a change of action.
constexpr const char* kSuffix[K::kActionCount] = {"A1", "A2", "A3", "A4", "Gu", "Sl", "De",
                                                  "GH", "Sd", "Sc", "Sp", "Ca", "Tw", "Wk"};
// The weapon actions: the body actions without De and Tw, in the same order.
constexpr int kWeaponBody[K::kWeaponActions] = {K::A1, K::A2, K::A3, K::A4, K::Gu, K::Sl,
                                                K::GH, K::Sd, K::Sc, K::Sp, K::Ca, K::Wk};
constexpr int16_t kRing[8][2] = {{0, 10}, {-10, 10}, {-10, 0}, {-10, -10}, {0, -10}, {10, -10}, {10, 0}, {10, 10}};

// Each row's function stores one ini value in the object. RESR must end up in m_prefix before the
// constructor binds files, because the file names are built from it.
constexpr vortan::AnimationKeyRow<K> kKelvashKeys[] = {
    {vortan::KeyCode("HIDE"), nullptr, [](K& a, const CString&, const CString& v) { a.m_hideWeapons = uint32_t(vortan::AnimationInt(v)); }},
    {vortan::KeyCode("DETE"), nullptr,
     [](K& a, const CString&, const CString& v) { a.m_detectedByInfravision = uint8_t(vortan::AnimationInt(v)); }},
    {vortan::KeyCode("RESR"), nullptr, [](K& a, const CString&, const CString& v) { a.m_prefix = v; }},
};

// The prefixes of the families 0x200..0xE00 by sub-variant (null: none).
constexpr const char* kFamilies[16][5] = {
    {},
    {},
    {"MBet", "MBfi", "MBbm", "MBrh"},
    {"MGho", "MGh2", "MGh3"},
    {"MGo1", "MGo2", "MGo3", "MGo4"},
    {"MLiz", "MLi2", "MLi3"},
    {"MMyc", "MMy2"},
    {"MNo1", "MNo2", "MNo3"},
    {"MOr1", "MOr2", "MOr3", "MOr4", "MOr5"},
    {"MSal", "MSa2"},
    {"MShr", "MSh1", "MSh2"},
    {"MSkt", "MSka", "MSkb"},
    {"MWig", "MWi2", "MWi3"},
    {"MYu1", "MYu2", "MYu3"},
    {"MZo2", "MZo3"},
    {},
};
// Indexed by the id's second-lowest hex digit. The two null entries are never used as a prefix:
// ApplyBuiltinRow returns early for 3 and takes the names for 0xF from kLast.
constexpr const char* kFamilyZero[16] = {"MCyc", "MEtn", "MTan", nullptr, "MHis", "MLer", "MLic", "MMin",
                                         "MMum", "MTan", "MTic", "MTro", "MTsn", "MUmb", "MCor", nullptr};
}  // namespace

// The result indexes m_weapon, whose order skips De and Tw. GH, for example, is body action 7 but
// weapon action 6. De and Tw are first turned into Wk, so -1 comes back only for a number outside
// the action list.
int CCreatureAnimationMonsterKelvash::WeaponActionOf(int action) {
  if (action == De || action == Tw) action = Wk;
  for (int w = 0; w < kWeaponActions; ++w)
    if (kWeaponBody[w] == action) return w;
  return -1;
}

// Splits the id into family, sub-variant and low digit: 0xE212 gives f = 0x200, sub = 1, low = 2
// and so the prefix MBfi. Family 0x000 has rules of its own and returns early; the others set
// family values first and look up the prefix after that.
void CCreatureAnimationMonsterKelvash::ApplyBuiltinRow(uint16_t id) {
  const int f = id & 0x0F00, sub = (id & 0xF0) >> 4, low = id & 0xF;
  auto bindRounds = [&](const char* stem, int count) {
    for (int i = 0; i < count; ++i) m_combatRound[i].SetResRef(CResRef(CString(stem) + char('1' + i)));
  };
  if (f == 0x000) {
    // This return also keeps kLast[low] within its three entries and keeps the null at
    // kFamilyZero[3] from reaching m_prefix.
    if (sub == 0x3 || (sub == 0xF && low > 2)) return;  // no row at all: the prefix stays empty
    static const char* const kLast[3] = {"MGIC", "MGLA", "MWAV"};
    m_prefix = sub == 0xF ? kLast[low] : kFamilyZero[sub];
    m_moveScale = m_currentMoveScale = 4;
    m_soundFreq = 8;
    // The comma joins both assignments under the one condition; splitting them into statements
    // without braces would make the second unconditional.
    if (sub <= 0x2) m_personalSpace = 7, m_soundDeath = "FAL_03B";
    if (sub == 0x7) m_personalSpace = 3, m_soundDeath = "FAL_03B";
    if ((sub >= 0x4 && sub <= 0x6) || (sub >= 0x9 && sub <= 0xD)) m_personalSpace = 3;
    if (sub >= 0xE) m_moveScale = m_currentMoveScale = 9, m_personalSpace = 3;
    if (sub == 0x8) m_detectedByInfravision = 0, m_colorBlood = 37;
    return;
  }
  // What the whole family sets, rows and the other sub-variants alike.
  if (f == 0x200) m_colorChunks = 255, m_soundDeath = "FAL_01B";
  if (f == 0x300) m_detectedByInfravision = 0, m_colorBlood = 66;
  if (f == 0x400) m_soundDeath = "FAL_01B";
  if (f == 0xF00) m_colorBlood = 56;
  m_soundFreq = 8;
  // A family row has five columns, so sub is tested before indexing. Family 0xF00 uses one prefix
  // for every sub-variant and never reaches the table.
  const char* prefix = f == 0xF00 ? "MWWe" : (sub < 5 ? kFamilies[f >> 8][sub] : nullptr);
  // Id 0xE350, for instance, ends here with MMyc, yet keeps infravision 0 and blood colour 66 from
  // family 0x300. The move scale is left as it was.
  if (!prefix) {
    m_prefix = "MMyc";  // the family's values stay; no row of its own
    return;
  }
  m_prefix = prefix;
  m_moveScale = m_currentMoveScale = f == 0x500 ? 4 : 6;
  // Has to follow the general move scale above, which would otherwise overwrite the 10.
  if (m_prefix.Compare("MBrh") == 0) m_moveScale = m_currentMoveScale = 10, m_personalSpace = 7;
  if (m_prefix.Compare("MGo2") == 0) bindRounds("rbF18_", 5);
  if (m_prefix.Compare("MGo4") == 0) bindRounds("rbFr13_", 5);
  if (m_prefix.Compare("MOr2") == 0 || m_prefix.Compare("MOr4") == 0) bindRounds("rbF22_", 2);
}

// The steps build on one another: settings, then the speed from the rules, then the sound name and
// the file names that need the prefix, and last the direction, which selects the first cell. The
// colour argument is ignored, as this kind has no false colours.
CCreatureAnimationMonsterKelvash::CCreatureAnimationMonsterKelvash(uint16_t id, const uint8_t*, uint16_t direction) {
  m_animationID = id;
  // Set ahead of the ini and the built-in row so that either can replace it; an id without a row
  // keeps -1.
  m_soundFreq = -1;
  std::memcpy(m_directionOffsets, kRing, sizeof kRing);
  // The built-in row is a replacement, not a base: once the ini section is found, nothing from the
  // row is merged in.
  if (!ReadIni(CResRef(vortan::DescriptionName(id)))) ApplyBuiltinRow(id);
  if (const CGameRules* rules = vortan::GetActiveRules())
    m_moveScale = m_currentMoveScale = uint8_t(rules->GetAnimationSpeed(id, m_currentMoveScale));
  // Only an unset sound name falls back to the prefix, so this must come after the row or ini has
  // supplied both.
  if (m_soundRef.ToString().IsEmpty()) m_soundRef = CResRef(m_prefix);
  CalculateEllipseRect();
  const bool east = !vortan::SpriteMirror();
  if (!m_prefix.IsEmpty()) {
    for (int a = 0; a < kActionCount; ++a) {
      Body(a, false).SetResRef(CResRef(m_prefix + kSuffix[a]));
      if (east) Body(a, true).SetResRef(CResRef(m_prefix + kSuffix[a] + CString("E")));
    }
  }
  m_action = Sc;
  m_currentBody = &Body(Sc, false);
  // With mirroring on, the eastern twins are never shown, so only the western cells need their
  // shadow switched off.
  if (vortan::SpriteMirror()) {
    for (int a = 0; a < kActionCount; ++a) Body(a, false).m_bShadow = 0;
    for (int w = 0; w < kWeaponActions; ++w) Weapon(w, false).m_bShadow = 0;
  }
  // Directions 0 to 9 use the western cells and 10 to 15 the eastern or mirrored ones.
  // SetDirection compares against this limit, so it is set first.
  m_maxDirection = 9;
  SetDirection(int16_t(direction));
}

// A false result means the section was not found and tells the constructor to use the built-in
// row.
bool CCreatureAnimationMonsterKelvash::ReadIni(CResRef name) {
  CIniFile file;
  const CIniSection* section = vortan::ReadKindSection(*this, file, name, "monster_kelvash");
  if (!section) return false;
  vortan::ApplyKeyTable(*this, *section, std::span<const vortan::AnimationKeyRow<K>>(kKelvashKeys));
  return true;
}

void CCreatureAnimationMonsterKelvash::WriteIni(char*& text, int32_t& length) {
  vortan::KindIniText ini(*this);
  vortan::IniTextWriter& k = ini.Kind();
  k.Line("\n");
  k.Line("[monster_kelvash]\n");
  k.Line("detected_by_infravision=%u\n", unsigned(m_detectedByInfravision));
  k.Line("resref=%s\n", m_prefix.GetString());
  k.Line("weapon_left_hand=%u\n", m_leftHand);
  ini.Finish(text, length);
}

void CCreatureAnimationMonsterKelvash::GetResRefString(CString& out, int32_t flag) {
  if (flag)
    out.Empty();
  else
    out = m_prefix;
}

// Sixteen directions share eight sequences, two to each. Without mirroring, direction 12 shows
// sequence 6 of the eastern cell; with it, 17 - 12 = 5 gives sequence 2 of the western cell.
// Subtracting from 17 keeps pairs together: 10 and 11 become 7 and 6, both sequence 3, whereas 16
// would split them into 3 and 2.
void CCreatureAnimationMonsterKelvash::SetDirection(int16_t d) {
  m_direction = d;
  const bool far = d > m_maxDirection;
  const bool east = !vortan::SpriteMirror() && far;
  const int s = vortan::SpriteMirror() && far ? (17 - d) & 15 : d;
  m_currentBody = &Body(m_action, east);
  m_currentBody->SequenceSet(uint16_t(s / 2));
  if (m_weaponAction >= 0) {
    m_currentWeapon = &Weapon(m_weaponAction, east);
    m_currentWeapon->SequenceSet(uint16_t(s / 2));
  }
}

// Returns the sequence number that is really shown, which can differ from the request: attacks 11
// to 13 report 0, and 7, 14 and 15 report 7. An unknown number keeps the current action but still
// rewinds it, and comes back unchanged.
int16_t CCreatureAnimationMonsterKelvash::SetSequence(int16_t n) {
  m_weaponShown = 1;
  int action = -1;
  int16_t shows = n;
  // Falls back to Sc when the wanted file is absent. Asking for 2 without a Ca file shows Sc and
  // returns 7.
  auto orReady = [&](int wanted) {
    if (HasFile(wanted)) return wanted;
    shows = 7;
    return int(Sc);
  };
  switch (n) {
    case 1: action = Gu; break;
    case 2: action = orReady(Ca); break;
    case 3: action = orReady(Sp); break;
    case 4: action = GH; break;
    case 5: action = De, m_weaponShown = 0; break;
    case 6: action = Sd; break;
    case 7: case 14: case 15: action = Sc, shows = 7; break;
    case 8: action = orReady(A4); break;
    case 9: action = Tw, m_weaponShown = 0; break;
    case 10: action = Wk; break;
    case 11: action = A1, shows = 0; break;
    case 12: action = HasFile(A2) ? A2 : A1, shows = 0; break;
    // Without an A3 file the choice between A1 and A2 is even: doubled values from 0 to 16383 stay
    // at or below 32767 and give A2, while 16384 to 32767 give A1.
    case 13:
      if (HasFile(A3))
        action = A3;
      else if (HasFile(A2))
        action = (vortan::Rand15() & 0x7FFF) * 2 > 32767 ? A1 : A2;
      else
        action = A1;
      shows = 0;
      break;
    case 16: action = Sl; break;
    default: break;
  }
  if (action >= 0) {
    m_action = action;
    // De and Tw have no weapon files: the layer keeps its pair, hidden.
    if (m_weaponAction >= 0 && action != De && action != Tw) m_weaponAction = WeaponActionOf(action);
  }
  // Must come before the rewind, or FrameSet would act on the cells of the previous action.
  SetDirection(m_direction);
  m_currentBody->FrameSet(0);
  if (m_weaponShown && m_currentWeapon) m_currentWeapon->FrameSet(0);
  return shows;
}

// Binds the weapon files for the first letter of the code, or removes the layer. With prefix MOr1
// and a code starting with S, the A1 file is MOr1SA1 and its eastern twin MOr1SA1E.
void CCreatureAnimationMonsterKelvash::SetWeaponCode(const CString& code, const uint8_t*, uint32_t itemFlags,
                                                     std::span<const uint16_t, 6>) {
  m_leftHand = 0;
  // These resets must precede any removal, since EachLayerCell skips the weapon cells once
  // m_currentWeapon is null.
  ResetRangeColor(21);
  ResetRangeColor(20);
  ResetRangeColor(16);
  // Both fields are cleared together: a leftover action number would make the next SetDirection
  // bring the layer back.
  auto remove = [&] {
    m_weaponAction = -1;
    m_currentWeapon = nullptr;
  };
  if (code.IsEmpty() || m_hideWeapons || m_prefix.IsEmpty()) return remove();
  const CString stem = m_prefix + code.Left(1);
  const bool east = !vortan::SpriteMirror();
  for (int w = 0; w < kWeaponActions; ++w) {
    Weapon(w, false).SetResRef(CResRef(stem + kSuffix[kWeaponBody[w]]));
    if (east) Weapon(w, true).SetResRef(CResRef(stem + kSuffix[kWeaponBody[w]] + CString("E")));
  }
  // The western A1 file stands for the whole set; if it cannot be loaded, the layer is dropped
  // without testing the other actions.
  if (!Weapon(0, false).GetResource()) return remove();
  m_weaponAction = WeaponActionOf(m_action);
  if (itemFlags & 0x80) m_leftHand = 1;
  SetDirection(m_direction);
  // A weapon can change in the middle of an action, so the new layer joins at the body's frame.
  // SetDirection has just set m_currentWeapon, because m_weaponAction is not negative here.
  m_currentWeapon->FrameSet(uint16_t(m_currentBody->m_nCurrentFrame));
}

void CCreatureAnimationMonsterKelvash::IncrementFrame() {
  m_currentBody->FrameAdvance();
  if (m_currentWeapon) m_currentWeapon->FrameAdvance();
}

// There is no lower stop: stepping back from frame 0 gives -1.
void CCreatureAnimationMonsterKelvash::DecrementFrame() {
  for (CVidCell* c : {m_currentBody, m_currentWeapon})
    if (c) c->m_nCurrentFrame = int16_t(uint16_t(c->m_nCurrentFrame) - 1);
}

void CCreatureAnimationMonsterKelvash::GetFrameRect(CRect& rect, CPoint& reference, int32_t) {
  CVidCell* layers[1] = {m_weaponShown ? m_currentWeapon : nullptr};
  int32_t bodyHeight = 0;
  vortan::UnionFrameRect(*m_currentBody, std::span<CVidCell* const>(layers, layers[0] ? 1 : 0), m_outline != 0, rect,
                         reference, bodyHeight);
  // The height is taken from the first measured body and then kept, so it does not vary with the
  // action.
  if (m_height == 0) m_height = bodyHeight;
}

void CCreatureAnimationMonsterKelvash::GetPlacedRect(CRect& rect, const CPoint& position, const CPoint& reference,
                                                     int32_t z, int32_t width, int32_t height) {
  vortan::PlaceFrameRect(rect, position, reference, z, width, height, IsMirrored());
}

bool CCreatureAnimationMonsterKelvash::GetCurrentSequenceFrame(uint16_t& sequence, uint16_t& frame) {
  return vortan::CellSequenceFrame(*m_currentBody, sequence, frame);
}

// The weapon's name is reported even while the layer is hidden, because m_weaponShown is not
// consulted.
bool CCreatureAnimationMonsterKelvash::GetCellResRefs(CString& a, CString& b, CString& c, CString& d) {
  a = m_currentBody->GetResRef().ToString();
  if (m_currentWeapon)
    b = m_currentWeapon->GetResRef().ToString();
  else
    b.Empty();
  c.Empty();
  d.Empty();
  return true;
}

namespace {
// Adds two tints channel by channel, less 255, and stops at 0. White is neutral: 0xFF with 0x80
// stays 0x80, while 0xC0 with 0x80 gives 192 + 128 - 255 = 65. The top byte of the result is zero.
uint32_t CombineTint(uint32_t caller, uint32_t own) {
  uint32_t out = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    int32_t v = int32_t((caller >> shift) & 0xFF) + int32_t((own >> shift) & 0xFF) - 255;
    out |= uint32_t(v < 0 ? 0 : v) << shift;
  }
  return out;
}
}  // namespace

void CCreatureAnimationMonsterKelvash::Render(IAnimationViewport& viewport, int32_t,
                                              const CAnimationRenderArgs& args) {
  const bool mirrorOption = vortan::SpriteMirror(), far = m_direction > m_maxDirection;
  uint32_t flags = args.flags;
  if (mirrorOption) {
    if (far) flags |= 0x10;
    flags |= args.transparency != 0 ? 0x82 : 0x01;
  } else {
    flags |= args.transparency != 0 ? 0x86 : 0x84;
  }
  if (m_brightest) flags |= 0x08;
  if (m_multiplyBlend) flags |= 0x2200;
  if (m_brightest || m_lightSource || m_multiplyBlend) flags &= ~0x30000u;
  const CPoint at(args.position.x, args.position.y + args.zOffset);
  viewport.LockFxSurface(args.surfaceRect, flags, at, args.reference);
  // Leaving here needs no clean-up of tints, as none has been changed yet.
  if (!viewport.BeginFxSurface()) return;
  // Applied at each drawing because m_currentBody may have moved to another cell; without a bitmap
  // or a palette the cell is left alone.
  if (m_hasNewPalette) {
    CBmpResource* bmp = m_newPalette.GetResource();
    const uint8_t* table = bmp ? bmp->GetPalette() : nullptr;
    if (table) m_currentBody->SetPaletteEntries(const_cast<uint8_t*>(table), bmp->GetColorCount(), 0);
  }
  CVidCell* weapon = m_weaponShown ? m_currentWeapon : nullptr;
  // The cells' own tints are saved and put back after drawing. Otherwise the caller's tint would
  // be combined again on each frame and the image would grow darker.
  const uint32_t bodyTint = m_currentBody->m_tintColor, weaponTint = weapon ? weapon->m_tintColor : 0;
  m_currentBody->m_tintColor = CombineTint(args.tint, bodyTint);
  if (weapon) weapon->m_tintColor = CombineTint(args.tint, weaponTint);
  auto draw = [&](CVidCell* cell) {
    if (cell) viewport.RenderToFxSurface(*cell, args.reference, flags, args.transparency);
  };
  // The body is drawn once, in its place among the layers: a first draw of
  // its own would double a translucent or additive body.
  const int s = mirrorOption && far ? (16 - m_direction) & 15 : m_direction;
  CVidCell* left = m_leftHand ? weapon : nullptr;
  CVidCell* right = m_leftHand ? nullptr : weapon;
  // The weapon covers the body for 0 to 2 and lies behind it at 8. For 3 to 7 a right-hand weapon
  // is behind and a left-hand one in front; from 9 on this is reversed. One of left and right is
  // always null, and draw skips it.
  if (s <= 2) {
    draw(m_currentBody), draw(weapon);
  } else if (s <= 7) {
    draw(right), draw(m_currentBody), draw(left);
  } else if (s == 8) {
    draw(weapon), draw(m_currentBody);
  } else {
    draw(left), draw(m_currentBody), draw(right);
  }
  m_currentBody->m_tintColor = bodyTint;
  if (weapon) weapon->m_tintColor = weaponTint;
  m_lastDrawProgram = vortan::FinishFxRender(viewport, args, at, flags, m_outline, -args.zOffset, true);
}

// The range number only selects a layer: below 16 the body, 16 to 31 the weapon if there is one,
// and above that nothing. All actions are visited, not just the current one.
template <class F>
void CCreatureAnimationMonsterKelvash::EachLayerCell(uint8_t range, F f) {
  const bool east = !vortan::SpriteMirror();
  if (range < 16) {
    for (int a = 0; a < kActionCount; ++a) {
      f(Body(a, false));
      if (east) f(Body(a, true));
    }
  } else if (range < 32 && m_currentWeapon) {
    for (int w = 0; w < kWeaponActions; ++w) {
      f(Weapon(w, false));
      if (east) f(Weapon(w, true));
    }
  }
}

void CCreatureAnimationMonsterKelvash::ResetRangeColor(uint8_t range) {
  EachLayerCell(range, [](CVidCell& c) {
    c.m_tintColor = 0xFFFFFF;
    c.ClearGlobalEffects();
    c.m_rangeMask = 0;
  });
}

void CCreatureAnimationMonsterKelvash::ResetAllRangeColors() {
  ResetRangeColor(0);
  ResetRangeColor(16);
}

// Kind 0 replaces the tint, which Render later combines with the caller's; other kinds become a
// whole-image effect, with strength cut to eight bits.
void CCreatureAnimationMonsterKelvash::SetColorEffect(uint8_t kind, uint8_t range, uint32_t color, int32_t strength) {
  EachLayerCell(range, [&](CVidCell& c) {
    if (kind == 0) {
      c.m_tintColor = color;
    } else {
      c.SetGlobalEffect(kind, color, uint8_t(strength));
      c.SetRangeEffectFlag(0);
    }
  });
}

void CCreatureAnimationMonsterKelvash::SetColorEffectAll(uint8_t kind, uint32_t color, int32_t strength) {
  SetColorEffect(kind, 0, color, strength);
  SetColorEffect(kind, 16, color, strength);
}

// The creature's own setting comes first: "-" is silent, "*" goes by terrain, and a name counts
// only with a positive sound count, else terrain decides. Only an empty setting reaches the family
// defaults below.
const char* CCreatureAnimationMonsterKelvash::GetWalkingSound(char (&buffer)[9], int32_t terrain) {
  if (m_walkSound.Compare("-") == 0) return "";
  // WalkingSoundByRule is steered through m_walkSound, so the field is set to "*" for the call and
  // restored before returning.
  auto byTerrain = [&] {
    const CString own = m_walkSound;
    m_walkSound = "*";
    const char* name = WalkingSoundByRule(buffer, terrain, nullptr, 0, true);
    m_walkSound = own;
    return name;
  };
  if (!m_walkSound.IsEmpty()) {
    if (m_walkSound.Compare("*") != 0 && m_walkSoundCount > 0) return WalkingSoundByRule(buffer, terrain, nullptr, 0, false);
    return byTerrain();
  }
  const int f = m_animationID & 0x0F00;
  if (f == 0x000) {
    if ((m_animationID & 0xF0) == 0x30) return "";
    // These are the ids that ApplyBuiltinRow leaves without a prefix, 0xE0F0 to 0xE0F2 being the
    // named ones.
    if (m_animationID >= 0xE0F3 && m_animationID <= 0xE0FF) return byTerrain();
    return WalkingSoundByRule(buffer, terrain, "WAL_09 ", 4, false);
  }
  if (f == 0x100) return "";
  if (f == 0x400) return WalkingSoundByRule(buffer, terrain, "WAL_26 ", 2, false);
  if (f == 0xF00) return WalkingSoundByRule(buffer, terrain, "WAL_01 ", 4, false);
  return WalkingSoundByRule(buffer, terrain, "WAL_09 ", 4, false);
}

namespace vortan {
// The caller owns the returned object.
CCreatureAnimation* MakeMonsterKelvashAnimation(uint16_t id, const uint8_t* colors, uint16_t direction) {
  return new CCreatureAnimationMonsterKelvash(id, colors, direction);
}
}  // namespace vortan
