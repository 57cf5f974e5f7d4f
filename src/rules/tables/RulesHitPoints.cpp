// Hit points of new levels, constitution bonuses, lay on hands, intoxication and raising from the dead.
#include <algorithm>

#include "framework/core/Random.h"
#include "framework/resources/TableResources.h"
#include "rules/tables/GameRulesSeam.h"
#include "rules/tables/RulesCreatureSeam.h"
#include "rules/tables/RulesCharacter_local.h"

using vortan::rules::IntAt;

namespace {

// Turns a change of levels into hit points. RollLevelHitPoints decides which class components
// gained levels that count, RollClassHitDice loads the dice table of each one, and SumHitDice
// walks the new levels, calling RollHitDie for each unless maximum hit points are on. Constitution
// enters this path only as the lowest result of a die; its bonus per level is worked out
// separately by GetConHitPointBonus from the levels a creature already has. Both paths treat a
// class pair of two different classes as dual-classed, the first being the new class and the
// second the former one.
constexpr int32_t kMaxRolls = 255;

// One fighter or ranger component is enough to give a whole combination the better-known "WARRIOR"
// column, so 7 to 10 and 16 to 18 are listed beside the single classes 2, 6 and 12.
bool IsWarriorClass(uint8_t cls) {
  switch (cls) {
    case 2: case 6: case 7: case 8: case 9: case 10: case 12: case 16: case 17: case 18: return true;
    default: return false;
  }
}

// The level up to which constitution adds hit points, by the class byte.
int32_t ClassConCap(uint8_t cls) {
  // Class 13 is the one combination with 10, because both of its components, 1 and 4, have that
  // cap themselves.
  return cls == 1 || cls == 4 || cls == 5 || cls == 13 || cls == 19 ? 10 : 9;
}

// The same cap for the base classes of a dual-classed creature; a class
// outside both lists has the cap of a class byte that is no caster.
int32_t BaseConCap(uint8_t cls) { return cls == 1 || cls == 4 || cls == 5 || cls == 19 ? 10 : 9; }

// Classes for which this is false are split by ClassComponents, or rolled as class 2 when that
// finds fewer than two components.
bool IsSingleClass(uint8_t cls) { return (cls >= 1 && cls <= 6) || cls == 11 || cls == 12 || (cls >= 19 && cls <= 21); }

// All three level stats must be 0. RollLevelHitPoints uses this to choose between dividing each
// level and dividing the total.
bool NewCreature(const CCreatureStats& before) {
  using vortan::rules::StatOf;
  return StatOf(before, vortan::rules::kStatLevel1) == 0 && StatOf(before, vortan::rules::kStatLevel2) == 0 &&
         StatOf(before, vortan::rules::kStatLevel3) == 0;
}

}  // namespace

void CGameRules::GetConstitutionHPBonus(uint8_t cls, uint8_t constitution, int32_t& bonus,
                                        int32_t& minimumRoll) const {
  const C2DATable& t = Table(RuleTable::HPCONBon);
  CString row = vortan::rules::Decimal(constitution);
  bonus = IntAt(t, IsWarriorClass(cls) ? "WARRIOR" : "OTHER", row);
  // The minimum roll has one column for all classes; only the bonus depends on the class group.
  minimumRoll = IntAt(t, "MIN_ROLL", row);
}

int32_t CGameRules::GetConHitPointBonus(const CScriptObjectSpec& identity, const CCreatureStats& stats,
                                        uint8_t constitution) const {
  uint8_t first = 0, second = 0;
  identity.GetClassPair(first, second);
  uint8_t cls = identity.m_Class;
  int32_t minimum = 0;
  if (first != second) {
    int32_t level2 = vortan::rules::Level(stats, cls, second), cap2 = BaseConCap(second), bonus2 = 0;
    GetConstitutionHPBonus(second, constitution, bonus2, minimum);
    // The former class counts first, up to its own cap. With class 2 at level 5 and class 1 at
    // level 12, this part is 5 times the class 2 bonus, and the new class adds min(12, 10) - 5 = 5
    // levels at its own bonus.
    int64_t value = int64_t(bonus2) * std::min(level2, cap2);
    // The new class adds nothing when the former one already fills its cap, or while the identity
    // does not count as the former class.
    if (level2 >= cap2 || !identity.IsClass(second, 0)) return vortan::rules::Narrow(value);
    int32_t level1 = vortan::rules::Level(stats, cls, first), cap1 = BaseConCap(first), bonus1 = 0;
    GetConstitutionHPBonus(first, constitution, bonus1, minimum);
    return vortan::rules::Narrow(value + int64_t(std::min(level1, cap1) - level2) * bonus1);
  }
  uint8_t parts[3];
  int k = vortan::ClassComponents(cls, parts);
  // Without components there is nothing to share among, and the division by k below would fail.
  if (k == 0) return 0;
  int32_t levels = 0;
  for (int i = 0; i < k; ++i) levels += vortan::rules::Level(stats, cls, parts[i]);
  int32_t bonus = 0;
  GetConstitutionHPBonus(cls, constitution, bonus, minimum);
  // Levels are summed, capped at k times the class cap, and divided last so that no fraction is
  // lost early. Two components at levels 8 and 9 with cap 9 and bonus 3 give 17 * 3 / 2 = 25.
  return vortan::rules::Narrow(int64_t(std::min(levels, ClassConCap(cls) * k)) * bonus / k);
}

int32_t CGameRules::RollHitDie(int32_t sides, int32_t rolls, int32_t level, int32_t minimumRoll,
                               int32_t modifier) const {
  // The draws below take a remainder by this number, so 0 sides must not reach them.
  int64_t s = sides == 0 ? 8 : sides;
  bool multiplayer = vortan::GetCharacterRuleServices().InMultiplayerSession();
  int32_t multiplier = vortan::GetGameRuleServices().DifficultyMultiplier(m_pGame, multiplayer);
  int64_t value = 0;
  // The first level, and any level under a negative difficulty multiplier, gets the full die
  // instead of a draw.
  if (level < 2 || multiplier < 0) {
    value = s * rolls;
  } else if (rolls > 0) {
    // A count beyond any die pool is data gone wrong; drawing it would take
    // billions of draws per level.
    int32_t draws = std::min(rolls, kMaxRolls);
    for (int32_t i = 0; i < draws; ++i) {
      // Each die is drawn twice and the better draw counts, but never less than the minimum roll.
      // With 8 sides, draws of 2 and 5 give 6; a minimum roll of 7 raises that to 7.
      int64_t a = vortan::Rand15() % s, b = vortan::Rand15() % s;
      value += std::max<int64_t>(minimumRoll, std::max(a, b) + 1);
    }
  }
  // The modifier stands in for dice on levels whose row has no rolls; it is never added to rolled
  // dice.
  if (rolls == 0) value += modifier;
  return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

uint32_t CGameRules::SumHitDice(const C2DATable& dice, uint32_t oldLevel, uint32_t newLevel, int32_t minimumRoll,
                                int32_t divisor, bool overrideSides, int32_t sides, bool overrideModifier,
                                int32_t modifier) const {
  if (divisor < 1) divisor = 1;
  bool maximum = vortan::GetCharacterRuleServices().MaximumHitPoints();
  uint32_t total = 0;
  // Levels are 8-bit numbers; the counter is wider so that level 255 ends
  // the walk.
  for (uint32_t level = (oldLevel & 0xFF) + 1; level <= (newLevel & 0xFF); ++level) {
    CString row = vortan::rules::Decimal(level);
    int32_t s = overrideSides ? sides : IntAt(dice, "SIDES", row);
    int32_t rolls = IntAt(dice, "ROLLS", row);
    int32_t m = overrideModifier ? modifier : IntAt(dice, "MODIFIER", row);
    int64_t value;
    if (maximum)
      value = rolls == 0 ? m : int64_t(rolls) * s;
    else
      value = RollHitDie(s, rolls, int32_t(level), minimumRoll, m);
    // Division happens level by level and every level yields at least 1: a value of 2 shared by 3
    // components gives 0, which becomes 1.
    total += uint32_t(std::max<int64_t>(1, value / divisor));
  }
  return total;
}

uint32_t CGameRules::RollClassHitPoints(uint8_t cls, uint8_t component, const CCreatureStats& before,
                                        const CCreatureStats& after, int32_t minimumRoll, int32_t divisor,
                                        bool singleClass) const {
  return RollClassHitDice(cls, component, uint32_t(vortan::rules::Level(before, cls, component)), after, minimumRoll,
                          divisor, singleClass);
}

uint32_t CGameRules::RollClassHitDice(uint8_t cls, uint8_t component, uint32_t fromLevel, const CCreatureStats& after,
                                      int32_t minimumRoll, int32_t divisor, bool singleClass) const {
  // Only a single class can have a kit with its own dice row; components use their plain class
  // row.
  CString row = singleClass ? GetClassString(cls, uint32_t(vortan::rules::StatOf(after, vortan::rules::kStatKit)))
                            : GetClassString(component, 0);
  C2DATable dice;
  vortan::Load2DA(dice, CResRef(Table(RuleTable::HPCLASS).GetAt(CString("TABLE"), row)));
  return SumHitDice(dice, fromLevel, uint32_t(vortan::rules::Level(after, cls, component)), minimumRoll, divisor);
}

int32_t CGameRules::RollLevelHitPoints(const CScriptObjectSpec& identity, const CCreatureStats& before,
                                       const CCreatureStats& after, uint8_t constitution) const {
  uint8_t first = 0, second = 0;
  identity.GetClassPair(first, second);
  uint8_t cls = identity.m_Class;
  int32_t bonus = 0, minimum = 0;
  if (first != second) {
    uint16_t a = vortan::rules::Level(before, cls, first), b = vortan::rules::Level(after, cls, first);
    uint16_t c = vortan::rules::Level(before, cls, second);
    // Until the new class reaches the former class's level it gives nothing. With a former level
    // of 7, going from 5 to 9 counts levels 8 and 9 only.
    if (b < c) return 0;
    GetConstitutionHPBonus(first, constitution, bonus, minimum);
    if (a >= c) return int32_t(RollClassHitPoints(cls, first, before, after, minimum, 1, false));
    // Only the new class's levels above the former class's give hit points.
    return int32_t(RollClassHitDice(cls, first, uint32_t(vortan::rules::Level(before, cls, second)), after, minimum, 1,
                                    false));
  }
  uint8_t parts[3] = {2, 0, 0};
  int n = 1;
  bool single = IsSingleClass(cls);
  if (single)
    parts[0] = cls;
  else if (vortan::ClassComponents(cls, parts) < 2)
    parts[0] = 2, n = 1;
  else
    n = vortan::ClassComponents(cls, parts);
  // Only the minimum roll is used from here on; the bonus is not part of the result.
  GetConstitutionHPBonus(cls, constitution, bonus, minimum);
  bool fresh = NewCreature(before);
  uint32_t total = 0;
  // A new creature's components are rolled in full and averaged at the end, while later levels are
  // divided one by one. Two components worth 5 each give 10 / 2 = 5 for a new creature, but 2 + 2
  // = 4 afterwards.
  for (int i = 0; i < n; ++i) total += RollClassHitPoints(cls, parts[i], before, after, minimum, fresh ? 1 : n, single);
  if (fresh) total /= uint32_t(n);
  return int32_t(total);
}

int32_t CGameRules::GetLayHandsAmount(const CScriptObjectSpec& identity, const CCreatureStats& stats) const {
  return identity.m_Class == 6 ? 2 * vortan::rules::WarriorLevel(stats, 6) : 0;
}

void CGameRules::GetIntoxConValues(uint8_t constitution, int32_t& first, int32_t& second, int32_t& third) const {
  const C2DATable& t = Table(RuleTable::IntoxCON);
  // Rows are taken by position, with constitution 1 in row 0, so a score of 18 reads row 17.
  int32_t row = int32_t(constitution) - 1;
  first = IntAt(t, 0, row);
  second = IntAt(t, 1, row);
  third = IntAt(t, 2, row);
}

int32_t CGameRules::GetRaiseDeadCost(const CScriptObjectSpec& identity, const CCreatureStats& stats) const {
  uint8_t parts[3];
  int n = GetBaseClasses(identity.m_Class, parts);
  int32_t highest = 0;
  // The highest component level sets the cost, not the sum: levels 7 and 9 read row 8.
  for (int i = 0; i < n; ++i) highest = std::max<int32_t>(highest, vortan::rules::Level(stats, identity.m_Class, parts[i]));
  return IntAt(Table(RuleTable::RaisDead), 0, highest - 1);
}
