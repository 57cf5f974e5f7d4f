// Proficiency points and limits, weapon slots and styles, weapon proficiency rows and thief skills.
#include <algorithm>
#include <cstdio>

#include "rules/tables/RulesCharacter_local.h"
#include "rules/tables/RulesText.h"

using vortan::rules::IntAt;

namespace {

// Answers questions about proficiency, weapon slots and thief skills by reading cells of the rule
// tables, mostly with a row name built by GetClassString. Points gained are the difference between
// two levels, so those methods need the level before and after. Thief skills run from
// GetThiefSkillBonuses through GetRaceDexThiefSkills to GetThiefSkillClassModifier. Along that
// path the seven skills keep one order: these column names, the statistic ids, the output pointers
// and the caller's array must agree index by index.
const char* const kSkillColumns[7] = {"PICK_POCKETS",    "OPEN_LOCKS",      "FIND_TRAPS", "MOVE_SILENTLY",
                                      "HIDE_IN_SHADOWS", "DETECT_ILLUSION", "SET_TRAPS"};

// new / rate - old / rate; a rate of 0 or less has no levels to count by.
uint32_t RatePoints(int32_t rate, uint32_t oldLevel, uint32_t newLevel) {
  if (rate <= 0) return 0;
  // Each level is divided before the subtraction, so a point falls on a multiple of the rate: at
  // rate 3, going from 2 to 3 gives 1 - 0 = 1, while 3 to 5 gives 1 - 1 = 0. The arithmetic is
  // unsigned, so newLevel must not lie below oldLevel.
  return newLevel / uint32_t(rate) - oldLevel / uint32_t(rate);
}

// The class whose levels count for proficiency points when the creature is
// not dual-classed (0: none).
uint8_t ProficiencyClass(uint8_t cls) {
  switch (cls) {
    // These ids count by the levels of another class, yet GetProficiencySlots still reads the
    // table row of the id itself: class 7 takes its levels from class 2 and its rate from row 7.
    case 7: case 8: case 9: case 10: case 16: case 17: case 18: return 2;
    case 13: return 4;
    case 14: case 15: return 3;
    // Ids that count by themselves pass through; 0 and anything from 22 up give 0, which
    // GetProficiencySlots turns into level 0 before and after, and so into no points.
    default: return (cls >= 1 && cls <= 6) || cls == 11 || cls == 12 || (cls >= 19 && cls <= 21) ? cls : 0;
  }
}

}  // namespace

uint32_t CGameRules::GetProficiencyPointsGained(uint8_t cls, uint32_t oldLevel, uint32_t newLevel) const {
  const C2DATable& t = Table(RuleTable::Profs);
  CString row = GetClassString(cls, 0);
  // Just the exact step from 0 to 1 reads FIRST_LEVEL. A step from 0 to 3 goes by RATE, and at
  // rate 3 gives 1.
  if (oldLevel == 0 && newLevel == 1) return uint32_t(IntAt(t, "FIRST_LEVEL", row));
  return RatePoints(IntAt(t, "RATE", row), oldLevel, newLevel);
}

uint32_t CGameRules::GetProficiencySlots(const CScriptObjectSpec& identity, const CCreatureStats& before,
                                         const CCreatureStats& after, bool useSecondClass) const {
  uint8_t first = 0, second = 0;
  identity.GetClassPair(first, second);
  uint8_t cls = identity.m_Class;
  uint8_t levelClass, rowClass;
  // When the pair differs, the chosen half supplies both the levels and the table row. When it
  // does not, the two may part: the row stays with the full class id while the levels come from
  // ProficiencyClass.
  if (first != second) {
    levelClass = rowClass = useSecondClass ? second : first;
  } else {
    levelClass = ProficiencyClass(cls);
    rowClass = cls;
  }
  uint32_t b = levelClass ? vortan::rules::Level(before, cls, levelClass) : 0;
  uint32_t a = levelClass ? vortan::rules::Level(after, cls, levelClass) : 0;
  const C2DATable& t = Table(RuleTable::Profs);
  CString row = GetClassString(rowClass, 0);
  if (b == 0 && a == 1) return uint32_t(IntAt(t, "FIRST_LEVEL", row));
  return RatePoints(IntAt(t, "RATE", row), b, a);
}

int32_t CGameRules::GetMaxProficiencyPoints(int32_t level, uint8_t cls) const {
  const C2DATable& t = Table(RuleTable::ProfsMax);
  CString column("FIRST_LEVEL");
  if (level > 1) {
    // This column stands as the answer for a level above 1 that has not reached the first
    // threshold.
    column = CString("OTHER_LEVELS");
    // The threshold columns stand from the third on; the last named one is
    // never chosen (the width counts one column past the names).
    for (int i = 2; i + 2 < t.m_nSizeX; ++i) {
      // Column names are read as numbers and must ascend from left to right, because the first one
      // above the level ends the search. With thresholds 3, 6 and 9 all in reach of the loop,
      // level 7 settles on 6.
      if (vortan::RuleInt(t.m_pNamesX[size_t(i)]) > level) break;
      column = t.m_pNamesX[size_t(i)];
    }
  }
  return IntAt(t, column, GetClassString(cls, 0));
}

int32_t CGameRules::GetNumWeaponSlots(uint8_t cls, int32_t, int32_t, int32_t, uint32_t kit) const {
  CString key = GetClassString(cls, kit);
  // A class without a name gets 4 slots and the table is not read.
  if (key.IsEmpty()) return 4;
  return IntAt(Table(RuleTable::NUMWSLOT), "SLOTS", key);
}

void CGameRules::GetWeaponStyleBonus(int32_t style, int32_t level, int32_t* damageRight, int32_t* damageLeft,
                                     int32_t* thac0Right, int32_t* thac0Left, int32_t* acBase, int32_t* acMissile,
                                     int32_t* speed, int32_t* criticalRoll) const {
  // A style outside 111 to 114 has no pattern; the lookup then runs with an empty row name, and
  // the outputs are still written.
  const char* pattern = style == 111   ? "TWOHANDED-%d"
                        : style == 112 ? "SWORDANDSHIELD-%d"
                        : style == 113 ? "SINGLEWEAPON-%d"
                        : style == 114 ? "TWOWEAPON-%d"
                                       : nullptr;
  char buffer[48] = "";
  // The level becomes part of the row name: style 111 at level 2 reads row TWOHANDED-2.
  if (pattern) std::snprintf(buffer, sizeof buffer, pattern, level);
  CString row(buffer);
  const C2DATable& t = Table(RuleTable::STYLBONU);
  static const char* const kColumns[8] = {"DAMAGE_RIGHT", "DAMAGE_LEFT", "THAC0_RIGHT", "THAC0_LEFT",
                                          "AC_BASE",      "AC_MISSILE",  "SPEED",       "CRITICALROLL"};
  // The pointers must stand in the order of kColumns, since one index serves both. A null pointer
  // is skipped, so a caller can ask for just some of the values.
  int32_t* outputs[8] = {damageRight, damageLeft, thac0Right, thac0Left, acBase, acMissile, speed, criticalRoll};
  for (int i = 0; i < 8; ++i)
    if (outputs[i]) *outputs[i] = IntAt(t, kColumns[i], row);
}

int32_t CGameRules::GetWeapProfId(int32_t row) const { return IntAt(Table(RuleTable::WeapProf), 0, row); }

namespace {

// Searches column 0 for the id from the top, so the first of two equal ids wins. A cell of 0 is
// returned as -1, the same answer as for an id that is not found.
int32_t WeapProfColumn(const C2DATable& t, int32_t id, int32_t column) {
  for (int32_t y = 0; y < t.m_nSizeY; ++y)
    if (IntAt(t, 0, y) == id) {
      int32_t v = IntAt(t, column, y);
      return v == 0 ? -1 : v;
    }
  return -1;
}

}  // namespace

int32_t CGameRules::GetWeapProfValue(int32_t id) const { return WeapProfColumn(Table(RuleTable::WeapProf), id, 1); }

int32_t CGameRules::GetWeapProfDescription(int32_t id) const {
  static const char* const kTokens[5] = {"DOTS1", "DOTS2", "DOTS3", "DOTS4", "DOTS5"};
  // The five tokens are set on each call, before the search and even if it ends in -1: DOTS1 gets
  // text 0xF003BF and DOTS5 gets 0xF003C3.
  for (uint32_t i = 0; i < 5; ++i) vortan::SetRulesToken(kTokens[i], vortan::RulesText(0xF003BFu + i));
  return WeapProfColumn(Table(RuleTable::WeapProf), id, 2);
}

void CGameRules::GetRaceDexThiefSkills(const CScriptObjectSpec& identity, const CCreatureStats& stats,
                                       int32_t& pickPockets, int32_t& openLocks, int32_t& findTraps,
                                       int32_t& moveSilently, int32_t& hideInShadows, int32_t& detectIllusion,
                                       int32_t& setTraps) const {
  const CGameSprite* creature = vortan::rules::FindCreature(identity);
  // Without a creature the outputs keep what the caller put in them, so they must be set
  // beforehand; GetThiefSkillBonuses passes zeros and thereby adds nothing.
  if (!creature) return;
  CString race = GetRaceString(identity.m_Race);
  // The dexterity score serves as a row name, so a score of 18 reads row "18" of SkillDex.
  CString dex = vortan::rules::Decimal(vortan::rules::StatOf(stats, vortan::rules::kStatDexterity));
  int32_t* outputs[7] = {&pickPockets, &openLocks, &findTraps, &moveSilently, &hideInShadows, &detectIllusion,
                         &setTraps};
  // The skills' statistic ids in the order of the outputs.
  static constexpr int32_t kSkillStats[7] = {29, 26, 28, 27, 135, 136, 137};
  for (int i = 0; i < 7; ++i) {
    CString skill(kSkillColumns[i]);
    // The race cell, the dexterity cell and the creature's own statistic are summed in 64 bits, so
    // that neither the sum nor the percentage below overflows before the clamp.
    int64_t value = int64_t(IntAt(Table(RuleTable::SKillRac), skill, race)) +
                    IntAt(Table(RuleTable::SkillDex), skill, dex) + vortan::rules::StatOf(stats, kSkillStats[i]);
    // The modifier is a percentage of the whole sum, and the division drops the fraction: 35 at 50
    // percent gives 17. A modifier of 0 wipes out the skill, race and dexterity parts included.
    value = value * GetThiefSkillClassModifier(*creature, skill, 0) / 100;
    *outputs[i] = int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
  }
}

void CGameRules::GetThiefSkillBonuses(const CScriptObjectSpec& identity, const CCreatureStats& stats,
                                      int16_t (&skills)[7]) const {
  int32_t add[7] = {};
  GetRaceDexThiefSkills(identity, stats, add[0], add[1], add[2], add[3], add[4], add[5], add[6]);
  // Adds to what the array already holds and keeps the result from 0 to 32767: 10 with an addition
  // of -25 ends at 0.
  for (int i = 0; i < 7; ++i) skills[i] = int16_t(std::clamp<int64_t>(int64_t(skills[i]) + add[i], 0, INT16_MAX));
}

int32_t CGameRules::GetThiefSkillClassModifier(const CGameSprite& creature, const CString& skill, uint8_t cls) const {
  uint8_t first = cls, second = 0;
  // Class 0 asks for the creature's own pair; any other value is looked up by itself, with second
  // left at 0.
  if (cls == 0) vortan::rules::IdentityOf(creature).GetClassPair(first, second);
  const C2DATable& t = Table(RuleTable::thiefscl);
  int32_t a = IntAt(t, GetClassString(first, vortan::rules::KitWordOf(creature)), skill);
  int32_t b = IntAt(t, GetClassString(second, vortan::rules::KitWordOf(creature)), skill);
  // The better of the two classes counts, so 25 and 75 give 75. The 0 keeps a negative cell from
  // turning the sign of the skill.
  return std::max({a, b, 0});
}

int32_t CGameRules::GetThiefStartPoints(const CGameSprite& creature) const {
  (void)creature;
  // Reads the THIEF row whatever the creature is; GetClassThiefStartPoints reads the row of the
  // creature's first class and kit instead.
  return IntAt(Table(RuleTable::thiefskl), "START_POINTS", CString("THIEF"));
}

int32_t CGameRules::GetClassThiefStartPoints(const CGameSprite& creature) const {
  uint8_t first = 0, second = 0;
  vortan::rules::IdentityOf(creature).GetClassPair(first, second);
  return IntAt(Table(RuleTable::thiefskl), "START_POINTS", GetClassString(first, vortan::rules::KitWordOf(creature)));
}

int32_t CGameRules::GetThiefLevelPoints(const CGameSprite& creature) const {
  uint8_t first = 0, second = 0;
  vortan::rules::IdentityOf(creature).GetClassPair(first, second);
  return IntAt(Table(RuleTable::thiefskl), "LEVEL_POINTS", GetClassString(first, vortan::rules::KitWordOf(creature)));
}

void CGameRules::GetRangerMoveSilently(int32_t level, uint8_t& value) const {
  // The cell is cut to a byte, so table values must stay within 0 to 255.
  value = uint8_t(IntAt(Table(RuleTable::SkillRng), "MOVE_SILENTLY", vortan::rules::Decimal(level)));
}

void CGameRules::GetShamanDetectIllusion(int32_t level, uint8_t& value) const {
  value = uint8_t(IntAt(Table(RuleTable::SkillShm), "DETECT_ILLUSION", vortan::rules::Decimal(level)));
}

int32_t CGameRules::GetTrapLimit(const CGameSprite& creature) const {
  uint8_t first = 0, second = 0;
  vortan::rules::IdentityOf(creature).GetClassPair(first, second);
  const C2DATable& t = Table(RuleTable::TRAPLIMT);
  // Both halves of the class pair are looked up with the same kit word, and the higher limit
  // holds.
  return std::max(IntAt(t, "LIMIT", GetClassString(first, vortan::rules::KitWordOf(creature))),
                  IntAt(t, "LIMIT", GetClassString(second, vortan::rules::KitWordOf(creature))));
}

int32_t CGameRules::GetSltStealValue(int32_t row) const { return IntAt(Table(RuleTable::SLTSTEAL), 0, row); }
