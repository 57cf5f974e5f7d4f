// The old character kind: built-in rows, western and eastern pairs, the shadow layer, sequences, drawing and equipment.
#include "animation/character/CreatureAnimationCharacterOld.h"

#include <cstring>
#include <vector>

#include "animation/AnimationIni.h"
#include "animation/AnimationShared.h"
#include "animation/character/CreatureAnimationCharacter.h"
#include "framework/core/ProcessContext.h"
#include "framework/core/CIniFile.h"
#include "framework/core/Random.h"
#include "framework/resources/BmpResource.h"
#include "rules/tables/CGameRules.h"

namespace {

using O = CCreatureAnimationCharacterOld;
using Row = vortan::AnimationKeyRow<O>;

// Builds and drives a creature sprite from a body, a shadow and optional weapon, shield and helmet
// layers, each with paired western and eastern cells per animation set. Construction loads a
// description or falls back to built-in rows, then binds cell names from those values. SetSequence
// picks the set and sequence group, and SetDirection turns them into a concrete cell and sequence
// for the shown layers. The equipment setters rebind names and copy the body's current sequence
// and frame into the new layer. m_attackStyle links them: SetWeaponCode writes it, and the armour,
// helmet and shield setters read it to bind matching attack files. A null current pointer marks an
// equipment layer as not shown.
char FirstChar(const CString& v) { return v.IsEmpty() ? char(0) : v.GetAt(0); }

// Indexed by set number, so the order must match the set constants. The three attack entries are
// only defaults: BindAttacks and SetWeaponCode put other names, such as "A2" or "SA", into the
// same sets.
constexpr const char* kSetSuffix[O::kSetCount] = {"G1", "W2", "CA", "A1", "A3", "A5"};

// These setters only store values and bind no cells, so the table has to be applied before BindSet
// builds names from the fields.
constexpr Row kCharacterOldKeys[] = {
    {vortan::KeyCode("ARMO"), nullptr, [](O& c, const CString&, const CString& v) { c.m_armorMaxCode = FirstChar(v); }},
    {vortan::KeyCode("CAN_"), nullptr,
     [](O& c, const CString&, const CString& v) { c.m_canLieDown = uint8_t(vortan::AnimationInt(v)); }},
    {vortan::KeyCode("DETE"), nullptr,
     [](O& c, const CString&, const CString& v) { c.m_detectedByInfravision = uint8_t(vortan::AnimationInt(v)); }},
    {vortan::KeyCode("EQUI"), nullptr, [](O& c, const CString&, const CString& v) { c.m_equipHelmet = vortan::AnimationInt(v); }},
    {vortan::KeyCode("HIDE"), nullptr, [](O& c, const CString&, const CString& v) { c.m_hideWeapons = vortan::AnimationInt(v); }},
    {vortan::KeyCode("FALS"), nullptr, [](O& c, const CString&, const CString& v) { c.m_falseColor = vortan::AnimationInt(v); }},
    {vortan::KeyCode("SHAD"), nullptr, [](O& c, const CString&, const CString& v) { c.m_shadowResRef = v; }},
    // Characters 11 to 14 of "height_code_helmet" read "e_he"; every other
    // key of this code, "height_code_shield" too, is the body's height code.
    {vortan::KeyCode("HEIG"), nullptr,
     [](O& c, const CString& k, const CString& v) {
       // The length test keeps a short key such as "height_code" (11 characters) away from Mid. A
       // section with only that key leaves the helmet's height code as it was, whereas the
       // built-in rows set both.
       if (k.GetLength() >= 14 && k.Mid(10, 4).Compare("e_he") == 0)
         c.m_heightCodeHelmet = v;
       else
         c.m_heightCode = v;
     }},
    {vortan::KeyCode("RESR"), "resref", [](O& c, const CString&, const CString& v) { c.m_resRef = v; }},
};

}  // namespace

namespace vortan {
// The object is allocated with new, and ownership passes to the caller.
CCreatureAnimation* MakeCharacterOldAnimation(uint16_t id, const uint8_t* colors, uint16_t direction) {
  return new CCreatureAnimationCharacterOld(id, colors, direction);
}
}  // namespace vortan

// The order matters: names and flags come first (ReadIni or the built-in rows), then cells are
// bound from them, then palettes are attached according to m_falseColor, and SetDirection comes
// last because it needs the west and east pointers.
CCreatureAnimationCharacterOld::CCreatureAnimationCharacterOld(uint16_t animationId, const uint8_t* colors,
                                                               uint16_t direction) {
  // A null colour list counts as seven zero entries, one for each of the ranges 0..6 read below.
  static const uint8_t kNoColors[7] = {};
  if (!colors) colors = kNoColors;
  m_animationID = animationId;
  m_moveScale = m_currentMoveScale = vortan::EngineMode() != 0 ? 9 : 8;
  static constexpr int16_t kOffsets[8][2] = {{0, 10}, {-10, 10}, {-10, 0}, {-10, -10},
                                             {0, -10}, {10, -10}, {10, 0}, {10, 10}};
  std::memcpy(m_directionOffsets, kOffsets, sizeof(kOffsets));
  // These sound defaults are set before ReadIni, so ApplyBuiltinRows can still replace m_soundFreq
  // with its own value.
  const int race = animationId & 0x000F;
  if (race == 0 || race == 1 || race == 5) {
    m_soundFreq = 5;
  } else {
    m_soundFreq = 4;
    m_soundDeath = "FAL_01B";
  }
  if (!ReadIni(CResRef(vortan::DescriptionName(animationId)))) ApplyBuiltinRows();
  // The scale chosen above is passed in as the default; without active rules it simply stays.
  if (const CGameRules* rules = vortan::GetActiveRules())
    m_moveScale = m_currentMoveScale = uint8_t(rules->GetAnimationSpeed(animationId, m_moveScale));
  CalculateEllipseRect();
  for (int set = 0; set < kSetCount; ++set) {
    BindSet(kBody, set, kSetSuffix[set]);
    BindSet(kShadow, set, kSetSuffix[set]);
  }
  const bool east = EastBound();
  if (m_falseColor) {
    for (uint16_t r = 0; r < 7; ++r) m_body.palette.SetRange(r, colors[r], vortan::ColorGradient());
    // Even indices are western cells and odd ones eastern, so cells[2 * set + 1] is skipped while
    // mirroring, when BindSet gives the body no eastern file.
    for (int i = 0; i < 2 * kSetCount; ++i)
      if (!(i & 1) || east) m_body.cells[i].SetPalette(m_body.palette);
  }
  // The equipment cells get their palettes here, before any item is worn. ShowLayer later fills
  // the palette's ranges but doesn't attach it again.
  for (Layer* layer : {&m_weapon, &m_shield, &m_helmet})
    for (int i = 0; i < 2 * kSetCount; ++i)
      if (!(i & 1) || east) layer->cells[i].SetPalette(layer->palette);
  // 0x1C is 0x04 | 0x08 | 0x10, the bits for A1, A3 and A5, which are the attack files the loop
  // above has just bound.
  m_attackStyle = 0x1C;
  m_body.current = m_body.west = &m_body.cells[0];
  // Both sides must be set before SetDirection, since Choose may return either one and the body's
  // result is used without a null test.
  m_body.east = &m_body.cells[1];
  m_shadow.current = m_shadow.west = &m_shadow.cells[0];
  m_shadow.east = &m_shadow.cells[1];
  m_sequenceGroup = 1;
  m_maxStoredDirection = 9;
  SetDirection(int16_t(direction));
}

// Fills the fields a description would have given. The row is picked by the low four bits of the
// id: 0x6402 has family 0x400 and v 2, so it takes CMNK, WPM, CSHD and 5.
void CCreatureAnimationCharacterOld::ApplyBuiltinRows() {
  const int family = m_animationID & 0x0F00, v = m_animationID & 0x000F;
  struct BuiltIn {
    const char *body, *height, *shadow;
    int32_t freq;
  };
  static constexpr BuiltIn kRows[7] = {
      {"UKLS", "WPM", "CSHD", 5}, {"UTAV", "WPL", "CSHD", 4}, {"CMNK", "WPM", "CSHD", 5}, {"MSKL", "WPM", "CSHD", 5},
      {"UBRO", "WPL", "SSHD", 5}, {"MDGU", "WPL", "CSHD", 5}, {"MDGU", "WPL", "CSHD", 5},
  };
  // SetArmorCode refuses levels above this, so a creature built from these rows accepts '1' but
  // not '2'.
  m_armorMaxCode = '1';
  // Ids outside the family, or with a low digit above 6, would have no entry in kRows, so they
  // take the fixed values here and return before the table is read.
  if (family != 0x400 || v > 6) {
    // The fallback row gives no sound table.
    m_resRef = CString("UBRO");
    m_heightCode = m_heightCodeHelmet = CString("WPL");
    m_shadowResRef = CString("SSHD");
    m_soundFreq = 5;
    m_colorChunks = 255;
    m_falseColor = 0;
    m_equipHelmet = 0;
    m_canLieDown = 0;
    return;
  }
  const BuiltIn& row = kRows[v];
  m_resRef = CString(row.body);
  m_heightCode = m_heightCodeHelmet = CString(row.height);
  m_shadowResRef = CString(row.shadow);
  m_soundFreq = row.freq;
  switch (v) {
    case 1: m_falseColor = 0, m_equipHelmet = 0; break;
    case 2: m_equipHelmet = 0; break;
    case 3: m_colorChunks = 255, m_colorBlood = 37, m_detectedByInfravision = 0; break;
    case 4: m_colorChunks = 255, m_falseColor = 0, m_equipHelmet = 0, m_canLieDown = 0; break;
    // Row 6 is row 5 with a different personal space; it falls through to take the same colours
    // and infravision setting.
    case 6: m_personalSpace = 7; [[fallthrough]];
    case 5: m_colorChunks = 255, m_colorBlood = 34, m_detectedByInfravision = 0; break;
    default: break;
  }
  // A sound reference that is already set is kept; only an empty one falls back to the body name.
  if (m_soundRef.ToString().IsEmpty()) m_soundRef = CResRef(m_resRef);
}

// False means no section was found and no key was applied; the constructor then uses
// ApplyBuiltinRows instead.
bool CCreatureAnimationCharacterOld::ReadIni(CResRef name) {
  CIniFile file;
  const CIniSection* section = vortan::ReadKindSection(*this, file, name, "character_old");
  if (!section) return false;
  ApplyCharacterOldSection(*section);
  return true;
}

void CCreatureAnimationCharacterOld::ApplyCharacterOldSection(const CIniSection& section) {
  vortan::ApplyKeyTable(*this, section, std::span<const Row>(kCharacterOldKeys));
}

// ---- names ----

bool CCreatureAnimationCharacterOld::EastBound() const { return !vortan::SpriteMirror(); }

CCreatureAnimationCharacterOld::Layer& CCreatureAnimationCharacterOld::LayerOf(Which which) {
  switch (which) {
    case kWeapon: return m_weapon;
    case kShield: return m_shield;
    case kHelmet: return m_helmet;
    case kShadow: return m_shadow;
    default: return m_body;
  }
}

// Joins prefix and suffix and binds the result to the pair 2 * set and 2 * set + 1. With height
// code WPM, weapon code S1 and set kA1 (index 3), cell 6 gets WPMS1A1 and, while not mirroring,
// cell 7 gets WPMS1A1E. The code argument lets SetWeaponCode bind a new weapon before m_weaponCode
// changes.
void CCreatureAnimationCharacterOld::BindSet(Which which, int set, const char* nameSuffix, const CString* code) {
  CString prefix;
  switch (which) {
    case kBody: prefix = m_resRef + m_armorCode; break;
    case kShadow: prefix = m_shadowResRef; break;
    case kWeapon: prefix = m_heightCode + (code ? *code : m_weaponCode); break;
    case kShield: prefix = m_heightCode + (code ? *code : m_shieldCode); break;
    case kHelmet: prefix = m_heightCodeHelmet + m_helmetCode; break;
  }
  Layer& layer = LayerOf(which);
  CString west = prefix + nameSuffix;
  layer.cells[2 * set].SetResRef(CResRef(west));
  // The shadow's eastern files always exist; while mirroring they are the
  // "X" twins. Other eastern files are bound only while not mirroring.
  if (which == kShadow)
    layer.cells[2 * set + 1].SetResRef(CResRef(west + (vortan::SpriteMirror() ? "X" : "E")));
  else if (EastBound())
    layer.cells[2 * set + 1].SetResRef(CResRef(west + "E"));
}

// Style has two forms. The values 1..3 are launchers, which share the kA1 set; from 0x04 up it is
// a bit set of melee attacks. The forms can't collide, because melee bits start above 3. Callers
// narrow the work with mask and values: the shield passes 0x1C and false, so a two-handed style
// such as 0x20 binds nothing for it.
void CCreatureAnimationCharacterOld::BindAttacks(Which which, uint8_t style, uint8_t mask, bool values) {
  if (style >= 1 && style <= 3) {
    if (values) BindSet(which, kA1, style == 1 ? "SA" : style == 2 ? "SX" : "A1");
    return;
  }
  style &= mask;
  if (style & 0x04) BindSet(which, kA1, "A1");
  if (style & 0x08) BindSet(which, kA3, "A3");
  if (style & 0x10) BindSet(which, kA5, "A5");
  // A2, A4 and A6 go into the sets that otherwise hold A1, A3 and A5, so SetSequence can pick a
  // set without knowing whether the weapon is two-handed.
  if (style & 0x20) BindSet(which, kA1, "A2");
  if (style & 0x40) BindSet(which, kA3, "A4");
  if (style & 0x80) BindSet(which, kA5, "A6");
}

// In family 0x400 only low digit 2 reports a name; the others return an empty string. With body
// CMNK and level '1' the result is CMNK1.
CString CCreatureAnimationCharacterOld::GetBodyNameAtLevel(char level) {
  if ((m_animationID & 0x0F00) == 0x400 && (m_animationID & 0x000F) != 2) return CString();
  return m_resRef + level;
}

void CCreatureAnimationCharacterOld::GetResRefString(CString& out, int32_t flag) {
  out.Empty();
  if ((m_animationID & 0x0F00) == 0x400 && (m_animationID & 0x000F) != 2) return;
  switch (flag) {
    case 0x00: out = GetBodyNameAtLevel(m_armorCode); break;
    case 0x10:
      if (m_weapon.current) out = m_heightCode + m_weaponCode;
      break;
    case 0x20:
      if (m_shield.current) out = m_heightCode + m_shieldCode;
      break;
    case 0x30:
      if (m_equipHelmet && m_helmet.current) out = m_heightCode + m_helmetCode;
      break;
    default: break;
  }
}

// A layer that isn't shown yields an empty string, and the result is true even then.
bool CCreatureAnimationCharacterOld::GetCellResRefs(CString& a, CString& b, CString& c, CString& d) {
  auto name = [](CVidCell* cell) { return cell ? cell->GetResRef().ToString() : CString(); };
  a = name(m_body.current);
  b = name(m_weapon.current);
  c = name(m_shield.current);
  d = name(m_helmet.current);
  return true;
}

const char* CCreatureAnimationCharacterOld::GetArmorSound(int32_t) {
  return vortan::CharacterArmorSound(m_armorSound, m_animationID, m_armorCode);
}

const char* CCreatureAnimationCharacterOld::GetWalkingSound(char (&buffer)[9], int32_t terrain) {
  return vortan::CharacterWalkingSound(*this, buffer, terrain);
}

// ---- directions, sequences, frames ----

bool CCreatureAnimationCharacterOld::IsMirrored() { return vortan::SpriteMirror() && m_direction > 9; }

// Eastern cells are used only for directions 10..15 and only while not mirroring. With mirroring,
// the western cell serves these directions too and Render sets the mirror flag.
CVidCell* CCreatureAnimationCharacterOld::Choose(const Layer& layer) const {
  return (!vortan::SpriteMirror() && m_direction > 9) ? layer.east : layer.west;
}

// Two neighbouring directions share one sequence, hence stored / 2. When mirroring, a walking
// direction folds with 16 - d, which keeps odd directions odd for the W2 set: 11 becomes 5,
// sequence 2. Other sets fold with 17 - d, so that both halves of a pair stay together: 10 and 11
// become 7 and 6, both sequence 3, while 16 - 11 would give sequence 2.
uint16_t CCreatureAnimationCharacterOld::SequenceOf(int16_t d, bool walkingPair) const {
  int32_t stored = d;
  if (vortan::SpriteMirror() && d > 9) stored = walkingPair ? (16 - d) % 16 : (17 - d) % 16;
  return uint16_t(m_sequenceGroup * 8 + stored / 2);
}

// Switches the shown layers to the cell and sequence for a direction while keeping the animation
// frame. Only the low four bits of the argument count, so 16 becomes 0 and -1 becomes 15.
void CCreatureAnimationCharacterOld::SetDirection(int16_t direction) {
  direction = int16_t(direction & 15);
  // Read before m_body.current is replaced, because the new cell has a frame counter of its own.
  const int16_t frame = m_body.current ? m_body.current->m_nCurrentFrame : 0;
  m_direction = direction;
  // Walking is recognised by its state: G1 with group 0, or W2. Its sixteen directions are split
  // over two files, even ones in G1 and odd ones in W2, so direction 4 uses G1 sequence 2 and
  // direction 5 uses W2 sequence 2.
  const bool walking = (m_body.west == &m_body.cells[2 * kG1] && m_sequenceGroup == 0) ||
                       m_body.west == &m_body.cells[2 * kW2];
  if (walking) {
    const int set = (direction & 1) ? kW2 : kG1;
    for (Layer* layer : {&m_body, &m_shadow, &m_weapon, &m_shield, &m_helmet}) {
      // A layer that isn't shown must keep its null pointers; giving it cells would make
      // m_helmet.west and m_shield.west look equipped to SetWeaponCode.
      if ((layer == &m_weapon || layer == &m_shield || layer == &m_helmet) && !layer->current) continue;
      layer->west = &layer->cells[2 * set];
      layer->east = &layer->cells[2 * set + 1];
    }
  }
  const uint16_t sequence = SequenceOf(direction, walking);
  m_body.current = Choose(m_body);
  m_body.current->SequenceSet(sequence);
  m_body.current->FrameSet(uint16_t(frame));
  // The shadow's direction is never folded, since its second file is bound in both modes. With
  // mirroring and direction 12 in group 1, the body plays sequence 10 and the shadow sequence 14
  // of its X file.
  m_shadow.current = direction <= 9 ? m_shadow.west : m_shadow.east;
  m_shadow.current->SequenceSet(uint16_t(m_sequenceGroup * 8 + direction / 2));
  m_shadow.current->FrameSet(uint16_t(frame));
  for (Layer* layer : {&m_weapon, &m_shield, &m_helmet}) {
    if (!layer->current) continue;
    layer->current = Choose(*layer);
    if (!layer->current) continue;
    layer->current->SequenceSet(sequence);
    layer->current->FrameSet(uint16_t(frame));
  }
}

// Maps a sequence number to a set and group, then lets SetDirection apply them and restarts the
// frames. The result may differ from the argument: 11..13 return 0, and 14 and 15 return 7. Case 0
// and unknown numbers keep the current set and group.
int16_t CCreatureAnimationCharacterOld::SetSequence(int16_t s) {
  m_drawWeaponShield = 1;
  m_drawHelmet = 1;
  bool randomStart = false;
  // The old set and group are noted before the switch overwrites them; they decide below whether a
  // standing sequence is newly entered.
  const bool wasG1 = m_body.west == &m_body.cells[2 * kG1];
  const uint16_t oldGroup = m_sequenceGroup;
  int16_t result = s;
  auto pair = [](Layer& layer, int set) {
    layer.west = &layer.cells[2 * set];
    layer.east = &layer.cells[2 * set + 1];
  };
  // Body and shadow always; the others only while shown (-1: unchanged).
  auto sets = [&](int body, int weapon, int shield, int helmet) {
    if (body >= 0) pair(m_body, body), pair(m_shadow, body);
    if (weapon >= 0 && m_weapon.current) pair(m_weapon, weapon);
    if (shield >= 0 && m_shield.current) pair(m_shield, shield);
    if (helmet >= 0 && m_helmet.current) pair(m_helmet, helmet);
  };
  switch (s) {
    case 0: break;
    case 11:
    case 12:
    case 13: {
      const int set = s == 11 ? kA1 : s == 12 ? kA3 : kA5;
      sets(set, set, set, set);
      m_sequenceGroup = 0;
      result = 0;
      break;
    }
    case 8:
      sets(kA1, kA1, kA1, kA1);
      // Style 3 takes its pictures from the ordinary A1 file, where it uses group 1; other styles
      // use group 0 of whatever the kA1 set holds.
      m_sequenceGroup = m_attackStyle == 3 ? 1 : 0;
      break;
    case 2:
    case 3:
      sets(kCA, -1, -1, kCA);
      // The random pick chooses a variant, and the low bit tells the two sequences apart: a pick
      // of 2 gives group 5 for sequence 2 and group 4 for sequence 3.
      m_sequenceGroup = uint16_t(vortan::RandomPick(4) * 2 + (s == 2 ? 1 : 0));
      m_drawWeaponShield = 0;
      break;
    case 4:
      sets(kG1, kG1, kG1, kG1);
      m_sequenceGroup = 5;
      break;
    case 1:
    case 5:
    case 16:
      sets(kG1, -1, -1, -1);
      m_sequenceGroup = 6;
      m_drawWeaponShield = 0;
      m_drawHelmet = 0;
      break;
    case 6:
      sets(kG1, kG1, kG1, kG1);
      // A random start frame is used only on entering this stance from another one. Asking for it
      // again starts at frame 0.
      randomStart = !(wasG1 && oldGroup == 2);
      m_sequenceGroup = 2;
      break;
    case 7:
    case 14:
    case 15: {
      // The bits 0x20, 0x40 and 0x80 are the two-handed attacks. They select group 3 instead of 1
      // and leave the shield layer's cells alone.
      const bool twoHanded = (m_attackStyle & 0xE0) != 0;
      sets(kG1, kG1, twoHanded ? -1 : kG1, kG1);
      const uint16_t group = twoHanded ? 3 : 1;
      randomStart = !(wasG1 && oldGroup == group);
      m_sequenceGroup = group;
      result = 7;
      break;
    }
    case 9:
      sets(kG1, -1, -1, -1);
      m_sequenceGroup = 7;
      m_drawWeaponShield = 0;
      m_drawHelmet = 0;
      break;
    case 10:
      // Setting only the western pointers is enough: G1 with group 0 counts as walking, so
      // SetDirection then sets both sides of every shown layer.
      m_body.west = &m_body.cells[2 * kG1];
      m_shadow.west = &m_shadow.cells[2 * kG1];
      m_sequenceGroup = 0;
      break;
    default: break;
  }
  // Only walking has pictures for odd directions, so other sequences round down to an even one: 5
  // becomes 4.
  SetDirection(s == 10 ? m_direction : int16_t(m_direction & ~1));
  uint16_t start = 0;
  // Must follow SetDirection, because the frame count is that of the newly selected body sequence.
  // The same start goes to the other drawn layers to keep them in step.
  if (randomStart) start = uint16_t(vortan::RandomPick(m_body.current->GetFrameCount(m_body.current->m_nCurrentSequence)));
  m_body.current->FrameSet(start);
  m_shadow.current->FrameSet(start);
  if (m_drawWeaponShield) {
    if (m_weapon.current) m_weapon.current->FrameSet(start);
    if (m_shield.current) m_shield.current->FrameSet(start);
  }
  if (m_drawHelmet && m_helmet.current) m_helmet.current->FrameSet(start);
  // Sequences 5 and 16 share the cells and group of sequence 1 but stay on frame 0; only 1 takes
  // this step back.
  if (result == 1) DecrementFrame();
  return result;
}

void CCreatureAnimationCharacterOld::IncrementFrame() {
  for (CVidCell* cell : {m_body.current, m_shadow.current, m_weapon.current, m_shield.current, m_helmet.current})
    if (cell) cell->FrameAdvance();
}

void CCreatureAnimationCharacterOld::DecrementFrame() {
  for (CVidCell* cell : {m_body.current, m_shadow.current, m_weapon.current, m_shield.current, m_helmet.current})
    if (cell) cell->FrameSet(uint16_t(cell->m_nCurrentFrame - 1));
}

bool CCreatureAnimationCharacterOld::GetCurrentSequenceFrame(uint16_t& sequence, uint16_t& frame) {
  return vortan::CellSequenceFrame(*m_body.current, sequence, frame);
}

// ---- rectangles and drawing ----

void CCreatureAnimationCharacterOld::GetFrameRect(CRect& rect, CPoint& reference, int32_t) {
  // Layers hidden by the draw flags are passed as null so that they don't enlarge the rectangle.
  CVidCell* drawn[4] = {m_drawWeaponShield ? m_weapon.current : nullptr, m_drawWeaponShield ? m_shield.current : nullptr,
                        m_drawHelmet ? m_helmet.current : nullptr, m_shadow.current};
  int32_t bh = 0;
  vortan::UnionFrameRect(*m_body.current, drawn, m_outline, rect, reference, bh);
  // The height is taken from the first measured frame and then kept, so it doesn't change with the
  // animation.
  if (GetHeight() == 0) m_height = bh;
}

void CCreatureAnimationCharacterOld::GetPlacedRect(CRect& rect, const CPoint& position, const CPoint& reference,
                                                   int32_t z, int32_t width, int32_t height) {
  vortan::PlaceFrameRect(rect, position, reference, z, width, height, IsMirrored());
}

void CCreatureAnimationCharacterOld::Render(IAnimationViewport& viewport, int32_t, const CAnimationRenderArgs& args) {
  uint32_t flags = args.flags | 0x84;
  if (IsMirrored()) flags |= 0x10;
  if (args.transparency != 0) flags |= 0x02;
  const CPoint at(args.position.x, args.position.y + args.zOffset);
  viewport.LockFxSurface(args.surfaceRect, flags, at, args.reference);
  if (!viewport.BeginFxSurface()) return;
  if (m_hasNewPalette) {
    // Applied on each Render to the current body cell, since a change of sequence or direction may
    // have switched to a cell without these entries.
    if (CBmpResource* bmp = m_newPalette.GetResource()) {
      if (const uint8_t* table = bmp->GetPalette())
        m_body.current->SetPaletteEntries(const_cast<uint8_t*>(table), bmp->GetColorCount(), 0);
    }
  }
  CVidCell* body = m_body.current;
  CVidCell* helmet = m_drawHelmet ? m_helmet.current : nullptr;
  CVidCell* shield = m_drawWeaponShield ? m_shield.current : nullptr;
  CVidCell* weapon = m_drawWeaponShield ? m_weapon.current : nullptr;
  for (CVidCell* cell : {body, m_shadow.current, helmet, shield, weapon})
    if (cell) cell->m_tintColor = args.tint;
  auto draw = [&](CVidCell* cell) {
    if (cell) viewport.RenderToFxSurface(*cell, args.reference, flags, args.transparency);
  };
  // The shadow lies under everything and is never translucent.
  if (m_shadow.current) viewport.RenderToFxSurface(*m_shadow.current, args.reference, flags, 0);
  // Mirrored directions fold back to the side they are drawn from, 12 becoming 4, so they use its
  // layer order. While not mirroring, 10..15 stay as they are and reach the last branch.
  const int32_t d = (vortan::SpriteMirror() && m_direction > 9) ? (16 - m_direction) & 15 : m_direction;
  // Exactly one of front and behind holds the weapon and draw skips null, so the branches that use
  // both still draw it once. For 3..7 front is drawn last; from 9 up the two change places around
  // the body.
  CVidCell* front = m_weaponInFront ? weapon : nullptr;
  CVidCell* behind = m_weaponInFront ? nullptr : weapon;
  if (d <= 2) {
    draw(body), draw(helmet), draw(shield), draw(weapon);
  } else if (d <= 7) {
    draw(behind), draw(body), draw(helmet), draw(shield), draw(front);
  } else if (d == 8) {
    draw(shield), draw(weapon), draw(body), draw(helmet);
  } else {
    draw(shield), draw(front), draw(body), draw(helmet), draw(behind);
  }
  vortan::FinishFxRender(viewport, args, at, flags, m_outline, args.zOffset, true);
}

// ---- equipment ----

void CCreatureAnimationCharacterOld::ShowLayer(Layer& layer, const uint8_t* colors) {
  static const uint8_t kNoColors[7] = {};
  if (!colors) colors = kNoColors;
  const int set = m_body.west == &m_body.cells[2 * kW2] ? kW2 : kG1;
  layer.west = &layer.cells[2 * set];
  layer.east = &layer.cells[2 * set + 1];
  for (uint16_t r = 0; r < 7; ++r) layer.palette.SetRange(r, colors[r], vortan::ColorGradient());
  layer.current = Choose(layer);
  layer.current->SequenceSet(m_body.current->m_nCurrentSequence);
  layer.current->FrameSet(uint16_t(m_body.current->m_nCurrentFrame));
}

void CCreatureAnimationCharacterOld::SetArmorCode(char level, const uint8_t* colors) {
  static const uint8_t kNoColors[7] = {};
  if (!colors) colors = kNoColors;
  // The check comes before any change, so a refused level leaves the name, cells and colours
  // untouched.
  if (int8_t(level) > int8_t(m_armorMaxCode)) return;
  vortan::ResetLayerRanges(*this, 0x00);
  m_armorCode = level;
  // The shadow isn't rebound, as its name contains no armour code. The attack files follow
  // separately because they depend on the current style.
  for (int set : {int(kG1), int(kW2), int(kCA)}) BindSet(kBody, set, kSetSuffix[set]);
  BindAttacks(kBody, m_attackStyle, 0xFC, true);
  for (uint16_t r : {uint16_t(4), uint16_t(5), uint16_t(0)}) m_body.palette.SetRange(r, colors[r], vortan::ColorGradient());
}

void CCreatureAnimationCharacterOld::SetHeadgearCode(const CString& code, const uint8_t* colors) {
  // Without helmet support even the code isn't stored, so m_helmetCode keeps its old value.
  if (!m_equipHelmet) return;
  vortan::ResetLayerRanges(*this, 0x30);
  m_helmetCode = code;
  if (code.IsEmpty()) {
    m_helmet.current = m_helmet.west = m_helmet.east = nullptr;
    return;
  }
  // The helmet needs CA as well, because SetSequence keeps it visible in sequences 2 and 3; the
  // shield is hidden there and binds no CA.
  for (int set : {int(kG1), int(kW2), int(kCA)}) BindSet(kHelmet, set, kSetSuffix[set]);
  BindAttacks(kHelmet, m_attackStyle, 0xFC, true);
  ShowLayer(m_helmet, colors);
}

void CCreatureAnimationCharacterOld::SetShieldCode(const CString& code, const uint8_t* colors) {
  vortan::ResetLayerRanges(*this, 0x20);
  m_shieldCode = code;
  // With m_hideWeapons set the code is still remembered, but the layer is taken out of use by
  // clearing its three pointers.
  if (code.IsEmpty() || m_hideWeapons) {
    m_shield.current = m_shield.west = m_shield.east = nullptr;
    return;
  }
  BindSet(kShield, kG1, "G1");
  BindSet(kShield, kW2, "W2");
  if (m_attackStyle == 3)
    BindSet(kShield, kA1, "A1");
  else
    BindAttacks(kShield, m_attackStyle, 0x1C, false);
  ShowLayer(m_shield, colors);
}

// Rebuilds m_attackStyle from words: entries 0..2 enable the three melee attacks, entries 3..5 the
// launchers. Attack files of the layers in use are rebound here too, so body, shadow and helmet
// match the new weapon without their own setters being called.
void CCreatureAnimationCharacterOld::SetWeaponCode(const CString& code, const uint8_t* colors, uint32_t flags,
                                                   std::span<const uint16_t, 6> words) {
  m_attackStyle = 0;
  const bool twoHanded = (flags & (0x2 | 0x1000)) != 0;
  static constexpr int kMeleeSet[3] = {kA1, kA3, kA5};
  static constexpr const char* kOne[3] = {"A1", "A3", "A5"};
  static constexpr const char* kTwo[3] = {"A2", "A4", "A6"};
  for (int i = 0; i < 3; ++i) {
    if (words[size_t(i)] == 0) continue;
    // One bit per usable attack: words 0 and 2 set with a one-handed weapon give 0x04 | 0x10 =
    // 0x14, with a two-handed one 0x20 | 0x80 = 0xA0.
    m_attackStyle = uint8_t(m_attackStyle | ((twoHanded ? 0x20 : 0x04) << i));
    const char* name = twoHanded ? kTwo[i] : kOne[i];
    BindSet(kBody, kMeleeSet[i], name);
    BindSet(kShadow, kMeleeSet[i], name);
    // The new code is passed explicitly because m_weaponCode still holds the old one until further
    // down.
    if (!code.IsEmpty()) BindSet(kWeapon, kMeleeSet[i], name, &code);
    if (!twoHanded && m_shield.west) BindSet(kShield, kMeleeSet[i], name);
    if (m_helmet.west) BindSet(kHelmet, kMeleeSet[i], name);
  }
  static constexpr const char* kLauncher[3] = {"SA", "SX", "A1"};
  for (int i = 0; i < 3; ++i) {
    if (words[size_t(3 + i)] == 0) continue;
    // This assigns rather than adds, so a launcher replaces the melee bits collected above, and
    // the last nonzero launcher entry wins. Its files likewise replace what the melee loop put
    // into kA1.
    m_attackStyle = uint8_t(1 + i);
    BindSet(kBody, kA1, kLauncher[i]);
    BindSet(kShadow, kA1, kLauncher[i]);
    if (i < 2 || !code.IsEmpty()) BindSet(kWeapon, kA1, kLauncher[i], &code);
    if (m_helmet.west) BindSet(kHelmet, kA1, kLauncher[i]);
    if (i == 2 && m_shield.west) BindSet(kShield, kA1, kLauncher[i]);
  }
  vortan::ResetLayerRanges(*this, 0x10);
  m_weaponCode = code;
  // Yields 1 when bit 0x80 is set and 0 otherwise: flags 0x1082 give 0x82 >> 7 = 1.
  m_weaponInFront = int32_t((flags & 0xFF) >> 7);
  if (!code.IsEmpty() && !m_hideWeapons) {
    BindSet(kWeapon, kG1, "G1");
    BindSet(kWeapon, kW2, "W2");
    ShowLayer(m_weapon, colors);
  } else {
    m_weapon.current = m_weapon.west = m_weapon.east = nullptr;
  }
}

// Null means the layer has no palette to recolour at present: a body without false colour, or
// equipment that isn't shown. SetColorRange relies on this to skip such layers.
CVidPalette* CCreatureAnimationCharacterOld::GetPalette(int32_t flag) {
  switch (flag) {
    case 0x00: return m_falseColor ? &m_body.palette : nullptr;
    case 0x10: return m_weapon.current ? &m_weapon.palette : nullptr;
    case 0x20: return m_shield.current ? &m_shield.palette : nullptr;
    case 0x30: return m_equipHelmet && m_helmet.current ? &m_helmet.palette : nullptr;
    default: return nullptr;
  }
}

// ---- colours: western cells, and eastern ones while they are bound ----

void CCreatureAnimationCharacterOld::ResetRangeColor(uint8_t range) {
  // The high four bits name the layer and the low four the colour range, so 0x23 is range 3 of the
  // shield.
  const uint8_t code = range & 0xF0, r = range & 0x0F;
  Layer* layer = code == 0x00 ? &m_body : code == 0x10 ? &m_weapon : code == 0x20 ? &m_shield
                                        : code == 0x30 && m_equipHelmet ? &m_helmet : nullptr;
  if (!layer) return;
  const bool east = EastBound();
  for (int i = 0; i < 2 * kSetCount; ++i) {
    if ((i & 1) && !east) continue;
    CVidCell& cell = layer->cells[i];
    // A body without false colour has no separate ranges. Its tint and global effects are cleared
    // as a whole, whatever range was asked for.
    if (layer == &m_body && !m_falseColor) {
      cell.m_tintColor = 0xFFFFFF;
      cell.ClearGlobalEffects();
      cell.m_rangeMask = 0;
    } else {
      cell.ClearRangeEffect(r);
      cell.ClearRangeEffectFlag(r);
    }
  }
}

void CCreatureAnimationCharacterOld::ResetAllRangeColors() {
  if (m_falseColor) {
    for (uint8_t r = 0; r < 7; ++r) ResetRangeColor(r);
  } else {
    // One call is enough here, since it resets the whole body cell.
    ResetRangeColor(0);
  }
  for (uint8_t r = 0; r < 7; ++r) {
    ResetRangeColor(uint8_t(0x10 + r));
    ResetRangeColor(uint8_t(0x20 + r));
    ResetRangeColor(uint8_t(0x30 + r));
  }
}

void CCreatureAnimationCharacterOld::SetColorEffect(uint8_t kind, uint8_t range, uint32_t color, int32_t strength) {
  const uint8_t code = range & 0xF0, r = range & 0x0F;
  Layer* layer = nullptr;
  if (code == 0x00) layer = &m_body;
  // Equipment must be shown to take an effect. ResetRangeColor has no such test, so the cells of a
  // removed item can still be cleared.
  if (code == 0x10 && m_weapon.current) layer = &m_weapon;
  if (code == 0x20 && m_shield.current) layer = &m_shield;
  if (code == 0x30 && m_equipHelmet && m_helmet.current) layer = &m_helmet;
  if (!layer) return;
  const bool east = EastBound();
  // The effect goes to the cells of all sets, not just the current one, so it survives a change of
  // sequence or direction.
  for (int i = 0; i < 2 * kSetCount; ++i) {
    if ((i & 1) && !east) continue;
    CVidCell& cell = layer->cells[i];
    if (layer == &m_body && !m_falseColor) {
      // Kind 0 is a plain tint on such a body; other kinds become global effects.
      if (kind != 0)
        cell.SetGlobalEffect(kind, color, uint8_t(strength));
      else
        cell.m_tintColor = color;
    } else {
      cell.SetRangeEffect(kind, r, color, uint8_t(strength));
      if (kind != 0) cell.SetRangeEffectFlag(r);
    }
  }
}

void CCreatureAnimationCharacterOld::SetColorEffectAll(uint8_t kind, uint32_t color, int32_t strength) {
  if (m_falseColor) {
    for (uint8_t r = 0; r < 7; ++r) SetColorEffect(kind, r, color, strength);
  } else {
    SetColorEffect(kind, 0, color, strength);
  }
  for (uint8_t r = 0; r < 7; ++r)
    for (uint8_t code : {uint8_t(0x10), uint8_t(0x20), uint8_t(0x30)}) SetColorEffect(kind, uint8_t(code + r), color, strength);
}

void CCreatureAnimationCharacterOld::SetColorRange(uint8_t range, uint8_t colorNumber) {
  CVidPalette* palette = GetPalette(range & 0xF0);
  // Layers without a usable palette are passed over, which lets SetColorRangeAll run through all
  // four codes without testing what is worn.
  if (palette) palette->SetRange(range & 0x0F, colorNumber, vortan::ColorGradient());
}

void CCreatureAnimationCharacterOld::SetColorRangeAll(uint8_t colorNumber) {
  for (uint8_t code : {uint8_t(0x00), uint8_t(0x10), uint8_t(0x20), uint8_t(0x30)})
    for (uint8_t r = 0; r < 7; ++r) SetColorRange(uint8_t(code + r), colorNumber);
}

void CCreatureAnimationCharacterOld::WriteIni(char*& text, int32_t& length) {
  vortan::KindIniText ini(*this);
  vortan::IniTextWriter& k = ini.Kind();
  k.Line("\n");
  k.Line("[character_old]\n");
  // An empty value read by FirstChar leaves a zero character here; '0' is written instead so that
  // no NUL ends up in the text.
  k.Line("armor_max_code=%c\n", m_armorMaxCode ? m_armorMaxCode : '0');
  k.Line("can_lie_down=%d\n", m_canLieDown);
  k.Line("detected_by_infravision=%d\n", m_detectedByInfravision);
  k.Line("equip_helmet=%d\n", m_equipHelmet);
  k.Line("false_color=%d\n", m_falseColor);
  k.Line("height_code=%s\n", m_heightCode.GetString());
  k.Line("height_code_helmet=%s\n", m_heightCodeHelmet.GetString());
  k.Line("resref=%s\n", m_resRef.GetString());
  ini.Finish(text, length);
}
