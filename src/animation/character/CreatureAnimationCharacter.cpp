// The character kind: built-in rows, sequences and directions, frames, drawing, names and sounds of the four layers.
#include "animation/character/CreatureAnimationCharacter.h"

#include <cstring>
#include <vector>

#include "animation/AnimationIni.h"
#include "animation/AnimationShared.h"
#include "framework/core/ProcessContext.h"
#include "framework/core/CIniFile.h"
#include "framework/core/Random.h"
#include "framework/resources/BmpResource.h"
#include "rules/tables/CGameRules.h"

namespace {

using C = CCreatureAnimationCharacter;
using Row = vortan::AnimationKeyRow<C>;

// An empty value gives 0, which stands for "no letter" and which WriteIni has to treat specially.
char FirstChar(const CString& v) { return v.IsEmpty() ? char(0) : v.GetAt(0); }

// Each row ties a key's first four letters to a setter. Keys that share those letters, such as
// height_code and height_code_helmet, also carry their full name so that they can be told apart;
// the others leave it null.
constexpr Row kCharacterKeys[] = {
    {vortan::KeyCode("ARMO"), nullptr, [](C& c, const CString&, const CString& v) { c.m_armorMaxCode = FirstChar(v); }},
    {vortan::KeyCode("CAN_"), nullptr,
     [](C& c, const CString&, const CString& v) { c.m_canLieDown = uint8_t(vortan::AnimationInt(v)); }},
    {vortan::KeyCode("DETE"), nullptr,
     [](C& c, const CString&, const CString& v) { c.m_detectedByInfravision = uint8_t(vortan::AnimationInt(v)); }},
    {vortan::KeyCode("DOUB"), nullptr, [](C& c, const CString&, const CString& v) { c.m_doubleBlit = vortan::AnimationInt(v); }},
    {vortan::KeyCode("EQUI"), nullptr, [](C& c, const CString&, const CString& v) { c.m_equipHelmet = vortan::AnimationInt(v); }},
    {vortan::KeyCode("HIDE"), nullptr, [](C& c, const CString&, const CString& v) { c.m_hideWeapons = vortan::AnimationInt(v); }},
    {vortan::KeyCode("SPLI"), nullptr, [](C& c, const CString&, const CString& v) { c.m_splitBams = vortan::AnimationInt(v); }},
    {vortan::KeyCode("FALS"), nullptr, [](C& c, const CString&, const CString& v) { c.m_falseColor = vortan::AnimationInt(v); }},
    {vortan::KeyCode("HEIG"), "height_code", [](C& c, const CString&, const CString& v) { c.m_heightCode = v; }},
    {vortan::KeyCode("HEIG"), "height_code_helmet", [](C& c, const CString&, const CString& v) { c.m_heightCodeHelmet = v; }},
    {vortan::KeyCode("HEIG"), "height_code_shield", [](C& c, const CString&, const CString& v) { c.m_heightCodeShield = v; }},
    {vortan::KeyCode("RESR"), "resref", [](C& c, const CString&, const CString& v) { c.m_resRef = v; }},
    {vortan::KeyCode("RESR"), "resref_paperdoll", [](C& c, const CString&, const CString& v) { c.m_resRefPaperDoll = v; }},
    {vortan::KeyCode("RESR"), "resref_armor_base",
     [](C& c, const CString&, const CString& v) { c.m_armorBaseLetter = FirstChar(v); }},
    {vortan::KeyCode("RESR"), "resref_armor_specific",
     [](C& c, const CString&, const CString& v) { c.m_armorSpecificLetter = FirstChar(v); }},
};

bool Bound(CVidCell* cell) { return cell && cell->GetResource() != nullptr; }

}  // namespace

namespace vortan {

// The object is made with new and nothing here keeps hold of it, so it belongs to the caller.
CCreatureAnimation* MakeCharacterAnimation(uint16_t id, const uint8_t* colors, uint16_t direction) {
  return new CCreatureAnimationCharacter(id, colors, direction);
}

// Clears all three slots first, so callers can skip the null ones. Styles 4, 5, 0x11 and 0x13 fill
// three slots, styles 1 to 3 only the first, and an unknown style none.
void AttackSuffixes(uint8_t style, const char* (&out)[3]) {
  out[0] = out[1] = out[2] = nullptr;
  switch (style) {
    case 4: out[0] = "A1", out[1] = "A3", out[2] = "A5"; break;
    case 5: out[0] = "A2", out[1] = "A4", out[2] = "A6"; break;
    case 1: out[0] = "SA"; break;
    case 2: out[0] = "SX"; break;
    case 3: out[0] = "SS"; break;
    case 0x11:
    case 0x13: out[0] = "A7", out[1] = "A8", out[2] = "A9"; break;
    default: break;
  }
}

}  // namespace vortan

// The order matters: names come from the description or the built-in rows, then the cells are
// bound from those names, and SetDirection runs last because it needs a body cell, a sequence
// group and the stored direction limit.
CCreatureAnimationCharacter::CCreatureAnimationCharacter(uint16_t animationId, const uint8_t* colors,
                                                         uint16_t direction) {
  static const uint8_t kNoColors[7] = {};
  if (!colors) colors = kNoColors;
  m_animationID = animationId;
  m_moveScale = m_currentMoveScale = vortan::EngineMode() != 0 ? 9 : 8;
  static constexpr int16_t kOffsets[8][2] = {{0, 10}, {-10, 10}, {-10, 0}, {-10, -10},
                                             {0, -10}, {10, -10}, {10, 0}, {10, 10}};
  std::memcpy(m_directionOffsets, kOffsets, sizeof(kOffsets));
  // The built-in values apply only when no description can be read, so the two sources do not mix.
  if (!ReadIni(CResRef(vortan::DescriptionName(animationId)))) {
    const int race = animationId & 0x000F;
    if (race == 0 || race == 1 || race == 5) {
      m_soundFreq = 5;
    } else {
      m_soundFreq = 4;
      m_soundDeath = "FAL_01B";
    }
    ApplyBuiltinRows();
  }
  // A rules table, when there is one, has the last word on speed; the value found so far is passed
  // in with the id.
  if (const CGameRules* rules = vortan::GetActiveRules()) {
    m_moveScale = m_currentMoveScale = uint8_t(rules->GetAnimationSpeed(animationId, m_moveScale));
  }
  // Must follow both sources of m_resRef, since the body prefix stands in for a missing sound
  // name.
  if (m_soundRef.ToString().IsEmpty()) m_soundRef = CResRef(m_resRef);
  CalculateEllipseRect();
  // Listed in cell order: the idle and action files first, then the three attack files of style 4,
  // which is the style set further down.
  static const char* const kBodySuffixes[5] = {"G1", "CA", "A1", "A3", "A5"};
  for (int i = 0; i < 5; ++i) BindBody(i, kBodySuffixes[i]);
  // Later methods use the body cell without a null test, so it has to be set here and never
  // cleared.
  m_currentBodyCell = m_sequenceBodyCell = &m_bodyCells[kG1];
  if (m_falseColor) {
    for (uint16_t r = 0; r < 7; ++r) m_bodyPalette.SetRange(r, colors[r], vortan::ColorGradient());
    for (CVidCell& cell : m_bodyCells) cell.SetPalette(m_bodyPalette);
  }
  m_attackStyle = 4;
  // These palettes are attached before any item is equipped. Equipping changes the palette's
  // ranges in ShowLayer and does not attach it again.
  for (CVidCell& cell : m_weaponCells) cell.SetPalette(m_weaponPalette);
  for (CVidCell& cell : m_shieldCells) cell.SetPalette(m_shieldPalette);
  for (CVidCell& cell : m_helmetCells) cell.SetPalette(m_helmetPalette);
  m_sequenceGroup = 1;
  // SequenceOf reads this limit, so it must be set before the SetDirection call below.
  m_maxStoredDirection = 8;
  SetDirection(int16_t(direction));
}

// Splits the id into family (0x0F00), sex (0x00F0, zero for male) and race (0x000F), and builds
// four-letter prefixes from them. Id 0x6110 has family 0x100 and race 0 and is not male, so it
// gets the body "CHFB" and the height code "WQN".
void CCreatureAnimationCharacter::ApplyBuiltinRows() {
  const int family = m_animationID & 0x0F00, race = m_animationID & 0x000F;
  const bool male = (m_animationID & 0x00F0) == 0;
  char familyLetter = 0;
  switch (family) {
    case 0x000: familyLetter = 'B', m_armorBaseLetter = 'B', m_armorSpecificLetter = 'C', m_armorMaxCode = '4'; break;
    case 0x100: familyLetter = 'B', m_armorBaseLetter = 'B', m_armorSpecificLetter = 'F', m_armorMaxCode = '4'; break;
    case 0x200: familyLetter = 'W', m_armorBaseLetter = 'W', m_armorSpecificLetter = 'W', m_armorMaxCode = '4'; break;
    case 0x300:
      familyLetter = 'T', m_armorBaseLetter = 'T', m_armorSpecificLetter = 'T', m_armorMaxCode = '4';
      m_equipHelmet = 0;
      break;
    case 0x500: familyLetter = 'M', m_armorBaseLetter = 'M', m_armorSpecificLetter = 'M', m_armorMaxCode = '1'; break;
    default: break;
  }
  m_splitBams = 1;
  char bodyRace = 0, dollRace = 0;
  // Stays null for a combination without a row, which is what selects the fallback below.
  const char* height = nullptr;
  const char* shieldHeight = "";
  // Leaves out races above 5, race 3 in family 0x200, and all races but 0 in family 0x500.
  const bool covered = familyLetter != 0 && race <= 5 && !(race == 3 && family == 0x200) &&
                       !(family == 0x500 && race != 0);
  if (covered) {
    switch (race) {
      case 0: bodyRace = dollRace = 'H', height = male ? "WQL" : "WQN"; break;
      case 1: bodyRace = dollRace = 'E', height = "WQM"; break;
      case 2: bodyRace = dollRace = 'D', height = "WQS"; break;
      case 3: bodyRace = dollRace = 'I', height = "WQS", shieldHeight = male ? "WQH" : ""; break;
      case 4:
        // The body borrows another race's letter while the paper doll has its own. A male of race
        // 4 in family 0x100 gets the body "CDMB" and the doll "CGMB".
        bodyRace = (male || family == 0x200) ? 'D' : 'I', dollRace = 'G', height = "WQS", shieldHeight = "WQH";
        break;
      case 5: bodyRace = 'H', dollRace = 'O', height = male ? "WQL" : "WQN"; break;
      default: break;
    }
  }
  if (!height) {
    // The fallback row: what the family set stays.
    m_armorMaxCode = '4';
    // Replaces the family's choice: id 0x6203 keeps the base letter 'W' but gets 'F' here.
    m_armorSpecificLetter = 'F';
    m_resRef = CString("CHMB");
    m_resRefPaperDoll = CString("CHMB");
    m_heightCode = m_heightCodeHelmet = CString("WQL");
    m_heightCodeShield.Empty();
    return;
  }
  const char gender = male ? 'M' : 'F';
  // The closing 0 ends the string for the CString built from it.
  const char body[5] = {'C', bodyRace, gender, familyLetter, 0};
  const char doll[5] = {'C', dollRace, gender, familyLetter, 0};
  m_resRef = CString(body);
  m_resRefPaperDoll = CString(doll);
  m_heightCode = m_heightCodeHelmet = CString(height);
  m_heightCodeShield = CString(shieldHeight);
}

// Returning false makes the constructor use the built-in rows.
bool CCreatureAnimationCharacter::ReadIni(CResRef name) {
  CIniFile file;
  const CIniSection* section = vortan::ReadKindSection(*this, file, name, "character");
  if (!section) return false;
  ApplyCharacterSection(*section);
  return true;
}

void CCreatureAnimationCharacter::ApplyCharacterSection(const CIniSection& section) {
  vortan::ApplyKeyTable(*this, section, std::span<const Row>(kCharacterKeys));
}

// ---- names ----

void CCreatureAnimationCharacter::BindBody(int cell, const char* suffix, bool withSplitDigit) {
  // Joins prefix, armour level and suffix: "CHMB", '1' and "G1" with the digit '9' give
  // "CHMB1G19", which fills all eight characters.
  CString name = m_resRef + m_armorCode + suffix;
  // A digit of 0 means the file is not split, so nothing is added.
  if (withSplitDigit && m_splitDigit) name += m_splitDigit;
  m_bodyCells[cell].SetResRef(CResRef(name));
}
void CCreatureAnimationCharacter::BindWeapon(int cell, const char* suffix) {
  // Height code "WQL", weapon code "S1" and suffix "A1" give "WQLS1A1". The code comes from
  // m_weaponCode, which callers must set first.
  m_weaponCells[cell].SetResRef(CResRef(m_heightCode + m_weaponCode + suffix));
}
void CCreatureAnimationCharacter::BindShield(int cell, const char* suffix, const CString& code) {
  // The code is a parameter, so callers can pass a new one or the stored one. Off-hand weapons are
  // bound here too, as they use the shield cells.
  m_shieldCells[cell].SetResRef(CResRef(m_heightCode + code + suffix));
}
void CCreatureAnimationCharacter::BindHelmet(int cell, const char* suffix) {
  m_helmetCells[cell].SetResRef(CResRef(m_heightCodeHelmet + m_helmetCode + suffix));
}

// A style with one suffix rebinds one cell and leaves the other two as they were.
void CCreatureAnimationCharacter::BindBodyAttacks(uint8_t style) {
  const char* s[3];
  vortan::AttackSuffixes(style, s);
  for (int i = 0; i < 3; ++i)
    if (s[i]) BindBody(kAttack1 + i, s[i]);
}

void CCreatureAnimationCharacter::BindHelmetAttacksIfShown(const char* a1, const char* a2, const char* a3) {
  // Without a helmet there is nothing to rebind; SetHeadgearCode binds the names for the current
  // style when one is put on.
  if (!m_sequenceHelmetCell) return;
  const char* s[3] = {a1, a2, a3};
  for (int i = 0; i < 3; ++i)
    if (s[i]) BindHelmet(kAttack1 + i, s[i]);
}

// Puts in the specific letter at any level, where SetArmorCode does so only at the maximum: "CHMB"
// with the letter 'F' and level '2' gives "CHMF2".
CString CCreatureAnimationCharacter::GetBodyNameAtLevel(char level) {
  CString out = m_resRefPaperDoll + level;
  // A prefix too short for the replaced letter stays as it is.
  if (out.GetLength() > 3) out.SetAt(3, m_armorSpecificLetter);
  return out;
}

// Builds the name for one layer from its codes, not from the bound cells. Items get 'P' as their
// second letter, so "WQS" with the code "D1" becomes "WPSD1". The result is empty for a layer that
// is not shown.
void CCreatureAnimationCharacter::GetResRefString(CString& out, int32_t flag) {
  out.Empty();
  auto replace = [&out](int at, char letter) {
    if (out.GetLength() > at) out.SetAt(at, letter);
  };
  switch (flag) {
    case 0x00:
      out = GetBodyNameAtLevel(m_armorCode);
      break;
    case 0x10:
      if (!m_currentWeaponCell) break;
      out = m_heightCode + m_weaponCode;
      replace(1, 'P');
      break;
    case 0x20:
      if (!m_currentShieldCell) break;
      // The shield's own height code wins when there is one: with "WQH" the code "D1" ends up as
      // "WPHD1".
      out = (m_heightCodeShield.IsEmpty() ? m_heightCode : m_heightCodeShield) + m_shieldCode;
      replace(1, 'P');
      break;
    case 0x30:
      if (!m_equipHelmet || !m_currentHelmetCell) break;
      out = m_heightCode + m_helmetCode;
      replace(1, 'P');
      break;
    default: break;
  }
}

bool CCreatureAnimationCharacter::GetCellResRefs(CString& a, CString& b, CString& c, CString& d) {
  // A layer that is not shown gives an empty name.
  auto name = [](CVidCell* cell) { return cell ? cell->GetResRef().ToString() : CString(); };
  a = name(m_currentBodyCell);
  b = name(m_currentWeaponCell);
  c = name(m_currentShieldCell);
  d = name(m_currentHelmetCell);
  return true;
}

// ---- sounds ----

const char* CCreatureAnimationCharacter::GetArmorSound(int32_t) {
  // The name is written into m_armorSound, so the next call overwrites it.
  return vortan::CharacterArmorSound(m_armorSound, m_animationID, m_armorCode);
}

const char* CCreatureAnimationCharacter::GetWalkingSound(char (&buffer)[9], int32_t terrain) {
  return vortan::CharacterWalkingSound(*this, buffer, terrain);
}

namespace vortan {

// A walk sound of "-" means silence. A named sound with variants follows the general rule, and
// "*", an empty name or a count of zero leads to the choice by terrain. The result is an empty
// string for silence but can also be null, so callers must handle both.
const char* CharacterWalkingSound(CCreatureAnimation& a, char (&buffer)[9], int32_t terrain) {
  if (a.m_walkSound.Compare("-") == 0) return "";
  const bool own = !a.m_walkSound.IsEmpty() && a.m_walkSound.Compare("*") != 0 && a.m_walkSoundCount != 0;
  if (own) return a.WalkingSoundByRule(buffer, terrain, nullptr, 0, false);
  if (a.m_walkSound.IsEmpty() && a.m_animationID == 0x6403) return a.WalkingSoundByRule(buffer, terrain, "WAL_19 ", 5, false);
  // By terrain, also for a named sound without variants.
  if (terrain < 0 || terrain > 15) return "";
  const char* name = TerrainWalkSound(terrain);
  // Null here differs from the empty string returned for a terrain outside 0 to 15.
  if (!name) return nullptr;
  // Clearing all nine bytes ensures a terminator after the at most eight characters that strncpy
  // copies.
  std::memset(buffer, 0, sizeof(buffer));
  std::strncpy(buffer, name, 8);
  int32_t r = vortan::RandomPick(4);
  // Picks 0 to 2 put 'a' to 'c' in the seventh place; pick 3 ends the name after six characters.
  buffer[6] = r == 3 ? char(0) : char('a' + r);
  return buffer;
}

// Level '1' and family 0x200 make no armour sound. For level '4', pick 2 gives "ARM_04c" and pick
// 6 gives plain "ARM_04".
const char* CharacterArmorSound(char (&buffer)[9], uint16_t animationId, char armorCode) {
  if ((animationId & 0x0F00) == 0x200 || armorCode == '1') return "";
  std::memset(buffer, 0, sizeof(buffer));
  // Five bytes are copied without a terminator; the memset above supplies it.
  std::memcpy(buffer, "ARM_0", 5);
  buffer[5] = armorCode;
  int32_t r = vortan::RandomPick(7);
  buffer[6] = r == 6 ? char(0) : char('a' + r);
  return buffer;
}

}  // namespace vortan

// ---- directions, sequences, frames ----

uint16_t CCreatureAnimationCharacter::SequenceOf(int16_t d) const {
  // Nine directions, 0 to 8, are stored per group, and the rest reuse them mirrored. Direction 12
  // folds to 16 - 12 = 4, so in group 1 it gives sequence 1 * 9 + 4 = 13.
  int32_t stored = d <= int16_t(m_maxStoredDirection) ? d : 16 - d;
  return uint16_t(m_sequenceGroup * 9 + stored);
}

// Besides turning the figure, this makes the chosen sequence cells current, so SetSequence relies
// on it to put its choice into effect. The mask wraps any value into 0 to 15: -1 becomes 15 and 16
// becomes 0.
void CCreatureAnimationCharacter::SetDirection(int16_t direction) {
  direction = int16_t(direction & 15);
  // Read before the cell changes, so a turn in mid-sequence carries on from the same frame.
  const int16_t frame = m_currentBodyCell ? m_currentBodyCell->m_nCurrentFrame : 0;
  m_direction = direction;
  const uint16_t sequence = SequenceOf(direction);
  m_currentBodyCell = m_sequenceBodyCell;
  m_currentBodyCell->SequenceSet(sequence);
  m_currentBodyCell->FrameSet(uint16_t(frame));
  auto follow = [&](CVidCell*& current, CVidCell* sequenceCell) {
    // A null current cell means the layer is not shown, and it must stay so whatever the sequence
    // cell holds.
    if (!current) return;
    current = sequenceCell;
    if (!current) return;
    current->SequenceSet(sequence);
    current->FrameSet(uint16_t(frame));
  };
  follow(m_currentWeaponCell, m_sequenceWeaponCell);
  follow(m_currentShieldCell, m_sequenceShieldCell);
  follow(m_currentHelmetCell, m_sequenceHelmetCell);
}

// Chooses a cell per layer, a group of nine rows and, for split files, a digit; SetDirection then
// applies the choice and the start frame is set. The returned number can differ from the request:
// 11, 12 and 13 return 0, while 14 and 15 return 7. An unknown number keeps cells and group but
// restarts at frame 0.
int16_t CCreatureAnimationCharacter::SetSequence(int16_t s) {
  m_drawWeaponShield = 1;
  m_drawHelmet = 1;
  bool randomStart = false;
  // Both old values are saved before the switch overwrites them; cases 6, 7, 14 and 15 use them to
  // tell a fresh start from a repeat.
  const bool wasG1 = m_sequenceBodyCell == &m_bodyCells[kG1];
  const uint16_t oldGroup = m_sequenceGroup;
  int16_t result = s;
  // The named cell of each layer whose current cell is shown (-1: unchanged).
  auto layers = [&](int weaponShield, int shield, int helmet) {
    if (m_currentWeaponCell && weaponShield >= 0) m_sequenceWeaponCell = &m_weaponCells[weaponShield];
    if (m_currentShieldCell && shield >= 0) m_sequenceShieldCell = &m_shieldCells[shield];
    if (m_currentHelmetCell && helmet >= 0) m_sequenceHelmetCell = &m_helmetCells[helmet];
  };
  auto split = [&](char digit) {
    // Without split files the G1 name stays as it is and the group number alone selects the rows.
    if (!m_splitBams) return;
    m_splitDigit = digit;
    BindBody(kG1, "G1", true);
  };
  switch (s) {
    case 0:
    case 11:
    case 8:
      m_sequenceBodyCell = &m_bodyCells[kAttack1];
      layers(1, 1, kAttack1);
      m_sequenceGroup = 0;
      m_splitDigit = 0;
      result = s == 8 ? 8 : 0;
      break;
    case 12:
    case 13: {
      // Selects the second or third attack cell: under style 4, request 12 shows A3 and 13 shows
      // A5.
      const int k = s == 12 ? 1 : 2;
      m_sequenceBodyCell = &m_bodyCells[kAttack1 + k];
      layers(1 + k, 1 + k, kAttack1 + k);
      m_sequenceGroup = 0;
      m_splitDigit = 0;
      result = 0;
      break;
    }
    case 1:
    case 4:
    case 5:
    case 10:
    case 16: {
      m_sequenceBodyCell = &m_bodyCells[kG1];
      layers(0, 0, kG1);
      // Group and file digit are separate choices. Requests 1 and 16 use groups 9 and 10 of the
      // same '9' file, request 10 uses group 0 of the '1' file, and 4 and 5 use their own number
      // for both.
      const uint16_t group = s == 1 ? 9 : s == 10 ? 0 : s == 16 ? 10 : uint16_t(s);
      const char digit = s == 1 || s == 16 ? '9' : s == 10 ? '1' : char('0' + s);
      m_sequenceGroup = group;
      split(digit);
      break;
    }
    case 2:
    case 3: {
      m_sequenceBodyCell = &m_bodyCells[kCA];
      layers(-1, -1, kCA);
      // Picks one of four variants: request 2 gets an odd group (1, 3, 5 or 7) and request 3 an
      // even one (0, 2, 4 or 6).
      m_sequenceGroup = uint16_t(vortan::RandomPick(4) * 2 + (s == 2 ? 1 : 0));
      m_splitDigit = 0;
      BindBody(kCA, "CA");
      // The layers call above leaves weapon and shield cells alone, so these two are not drawn
      // during the sequence.
      m_drawWeaponShield = 0;
      break;
    }
    case 6: {
      m_sequenceBodyCell = &m_bodyCells[kG1];
      layers(0, 0, kG1);
      uint16_t group = 2;
      // Group 2 comes up 60 times in 100. The other 40 split 37 to 3 between groups 7 and 8.
      if (vortan::RandomPick(100) >= 60) group = vortan::RandomPick(40) < 37 ? 7 : 8;
      const bool already = wasG1 && (oldGroup == 2 || oldGroup == 7 || oldGroup == 8);
      // Only a fresh entry into group 2 starts at a random frame; groups 7 and 8 run from their
      // beginning.
      randomStart = group == 2 && !already;
      m_sequenceGroup = group;
      split(char('0' + group));
      break;
    }
    case 7:
    case 14:
    case 15: {
      const bool twoHanded = m_attackStyle == 5;
      m_sequenceBodyCell = &m_bodyCells[kG1];
      // Style 5 leaves no hand for a shield, so the shield's sequence cell is not changed.
      layers(0, twoHanded ? -1 : 0, kG1);
      const uint16_t group = twoHanded ? 3 : 1;
      // Repeating the request while the same group is running restarts at frame 0; a fresh entry
      // starts anywhere in the sequence, so figures that stop together need not move in step.
      randomStart = !(wasG1 && oldGroup == group);
      m_sequenceGroup = group;
      if (twoHanded) {
        split('3');
      } else {
        // Group 1 sits in the G1 file without a digit, so the digit is cleared and the name bound
        // again.
        m_splitDigit = 0;
        BindBody(kG1, "G1");
      }
      result = 7;
      break;
    }
    case 9:
      m_sequenceBodyCell = &m_bodyCells[kG1];
      m_sequenceGroup = 6;
      split('6');
      m_drawWeaponShield = 0;
      // With the weapon and shield flag also at 0, only the body is drawn in this sequence.
      m_drawHelmet = 0;
      break;
    default: break;
  }
  // Has to come after the switch, as it reads the new cells and group. The old frame it carries
  // over is replaced just below.
  SetDirection(m_direction);
  uint16_t start = 0;
  // The frame count is that of the new sequence, which is why the pick waits until SetDirection
  // has run.
  if (randomStart) start = uint16_t(vortan::RandomPick(m_currentBodyCell->GetFrameCount(m_currentBodyCell->m_nCurrentSequence)));
  m_currentBodyCell->FrameSet(start);
  if (m_drawWeaponShield) {
    if (m_currentWeaponCell) m_currentWeaponCell->FrameSet(start);
    if (m_currentShieldCell) m_currentShieldCell->FrameSet(start);
  }
  if (m_drawHelmet && m_currentHelmetCell) m_currentHelmetCell->FrameSet(start);
  // The start frame is 0 for this request, so the cells are set one before it and the next advance
  // comes before the first frame.
  if (result == 1) DecrementFrame();
  return result;
}

// Only the body advances by itself. The other layers copy its frame, so they cannot drift apart
// even if their files differ in length.
void CCreatureAnimationCharacter::IncrementFrame() {
  m_currentBodyCell->FrameAdvance();
  const uint16_t frame = uint16_t(m_currentBodyCell->m_nCurrentFrame);
  for (CVidCell* cell : {m_currentWeaponCell, m_currentShieldCell, m_currentHelmetCell})
    if (cell) cell->FrameSet(frame);
}

void CCreatureAnimationCharacter::DecrementFrame() {
  // Each cell steps back from its own frame, and there is no lower limit: from frame 0 the value
  // passed is 0xFFFF.
  for (CVidCell* cell : {m_currentBodyCell, m_currentWeaponCell, m_currentShieldCell, m_currentHelmetCell})
    if (cell) cell->FrameSet(uint16_t(cell->m_nCurrentFrame - 1));
}

bool CCreatureAnimationCharacter::GetCurrentSequenceFrame(uint16_t& sequence, uint16_t& frame) {
  return vortan::CellSequenceFrame(*m_currentBodyCell, sequence, frame);
}

// ---- rectangles and drawing ----

void CCreatureAnimationCharacter::GetFrameRect(CRect& rect, CPoint& reference, int32_t) {
  // Layers that the sequence hides are passed as null, the same choice that Render makes.
  CVidCell* drawn[3] = {m_drawWeaponShield ? m_currentWeaponCell : nullptr,
                        m_drawWeaponShield ? m_currentShieldCell : nullptr,
                        m_drawHelmet ? m_currentHelmetCell : nullptr};
  int32_t bh = 0;
  vortan::UnionFrameRect(*m_currentBodyCell, drawn, m_outline, rect, reference, bh);
  // The measured body height is stored only while no height is known, so a configured one is kept.
  if (GetHeight() == 0) m_height = bh;
}

void CCreatureAnimationCharacter::GetPlacedRect(CRect& rect, const CPoint& position, const CPoint& reference,
                                                int32_t z, int32_t width, int32_t height) {
  vortan::PlaceFrameRect(rect, position, reference, z, width, height, IsMirrored());
}

// Locks the surface, draws the layers from back to front and hands over to FinishFxRender. The
// same flags go to all three steps, so they must be complete before the lock.
void CCreatureAnimationCharacter::Render(IAnimationViewport& viewport, int32_t, const CAnimationRenderArgs& args) {
  uint32_t flags = args.flags;
  if (IsMirrored()) flags |= 0x10;
  if (m_brightest) flags |= 0x08;
  if (m_multiplyBlend) flags |= 0x2200;
  flags |= 0x84;
  if (args.transparency != 0) flags |= 0x02;
  const CPoint at(args.position.x, args.position.y + args.zOffset);
  viewport.LockFxSurface(args.surfaceRect, flags, at, args.reference);
  // Without a surface nothing has been drawn, so the finishing step is skipped as well.
  if (!viewport.BeginFxSurface()) return;
  // Applied at each draw to the current body cell, because a change of sequence can bring in a
  // cell that has not had these entries yet.
  if (m_hasNewPalette) {
    if (CBmpResource* bmp = m_newPalette.GetResource()) {
      if (const uint8_t* table = bmp->GetPalette())
        m_currentBodyCell->SetPaletteEntries(const_cast<uint8_t*>(table), bmp->GetColorCount(), 0);
    }
  }
  CVidCell* helmet = m_drawHelmet ? m_currentHelmetCell : nullptr;
  CVidCell* shield = m_drawWeaponShield ? m_currentShieldCell : nullptr;
  CVidCell* weapon = m_drawWeaponShield ? m_currentWeaponCell : nullptr;
  m_currentBodyCell->m_tintColor = args.tint;
  for (CVidCell* cell : {helmet, shield, weapon})
    if (cell) cell->m_tintColor = args.tint;
  auto draw = [&](CVidCell* cell) {
    if (cell) viewport.RenderToFxSurface(*cell, args.reference, flags, args.transparency);
  };
  CVidCell* weaponR = Bound(weapon) ? weapon : nullptr;  // drawn only with a resource
  // Folds the mirrored directions onto 0 to 8, so 13 draws in the order of 3.
  const int32_t d = m_direction <= 8 ? m_direction : 16 - m_direction;
  // Later layers cover earlier ones. For directions 0 to 2 the weapon comes last and lies on top.
  if (d <= 2) {
    draw(m_currentBodyCell), draw(helmet), draw(shield), draw(weaponR);
  } else if (d <= 7) {
    // For directions 3 to 7 the weapon is drawn exactly once, behind or in front of the body as
    // m_weaponInFront says.
    if (!m_weaponInFront) draw(weaponR);
    draw(m_currentBodyCell), draw(helmet), draw(shield);
    if (m_weaponInFront) draw(weapon);
  } else {
    // For direction 8 the weapon goes behind everything and the helmet is drawn after the shield.
    draw(weaponR), draw(m_currentBodyCell), draw(shield), draw(helmet);
  }
  m_lastDrawProgram = vortan::FinishFxRender(viewport, args, at, flags, m_outline, args.zOffset, true);
}

// ---- the description writer ----

void CCreatureAnimationCharacter::WriteIni(char*& text, int32_t& length) {
  vortan::KindIniText ini(*this);
  vortan::IniTextWriter& k = ini.Kind();
  k.Line("\n");
  k.Line("[character]\n");
  // A letter of 0 is written as '0', because %c would otherwise put a terminator in the middle of
  // the text.
  k.Line("armor_max_code=%c\n", m_armorMaxCode ? m_armorMaxCode : '0');
  k.Line("can_lie_down=%d\n", m_canLieDown);
  k.Line("detected_by_infravision=%d\n", m_detectedByInfravision);
  k.Line("double_blit=%d\n", m_doubleBlit);
  k.Line("equip_helmet=%d\n", m_equipHelmet);
  k.Line("split_bams=%d\n", m_splitBams);
  k.Line("false_color=%d\n", m_falseColor);
  k.Line("height_code=%s\n", m_heightCode.GetString());
  k.Line("height_code_helmet=%s\n", m_heightCodeHelmet.GetString());
  k.Line("height_code_shield=%s\n", m_heightCodeShield.GetString());
  k.Line("resref=%s\n", m_resRef.GetString());
  k.Line("resref_paperdoll=%s\n", m_resRefPaperDoll.GetString());
  k.Line("resref_armor_base=%c\n", m_armorBaseLetter ? m_armorBaseLetter : '0');
  k.Line("resref_armor_specific=%c\n", m_armorSpecificLetter ? m_armorSpecificLetter : '0');
  ini.Finish(text, length);
}
