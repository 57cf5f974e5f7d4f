// The layered monster kinds: built-in rows, description sections, the named weapon layer, their sequence tables, drawing order and colours.
#include "animation/monster/CreatureAnimationMonsterLayered.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "animation/AnimationIni.h"
#include "animation/AnimationShared.h"
#include "animation/monster/CreatureAnimationMonster.h"
#include "framework/core/Random.h"
#include "framework/resources/BmpResource.h"
#include "render/draw/DrawInterface.h"

namespace {

using L = CCreatureAnimationMonsterLayered;
using Row = vortan::AnimationKeyRow<L>;
using vortan::AnimationInt;
using vortan::KeyCode;

// The three resref keys share one four-letter code, so only the full name tells them apart. The
// names stored here are compared with weapon codes in SetWeaponCode.
constexpr Row kLayeredKeys[] = {
    {KeyCode("RESR"), "resref", [](L& m, const CString&, const CString& v) { m.m_resRef = v; }},
    {KeyCode("RESR"), "resref_weapon1", [](L& m, const CString&, const CString& v) { m.m_weaponName1 = v; }},
    {KeyCode("RESR"), "resref_weapon2", [](L& m, const CString&, const CString& v) { m.m_weaponName2 = v; }},
    {KeyCode("HIDE"), "hide_weapons", [](L& m, const CString&, const CString& v) { m.m_hideWeapons = AnimationInt(v); }},
};

// The rows with a null name offer only their four-letter code for matching. m_falseColor must be
// read before the constructor decides whether to attach palettes.
constexpr Row kSpellKeys[] = {
    {KeyCode("RESR"), "resref", [](L& m, const CString&, const CString& v) { m.m_resRef = v; }},
    {KeyCode("RESR"), "resref_weapon1", [](L& m, const CString&, const CString& v) { m.m_weaponName1 = v; }},
    {KeyCode("RESR"), "resref_weapon2", [](L& m, const CString&, const CString& v) { m.m_weaponName2 = v; }},
    {KeyCode("HIDE"), nullptr, [](L& m, const CString&, const CString& v) { m.m_hideWeapons = AnimationInt(v); }},
    {KeyCode("DUAL"), nullptr, [](L& m, const CString&, const CString& v) { m.m_dualAttack = AnimationInt(v); }},
    {KeyCode("FALS"), nullptr, [](L& m, const CString&, const CString& v) { m.m_falseColor = AnimationInt(v); }},
    {KeyCode("INVU"), nullptr,
     [](L& m, const CString&, const CString& v) { m.m_invulnerable = uint8_t(AnimationInt(v)); }},
};


}  // namespace

// One class serves two kinds, and m_spell selects between them in nearly every method. It is set
// in the initialiser list because ReadIni and ApplyBuiltinRow already depend on it. When given,
// colors must hold at least seven bytes; null stands for seven zeros.
CCreatureAnimationMonsterLayered::CCreatureAnimationMonsterLayered(uint16_t animationId, const uint8_t* colors,
                                                                   uint16_t direction, bool spell)
    : m_spell(spell) {
  static const uint8_t kNoColors[7] = {};
  if (!colors) colors = kNoColors;
  m_animationID = animationId;
  // Set before the description or the built-in row is applied, so that a matching built-in row can
  // replace it.
  if (spell) m_soundFreq = -1;
  static constexpr int16_t kRing[8][2] = {{0, 10}, {-10, 10}, {-10, 0}, {-10, -10},
                                          {0, -10}, {10, -10}, {10, 0},  {10, 10}};
  std::memcpy(m_directionOffsets, kRing, sizeof(kRing));
  m_direction = int16_t(direction);
  // The built-in row is used only when no description section is found, so the two sources are not
  // mixed by ApplyBuiltinRow.
  if (!ReadIni(CResRef(vortan::DescriptionName(animationId)))) ApplyBuiltinRow();
  m_moveScale = m_currentMoveScale = uint8_t(vortan::MonsterAnimationSpeed(animationId, m_moveScale));
  if (!m_soundRef.IsValid()) m_soundRef = CResRef(m_resRef);
  CalculateEllipseRect();
  const bool mirror = vortan::SpriteMirror();
  // The body files are named here, for example MGNLG1 and MGNLG2, with MGNLG1E and MGNLG2E when
  // mirroring is off. The weapon cells get their names later, in SetWeaponCode.
  m_cellG1.SetResRef(CResRef(m_resRef + "G1"));
  m_cellG2.SetResRef(CResRef(m_resRef + "G2"));
  if (!mirror) {
    m_cellG1E.SetResRef(CResRef(m_resRef + "G1E"));
    m_cellG2E.SetResRef(CResRef(m_resRef + "G2E"));
  }
  // The palettes must be attached after the description or built-in row has settled m_falseColor.
  // The weapon cells get m_weaponPalette already, but its ranges are filled only when
  // SetWeaponCode accepts a weapon.
  if (UsesFalseColor()) {
    for (uint16_t r = 0; r < 7; ++r) m_palette.SetRange(r, colors[r], vortan::ColorGradient());
    for (CVidCell* c : {&m_cellG1, &m_cellG2}) c->SetPalette(m_palette);
    for (CVidCell* c : {&m_weaponCellG1, &m_weaponCellG2}) c->SetPalette(m_weaponPalette);
    if (!mirror) {
      for (CVidCell* c : {&m_cellG1E, &m_cellG2E}) c->SetPalette(m_palette);
      for (CVidCell* c : {&m_weaponCellG1E, &m_weaponCellG2E}) c->SetPalette(m_weaponPalette);
    }
  }
  m_pSequenceCell = m_pCurrentCell = &m_cellG1;
  m_pSequenceCellEast = &m_cellG1E;
  m_pWeaponCell = m_pWeaponSequenceCell = m_pWeaponSequenceCellEast = nullptr;
  // This is the group that SetSequence gives to sequence 7 for either kind, on the same G1 file. A
  // first request for 7 therefore counts as unchanged and starts at frame 0.
  m_sequenceGroup = spell ? 2 : 1;
  if (mirror) {
    if (UsesFalseColor()) {
      m_palette.SetEntry(1, 0x00FF00);
    } else {
      m_cellG1.m_bShadow = 0;
      m_cellG2.m_bShadow = 0;
    }
  }
  // SetDirection and SetWeaponCode compare with a literal 9, while Render compares with this
  // field. The two must agree, or the picture would be flipped for other directions than those
  // whose sequence was folded.
  m_maxStoredDirection = 9;
  SetDirection(int16_t(direction));
}

// The kind decides both the section and the key table. On false the constructor falls back to
// ApplyBuiltinRow.
bool CCreatureAnimationMonsterLayered::ReadIni(CResRef name) {
  CIniFile file;
  const CIniSection* section = vortan::ReadKindSection(*this, file, name, m_spell ? "monster_layered_spell" : "monster_layered");
  if (!section) return false;
  if (m_spell)
    vortan::ApplyKeyTable(*this, *section, std::span<const Row>(kSpellKeys));
  else
    vortan::ApplyKeyTable(*this, *section, std::span<const Row>(kLayeredKeys));
  return true;
}

// Picks a row by the 0x0F00 digit of the ID: with 0x100 there, the plain kind gets MHOB and the
// spell kind UJEX. If no row matches, the fields filled from the table keep their values.
void CCreatureAnimationMonsterLayered::ApplyBuiltinRow() {
  const int f = m_animationID & 0x0F00;
  struct BuiltIn {
    int family;
    const char* prefix;
    uint8_t move;
    int32_t soundFreq;
    const char* weapon1;
    const char* weapon2;
    const char* death;  // null: the default
  };
  static constexpr BuiltIn kLayered[] = {
      {0x000, "MGNL", 5, 7, "S1", "HB", "FAL_03B"},
      {0x100, "MHOB", 5, 7, "S1", "BW", nullptr},
      {0x200, "MKOB", 6, 9, "SS", "BW", "FAL_01B"},
  };
  static constexpr BuiltIn kSpell[] = {
      {0x000, "MSIR", 6, 5, "", "BW", nullptr},
      {0x100, "UJEX", 6, 5, "MS", "", nullptr},
      {0x200, "MOGM", 6, 7, "S1", "", "FAL_03B"},
      {0x300, "MDKN", 7, 7, "", "", "FAL_03B"},
  };
  const BuiltIn* rows = m_spell ? kSpell : kLayered;
  const size_t count = m_spell ? std::size(kSpell) : std::size(kLayered);
  for (size_t i = 0; i < count; ++i) {
    const BuiltIn& r = rows[i];
    if (r.family != f) continue;
    m_resRef = r.prefix;
    m_moveScale = m_currentMoveScale = r.move;
    m_soundFreq = r.soundFreq;
    m_weaponName1 = r.weapon1;
    m_weaponName2 = r.weapon2;
    if (r.death) m_soundDeath = r.death;
  }
  if (!m_spell) return;
  // These settings belong to the built-in spell rows alone, so a description has to state them
  // itself. They must be made here, before the constructor asks UsesFalseColor.
  if (f == 0x100) m_invulnerable = 1, m_falseColor = 0;
  if (f == 0x200) m_dualAttack = 1, m_personalSpace = 3;
  if (f == 0x300) m_dualAttack = 1, m_falseColor = 0, m_personalSpace = 3;
}

// A group has eight sequences, each serving two directions. Without mirroring, directions above 9
// use the same slot number in the eastern file: group 2, direction 12 gives 2*8+6 = 22. With
// mirroring they fold back to western slots: (17-12)%16/2 = 2, giving 18. Thus 10 and 11 share
// slot 3, 12 and 13 slot 2, 14 and 15 slot 1.
void CCreatureAnimationMonsterLayered::SetDirection(int16_t d) {
  m_direction = d;
  const bool mirror = vortan::SpriteMirror();
  const bool east = !mirror && d > 9;
  m_pCurrentCell = east ? m_pSequenceCellEast : m_pSequenceCell;
  const int32_t o = (mirror && d > 9) ? ((17 - d) % 16) / 2 : d / 2;
  const uint16_t q = uint16_t(m_sequenceGroup * 8 + o);
  m_pCurrentCell->SequenceSet(q);
  // A null m_pWeaponCell means that no weapon is held, so it is tested before being reassigned.
  // The weapon takes the body's sequence number, which keeps the layers matched.
  if (m_pWeaponCell) {
    m_pWeaponCell = east ? m_pWeaponSequenceCellEast : m_pWeaponSequenceCell;
    if (m_pWeaponCell) m_pWeaponCell->SequenceSet(q);
  }
}

// Accepts a weapon only if its code is one of the two names of this monster, then names the weapon
// files, fills the weapon palette and brings the weapon to the body's sequence and frame. Any
// other code, an empty one or m_hideWeapons removes the weapon layer. Null colors stand for zeros.
void CCreatureAnimationMonsterLayered::SetWeaponCode(const CString& code, const uint8_t* colors, uint32_t itemFlags,
                                                     std::span<const uint16_t, 6>) {
  m_weaponInFront = 0;
  // These are weapon ranges 5, 4 and 0. The resets work even if no weapon is held, so effects left
  // by an earlier weapon do not pass to the next.
  ResetRangeColor(0x15);
  ResetRangeColor(0x14);
  ResetRangeColor(0x10);
  const bool mirror = vortan::SpriteMirror();
  // Weapon codes match exactly: "bw" is not the weapon "BW".
  int32_t index = -1;
  if (!code.IsEmpty() && !m_hideWeapons) {
    if (std::strcmp(code, m_weaponName1) == 0)
      index = 0;
    else if (std::strcmp(code, m_weaponName2) == 0)
      index = 1;
  }
  if (index < 0) {
    m_pWeaponSequenceCell = nullptr;
    if (!mirror) m_pWeaponSequenceCellEast = nullptr;
    m_pWeaponCell = nullptr;
    if (!m_spell) m_weaponIndex = 0;
    return;
  }
  // The body may be in either file when the weapon changes, so the weapon starts from the matching
  // one.
  const bool g1 = m_pSequenceCell == &m_cellG1;
  m_pWeaponSequenceCell = g1 ? &m_weaponCellG1 : &m_weaponCellG2;
  m_pWeaponSequenceCellEast = g1 ? &m_weaponCellG1E : &m_weaponCellG2E;
  if (!m_spell) m_weaponIndex = uint8_t(index);
  if (itemFlags & 0x80) m_weaponInFront = 1;
  // Only the first letter of the code enters the file name: MGNL with S1 gives MGNLSG1, and
  // MGNLSG1E for the east.
  const CString stem = m_resRef + code[0];
  m_weaponCellG1.SetResRef(CResRef(stem + "G1"));
  m_weaponCellG2.SetResRef(CResRef(stem + "G2"));
  if (!mirror) {
    m_weaponCellG1E.SetResRef(CResRef(stem + "G1E"));
    m_weaponCellG2E.SetResRef(CResRef(stem + "G2E"));
  }
  static const uint8_t kNoColors[7] = {};
  if (!colors) colors = kNoColors;
  for (uint16_t r = 0; r < 7; ++r) m_weaponPalette.SetRange(r, colors[r], vortan::ColorGradient());
  m_pWeaponCell = (!mirror && m_direction > 9) ? m_pWeaponSequenceCellEast : m_pWeaponSequenceCell;
  // Repeats the slot formula of SetDirection for the weapon alone; a change to one must be made in
  // the other, or the weapon would face another way than the body.
  const int32_t o = (mirror && m_direction > 9) ? ((17 - m_direction) % 16) / 2 : m_direction / 2;
  m_pWeaponCell->SequenceSet(uint16_t(m_sequenceGroup * 8 + o));
  // The weapon joins in the middle of a running sequence, so it takes over the body's frame
  // instead of starting at 0.
  m_pWeaponCell->FrameSet(uint16_t(m_pCurrentCell->m_nCurrentFrame));
}

// Maps a sequence number to a file, a group, a start frame and weapon visibility, then lets
// SetDirection select the cells. The result can differ from the request: 11 to 13 play an attack
// but return 0, 14 and 15 return 7. An unknown number keeps file and group, yet still restarts at
// frame 0 and shows a held weapon again.
int16_t CCreatureAnimationMonsterLayered::SetSequence(int16_t n) {
  // With dual attack, 8 is played and also returned as 7.
  if (m_spell && m_dualAttack && n == 8) n = 7;
  bool g2 = false, random = false, weapon = true, known = true;
  uint16_t group = 0;
  int16_t returned = n;
  if (!m_spell) {
    switch (n) {
      case 1: case 5: case 16: group = 4, weapon = false; break;
      case 2: case 3: case 7: group = 1, random = true; break;
      case 4: group = 3; break;
      case 6: group = 2, random = true; break;
      case 8: g2 = true, group = 2; break;
      case 9: group = 5, weapon = false; break;
      case 10: group = 0; break;
      // The second weapon has a single attack group, 2, for all of 11 to 13. Index 0 also covers
      // having no weapon, because SetWeaponCode resets it.
      case 11: g2 = true, group = m_weaponIndex == 0 ? 0 : 2, returned = 0; break;
      case 12: g2 = true, group = m_weaponIndex == 0 ? 1 : 2, returned = 0; break;
      case 13:
        g2 = true, returned = 0;
        // The masked number runs from 0 to 32767 and is doubled: 16383 gives 32766 and group 0,
        // 16384 gives 32768 and group 1, so the range splits in half.
        group = m_weaponIndex == 0 ? ((vortan::Rand15() & 0x7FFF) * 2 > 32767 ? 1 : 0) : 2;
        break;
      case 14: case 15: group = 1, random = true, returned = 7; break;
      default: known = false; break;
    }
  } else {
    switch (n) {
      case 1: case 5: case 16: group = 4, weapon = false; break;
      case 2: g2 = true, group = 1; break;
      case 3: case 7: group = 2, random = true; break;
      case 4: group = 3; break;
      case 6: group = 1, random = true; break;
      case 8: g2 = true, group = 2; break;
      case 9: group = 5, weapon = false; break;
      case 10: group = 0; break;
      case 11: case 12: case 13:
        g2 = true, returned = 0;
        // Numbers up to 16383 choose group 2. Without dual attack the test stops early and no
        // random number is drawn.
        group = (m_dualAttack && (vortan::Rand15() & 0x7FFF) * 2 < 32768) ? 2 : 0;
        break;
      case 14: case 15: group = 2, random = true, returned = 7; break;
      default: known = false; break;
    }
  }
  // Sequences 1, 5, 9 and 16 hide the weapon without dropping it, so it is back with the next
  // sequence that shows it.
  m_drawWeapon = 1;
  bool changed = false;
  if (known) {
    if (!weapon) m_drawWeapon = 0;
    // Must be worked out before the group and pointers are replaced below.
    changed = m_sequenceGroup != group || m_pSequenceCell != (g2 ? &m_cellG2 : &m_cellG1);
    m_pSequenceCell = g2 ? &m_cellG2 : &m_cellG1;
    m_pSequenceCellEast = g2 ? &m_cellG2E : &m_cellG1E;
    // The weapon pointers follow the body's file only while a weapon is held; SetWeaponCode
    // chooses them afresh for a new one.
    if (m_pWeaponCell) {
      m_pWeaponSequenceCell = g2 ? &m_weaponCellG2 : &m_weaponCellG1;
      m_pWeaponSequenceCellEast = g2 ? &m_weaponCellG2E : &m_weaponCellG1E;
    }
    m_sequenceGroup = group;
  }
  SetDirection(m_direction);
  uint16_t k = 0;
  // A random start is picked only on entering the row, so repeating the request restarts at frame
  // 0. The weapon gets the same frame, as the layers would otherwise run out of step.
  if (random && changed)
    k = uint16_t(vortan::RandomPick(uint8_t(m_pCurrentCell->GetFrameCount(m_pCurrentCell->m_nCurrentSequence))));
  m_pCurrentCell->FrameSet(k);
  if (m_drawWeapon && m_pWeaponCell) m_pWeaponCell->FrameSet(k);
  // Sequence 1 begins at frame -1, one before the first.
  if (returned == 1) DecrementFrame();
  return returned;
}

// A held weapon advances even while m_drawWeapon hides it.
void CCreatureAnimationMonsterLayered::IncrementFrame() {
  m_pCurrentCell->FrameAdvance();
  if (m_pWeaponCell) m_pWeaponCell->FrameAdvance();
}

// Steps back without a clamp, so frame 0 becomes -1 in both layers.
void CCreatureAnimationMonsterLayered::DecrementFrame() {
  m_pCurrentCell->m_nCurrentFrame = int16_t(uint16_t(m_pCurrentCell->m_nCurrentFrame) - 1);
  if (m_pWeaponCell) m_pWeaponCell->m_nCurrentFrame = int16_t(uint16_t(m_pWeaponCell->m_nCurrentFrame) - 1);
}

// Flag 16 names the weapon, just as colour ranges from 16 do. Callers must expect null: for the
// spell kind, for other flags and for flag 16 with no weapon held.
CVidPalette* CCreatureAnimationMonsterLayered::GetPalette(int32_t flag) {
  if (m_spell) return nullptr;
  if (flag == 0) return &m_palette;
  if (flag == 16 && m_pWeaponCell) return &m_weaponPalette;
  return nullptr;
}

// Emptied first, so the spell kind and flags other than 0 give an empty string.
void CCreatureAnimationMonsterLayered::GetResRefString(CString& out, int32_t flag) {
  out.Empty();
  if (!m_spell && flag == 0) out = m_resRef;
}

bool CCreatureAnimationMonsterLayered::GetCurrentSequenceFrame(uint16_t& sequence, uint16_t& frame) {
  if (m_spell) return false;
  return vortan::CellSequenceFrame(*m_pCurrentCell, sequence, frame);
}

// Gives the body file in a and the weapon file in b, even if the current sequence hides the
// weapon. For the spell kind it returns false and leaves all four strings as they were.
bool CCreatureAnimationMonsterLayered::GetCellResRefs(CString& a, CString& b, CString& c, CString& d) {
  if (m_spell) return false;
  a = m_pCurrentCell->GetResRef().ToString();
  if (m_pWeaponCell)
    b = m_pWeaponCell->GetResRef().ToString();
  else
    b.Empty();
  c.Empty();
  d.Empty();
  return true;
}

void CCreatureAnimationMonsterLayered::GetPlacedRect(CRect& rect, const CPoint& position, const CPoint& reference,
                                                     int32_t z, int32_t width, int32_t height) {
  vortan::PlaceFrameRect(rect, position, reference, z, width, height, IsMirrored());
}

// Joins body and visible weapon with their centre points on one spot. A 40x50 body with centre
// (20,40) and a 60x45 weapon with centre (35,30) share the centre (35,40): the body needs 55x50,
// the weapon 60x55, so the result is 60x55. The margin of 2 makes it 62x57 with reference (36,41).
void CCreatureAnimationMonsterLayered::GetFrameRect(CRect& rect, CPoint& reference, int32_t) {
  int32_t cx = 0, cy = 0, w = 0, h = 0;
  m_pCurrentCell->GetFrameCenterPoint(cx, cy);
  m_pCurrentCell->GetFrameSize(w, h);
  const int32_t c0x = cx, c0y = cy;
  if (m_drawWeapon && m_pWeaponCell) {
    int32_t wx = 0, wy = 0, ww = 0, wh = 0;
    m_pWeaponCell->GetFrameCenterPoint(wx, wy);
    m_pWeaponCell->GetFrameSize(ww, wh);
    cx = std::max(cx, wx), cy = std::max(cy, wy);
    rect = CRect(0, 0, w + cx - c0x, h + cy - c0y);
    rect.right = std::max(rect.right, ww + cx - wx);
    rect.bottom = std::max(rect.bottom, wh + cy - wy);
  } else {
    rect = CRect(0, 0, w, h);
  }
  // Stored only while the height is still 0, from the body alone and without the margin.
  if (GetHeight() == 0) m_height = h;
  const int32_t margin = m_outline ? 8 : 2;
  rect.right += margin;
  rect.bottom += margin;
  reference = CPoint(cx + margin / 2, cy + margin / 2);
}

// Draws both layers on one surface, unlike the burrowing kind with its surface per layer.
// Rectangle and reference come from the caller and have to leave room for the weapon too. If the
// surface cannot be started, it returns before touching palette or tint.
void CCreatureAnimationMonsterLayered::Render(IAnimationViewport& viewport, int32_t, const CAnimationRenderArgs& args) {
  uint32_t f = args.flags;
  const int32_t t = args.transparency;
  const bool mirror = vortan::SpriteMirror();
  if (mirror) {
    if (m_direction > m_maxStoredDirection) f |= 0x10;
    f |= t != 0 ? 0x82 : 0x1;
  } else {
    f |= t != 0 ? 0x86 : 0x84;
  }
  const CPoint p(args.position.x, args.position.y + args.zOffset);
  viewport.LockFxSurface(args.surfaceRect, f, p, args.reference);
  if (!viewport.BeginFxSurface()) return;
  if (m_hasNewPalette) {
    CBmpResource* bmp = m_newPalette.GetResource();
    const uint8_t* table = bmp ? bmp->GetPalette() : nullptr;
    m_pCurrentCell->SetPaletteEntries(const_cast<uint8_t*>(table), table ? bmp->GetColorCount() : 0, 0);
  }
  const bool weapon = m_drawWeapon && m_pWeaponCell;
  // The caller's tint stays on the cells after drawing.
  m_pCurrentCell->m_tintColor = args.tint;
  if (weapon) m_pWeaponCell->m_tintColor = args.tint;
  // Folds mirrored directions onto the western pictures actually shown, so the layer order suits
  // those: 12 becomes 4. Without mirroring, 12 stays 12 and takes the eastern rule below.
  const int32_t d = (mirror && m_direction > m_maxStoredDirection) ? (16 - m_direction) % 16 : m_direction;
  bool weaponFirst = false;
  // The layer drawn first ends up underneath. For 0 to 2 the weapon lies over the body, for 8
  // under it. For 3 to 7 it lies under the body unless m_weaponInFront is set; from 9 on the flag
  // works the other way round.
  if (d >= 3 && d <= 7) weaponFirst = !m_weaponInFront;
  if (d == 8) weaponFirst = true;
  if (d >= 9) weaponFirst = m_weaponInFront != 0;
  if (weapon && weaponFirst) viewport.RenderToFxSurface(*m_pWeaponCell, args.reference, f, t);
  viewport.RenderToFxSurface(*m_pCurrentCell, args.reference, f, t);
  if (weapon && !weaponFirst) viewport.RenderToFxSurface(*m_pWeaponCell, args.reference, f, t);
  vortan::FinishFxRender(viewport, args, p, f, m_outline, -args.zOffset, true);
}

// ---- colours ----

void CCreatureAnimationMonsterLayered::ForRange(uint8_t range, bool needWeapon,
                                                void (*fn)(CVidCell&, uint8_t, const void*), const void* arg) {
  // Ranges 0 to 15 address the body and 16 to 31 the weapon, so 18 means weapon range 2. With
  // needWeapon the call does nothing while no weapon is held; without it, the weapon cells are
  // reached anyway.
  if (range >= 32) return;
  const bool weapon = range >= 16;
  if (weapon && needWeapon && !m_pWeaponCell) return;
  const bool east = !vortan::SpriteMirror();
  const uint8_t r = uint8_t(range & 15);
  // The western cells come first, so a count of 2 leaves out the eastern ones when mirroring is
  // on.
  CVidCell* cells[4] = {weapon ? &m_weaponCellG1 : &m_cellG1, weapon ? &m_weaponCellG2 : &m_cellG2,
                        weapon ? &m_weaponCellG1E : &m_cellG1E, weapon ? &m_weaponCellG2E : &m_cellG2E};
  for (int i = 0; i < (east ? 4 : 2); ++i) fn(*cells[i], r, arg);
}

namespace {
// Carries the effect through the untyped argument of ForRange. The callbacks cast it back, so the
// pointer passed must be to this type; it is used only during the call.
struct EffectArgs {
  uint8_t kind;
  uint32_t color;
  int32_t strength;
};
// The range is ignored: without false colour an effect covers the whole cell, and so does its
// reset.
void PlainReset(CVidCell& c, uint8_t, const void*) {
  c.m_tintColor = 0xFFFFFF;
  c.ClearGlobalEffects();
  c.m_rangeMask = 0;
}
void PlainEffect(CVidCell& c, uint8_t, const void* p) {
  const EffectArgs& e = *static_cast<const EffectArgs*>(p);
  if (e.kind == 0) {
    c.m_tintColor = e.color;
  } else {
    // The strength is cut to 8 bits, so 300 would arrive as 44.
    c.SetGlobalEffect(e.kind, e.color, uint8_t(e.strength));
    c.SetRangeEffectFlag(0);
  }
}
}  // namespace

// With false colour only the one range is cleared, on the body or on the weapon. Without it the
// whole body is reset for any range below 32, and a range from 16 resets the weapon cells as well.
void CCreatureAnimationMonsterLayered::ResetRangeColor(uint8_t range) {
  if (range >= 32) return;
  if (UsesFalseColor()) {
    ForRange(range, false, [](CVidCell& c, uint8_t r, const void*) { c.ClearRangeEffect(r), c.ClearRangeEffectFlag(r); },
             nullptr);
    return;
  }
  ForRange(uint8_t(range & 15), false, PlainReset, nullptr);
  if (range >= 16) ForRange(range, false, PlainReset, nullptr);
}

// Covers the seven ranges that the constructor and SetWeaponCode fill, 0 to 6 and 16 to 22.
// Without false colour one call per layer is enough, since PlainReset clears whole cells.
void CCreatureAnimationMonsterLayered::ResetAllRangeColors() {
  if (UsesFalseColor()) {
    for (uint8_t r = 0; r < 7; ++r) ResetRangeColor(r), ResetRangeColor(uint8_t(r + 16));
    return;
  }
  ForRange(0, false, PlainReset, nullptr);
  if (m_pWeaponCell) ForRange(16, false, PlainReset, nullptr);
}

// With false colour, a weapon range has no effect while no weapon is held. Without it, range 18
// reaches both body and weapon as a whole.
void CCreatureAnimationMonsterLayered::SetColorEffect(uint8_t kind, uint8_t range, uint32_t color, int32_t strength) {
  if (range >= 32) return;
  const EffectArgs e{kind, color, strength};
  if (UsesFalseColor()) {
    ForRange(range, true,
             [](CVidCell& c, uint8_t r, const void* p) {
               const EffectArgs& a = *static_cast<const EffectArgs*>(p);
               c.SetRangeEffect(a.kind, r, a.color, uint8_t(a.strength));
               // Kind 0 stores its colour but does not raise the range flag.
               if (a.kind != 0) c.SetRangeEffectFlag(r);
             },
             &e);
    return;
  }
  ForRange(uint8_t(range & 15), false, PlainEffect, &e);
  if (range >= 16) ForRange(range, false, PlainEffect, &e);
}

void CCreatureAnimationMonsterLayered::SetColorEffectAll(uint8_t kind, uint32_t color, int32_t strength) {
  if (UsesFalseColor()) {
    for (uint8_t r = 0; r < 7; ++r) SetColorEffect(kind, r, color, strength), SetColorEffect(kind, uint8_t(r + 16), color, strength);
    return;
  }
  const EffectArgs e{kind, color, strength};
  ForRange(0, false, PlainEffect, &e);
  if (m_pWeaponCell) ForRange(16, false, PlainEffect, &e);
}

// Recolours the palette, not the cells. Weapon ranges are shifted down by 16, so 18 changes range
// 2 of m_weaponPalette, and they are skipped when no weapon is held.
void CCreatureAnimationMonsterLayered::SetColorRange(uint8_t range, uint8_t colorNumber) {
  if (!UsesFalseColor() || range >= 32) return;
  if (range < 16)
    m_palette.SetRange(range, colorNumber, vortan::ColorGradient());
  else if (m_pWeaponCell)
    m_weaponPalette.SetRange(uint16_t(range - 16), colorNumber, vortan::ColorGradient());
}

void CCreatureAnimationMonsterLayered::SetColorRangeAll(uint8_t colorNumber) {
  if (!UsesFalseColor()) return;
  for (uint8_t r = 0; r < 7; ++r) SetColorRange(r, colorNumber), SetColorRange(uint8_t(r + 16), colorNumber);
}

// ---- walking sounds and the description text ----

const char* CCreatureAnimationMonsterLayered::GetWalkingSound(char (&buffer)[9], int32_t terrain) {
  // A walk sound of "-" means silence and gives an empty string. An empty name or "*" asks for the
  // built-in sound of the ID family. Only the last return points into buffer; the others give a
  // literal or, when the terrain has no sound, null, so callers must handle both.
  if (m_walkSound.Compare("-") == 0) return "";
  const char* name = nullptr;
  int32_t n = 0;
  const int f = m_animationID & 0x0F00;
  if (!m_walkSound.IsEmpty() && m_walkSound.Compare("*") != 0) {
    name = m_walkSound, n = m_walkSoundCount;
  } else if (!m_spell) {
    if (f == 0x000) name = "WAL_28 ", n = 4;
    if (f == 0x100) name = "WAL_29 ", n = 4;
    if (f == 0x200) name = "WAL_26 ", n = 2;
  } else {
    if (f == 0x000) name = "WAL_24 ", n = 4;
    if (f == 0x100) {
      name = vortan::TerrainWalkSound(terrain), n = 4;
      if (!name) return nullptr;
    }
    if (f == 0x200 || f == 0x300) name = "WAL_30 ", n = 4;
  }
  if (!name) return "";
  std::memset(buffer, 0, sizeof(buffer));
  // At most 8 characters are copied into the zeroed 9, so the name stays terminated.
  std::strncpy(buffer, name, 8);
  if (n <= 0) n = 1;
  const int32_t k = vortan::RandomPick(n);
  // Position 6 holds the variant letter. With WAL_28 and a count of 4, picks 0 to 2 give WAL_28a
  // to WAL_28c, and 3 cuts the name to plain WAL_28. A count of 1 gives the plain name.
  buffer[6] = k == n - 1 ? '\0' : char('a' + k);
  return buffer;
}

// The section names must match those ReadIni asks for, so that the text of either kind is found
// again when read back.
void CCreatureAnimationMonsterLayered::WriteIni(char*& text, int32_t& length) {
  vortan::KindIniText ini(*this);
  vortan::IniTextWriter& k = ini.Kind();
  k.Line("\n");
  if (m_spell) {
    k.Line("[monster_layered_spell]\n");
    k.Line("dual_attack=%d\n", m_dualAttack);
    k.Line("false_color=%d\n", m_falseColor);
    k.Line("invulnerable=%d\n", m_invulnerable);
  } else {
    k.Line("[monster_layered]\n");
  }
  k.Line("resref=%s\n", m_resRef.GetString());
  k.Line("resref_weapon1=%s\n", m_weaponName1.GetString());
  k.Line("resref_weapon2=%s\n", m_weaponName2.GetString());
  ini.Finish(text, length);
}
