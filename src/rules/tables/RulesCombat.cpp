// Per-class combat values: saving throws, THAC0, backstab, crippling strike, sneak attack, lore and proficiency attacks.
#include <algorithm>

#include "rules/tables/RulesCharacter_local.h"

using vortan::rules::DualView;
using vortan::rules::IntAt;

namespace {

// Derives combat values by splitting a class into base classes, reading a per-level table for each
// and keeping the best result. For saving throws and THAC0 the lowest value is best, for the other
// per-level values the highest. A dual-classed creature counts its former class only once that
// class is active again. Kits, race, constitution and the creature found from the identity then
// adjust some of the results.
RuleTable SaveTable(uint8_t baseClass) {
  switch (baseClass) {
    case 1:
    case 19: return RuleTable::SaveWiz;
    case 3:
    case 11:
    case 21: return RuleTable::SavePrs;
    case 4:
    case 5: return RuleTable::SaveRog;
    case 20: return RuleTable::SaveMONK;
    default: return RuleTable::SaveWar;
  }
}

}  // namespace

int CGameRules::GetBaseClasses(uint8_t cls, uint8_t (&out)[3]) {
  // Class 21 is forced to fighter here. GetSavingThrows and GetTHAC0 split with SplitOwnShaman
  // instead, and SaveTable has a case for 21.
  if (cls == 21 || vortan::ClassComponents(cls, out) == 0) {
    out[0] = 2;  // any class the splitter does not know fights as a fighter
    return 1;
  }
  return vortan::ClassComponents(cls, out);
}

// The level picks the column and the save name the row. Class 6 gets 2 off the cell, so a 10
// becomes 8, and lower is better.
int32_t CGameRules::GetClassSavingThrows(uint8_t cls, uint8_t baseClass, const CCreatureStats& stats,
                                         const CString& save) const {
  CString level = vortan::rules::Decimal(vortan::rules::Level(stats, cls, baseClass));
  int64_t value = IntAt(Table(SaveTable(baseClass)), level, save);
  return vortan::rules::Narrow(baseClass == 6 ? value - 2 : value);
}

int32_t CGameRules::GetSavingThrows(const CScriptObjectSpec& identity, const CCreatureStats& stats,
                                    uint8_t constitution, const CString& save) const {
  DualView v = vortan::rules::ViewOf(identity);
  int64_t best;
  // While the former class is inactive, only the current class counts. Once it is active, the
  // creature is handled like a multi-class, and the lowest value of its parts wins.
  if (v.dual && !v.formerActive) {
    best = GetClassSavingThrows(identity.m_Class, v.current, stats, save);
  } else {
    uint8_t parts[3];
    int n = vortan::rules::SplitOwnShaman(identity.m_Class, parts);
    best = GetClassSavingThrows(identity.m_Class, parts[0], stats, save);
    for (int i = 1; i < n; ++i)
      best = std::min<int64_t>(best, GetClassSavingThrows(identity.m_Class, parts[i], stats, save));
  }
  CString con = vortan::rules::Decimal(constitution);
  // The constitution value is a bonus and is subtracted: a best save of 12 with a cell of 3 gives
  // 9. Other races get no adjustment.
  if (identity.m_Race == 4 || identity.m_Race == 5)
    best -= IntAt(Table(RuleTable::SaveCnDH), con, save);
  else if (identity.m_Race == 6)
    best -= IntAt(Table(RuleTable::SaveCnG), con, save);
  // Clamped last, after the bonus, so the result stays within 0 to 20.
  return int32_t(std::clamp<int64_t>(best, 0, 20));
}

int32_t CGameRules::GetClassTHAC0(uint8_t cls, uint8_t baseClass, const CCreatureStats& stats) const {
  CString level = vortan::rules::Decimal(vortan::rules::Level(stats, cls, baseClass));
  return IntAt(Table(RuleTable::THAC0), level, GetClassString(baseClass, 0));
}

// Uses the first class of the creature's pair together with its stored kit word, so a kit can have
// a bonus of its own.
int32_t CGameRules::GetClassTHAC0Bonus(const CGameSprite& creature) const {
  uint8_t first = 0, second = 0;
  vortan::rules::IdentityOf(creature).GetClassPair(first, second);
  return IntAt(Table(RuleTable::clasTHAC), GetClassString(first, vortan::rules::KitWordOf(creature)), CString("BONUS"));
}

int32_t CGameRules::GetTHAC0(const CScriptObjectSpec& identity, const CCreatureStats& stats) const {
  DualView v = vortan::rules::ViewOf(identity);
  int32_t best;
  if (v.dual && !v.formerActive) {
    best = GetClassTHAC0(identity.m_Class, v.current, stats);
  } else {
    uint8_t parts[3];
    int n = vortan::rules::SplitOwnShaman(identity.m_Class, parts);
    best = GetClassTHAC0(identity.m_Class, parts[0], stats);
    for (int i = 1; i < n; ++i) best = std::min(best, GetClassTHAC0(identity.m_Class, parts[i], stats));
  }
  const CGameSprite* creature = vortan::rules::FindCreature(identity);
  // Without a creature there is no kit to read, so the table value is returned with neither the
  // bonus nor the floor of 0.
  if (!creature) return best;
  // The sum is formed in 64 bits and cannot overflow. A best of 1 with a bonus of -3 gives 0.
  return vortan::rules::Narrow(std::max<int64_t>(int64_t(best) + GetClassTHAC0Bonus(*creature), 0));
}

namespace {

// The largest cell of a per-level table over the creature's classes; kits
// have rows of their own only for a single class or a dual class's former
// class.
int32_t BestLevelValue(const CGameRules& rules, RuleTable table, const CScriptObjectSpec& identity,
                       const CCreatureStats& stats, uint32_t kit, bool lowByteLevel) {
  const C2DATable& t = rules.Table(table);
  auto cell = [&](uint8_t base, const CString& key) {
    uint32_t level = vortan::rules::Level(stats, identity.m_Class, base);
    // Keeps only the low byte of the level, so 300 would read the column for 44. Only the sneak
    // attack lookup asks for this.
    if (lowByteLevel) level &= 0xFF;
    return IntAt(t, vortan::rules::Decimal(level), key);
  };
  DualView v = vortan::rules::ViewOf(identity);
  if (v.dual) {
    // The current class is read without the kit, since the kit belongs to the former class.
    int32_t value = cell(v.current, rules.GetClassString(v.current, 0));
    if (v.formerActive) value = std::max(value, cell(v.former, rules.GetClassString(v.former, kit)));
    return value;
  }
  uint8_t parts[3];
  int n = CGameRules::GetBaseClasses(identity.m_Class, parts);
  // Starting at 0 means a negative cell cannot win here. The dual branch above has no such floor.
  int32_t best = 0;
  for (int i = 0; i < n; ++i) {
    // A single class uses its own key and kit for the row but the level of its base class, so
    // class 21 reads its own row at the level of class 2.
    CString key = n == 1 ? rules.GetClassString(identity.m_Class, kit) : rules.GetClassString(parts[i], 0);
    best = std::max(best, cell(parts[i], key));
  }
  return best;
}

}  // namespace

int32_t CGameRules::GetBackstabMultiplier(const CScriptObjectSpec& identity, const CCreatureStats& stats,
                                          uint32_t kit) const {
  return BestLevelValue(*this, RuleTable::Backstab, identity, stats, kit, false);
}

int32_t CGameRules::GetCripplingStrike(const CScriptObjectSpec& identity, const CCreatureStats& stats,
                                       uint32_t kit) const {
  return BestLevelValue(*this, RuleTable::CrippStr, identity, stats, kit, false);
}

int32_t CGameRules::GetSneakAttackDice(const CScriptObjectSpec& identity, const CCreatureStats& stats,
                                       uint32_t kit) const {
  return BestLevelValue(*this, RuleTable::SneakAtt, identity, stats, kit, true);
}

// Lore is level times the class rate, taking the highest product rather than the sum: level 10 at
// rate 3 and level 8 at rate 5 give 40.
uint8_t CGameRules::GetLore(const CScriptObjectSpec& identity, const CCreatureStats& stats) const {
  auto product = [&](uint8_t base) {
    int64_t rate = IntAt(Table(RuleTable::Lore), "RATE", GetClassString(base, 0));
    return int64_t(vortan::rules::Level(stats, identity.m_Class, base)) * rate;
  };
  DualView v = vortan::rules::ViewOf(identity);
  int64_t lore = 0;
  if (v.dual) {
    lore = product(v.current);
    if (v.formerActive) lore = std::max(lore, product(v.former));
  } else {
    uint8_t parts[3];
    int n = GetBaseClasses(identity.m_Class, parts);
    for (int i = 0; i < n; ++i) lore = std::max(lore, product(parts[i]));
  }
  // The kit is known only through the creature, so without one the full value stands. Halving
  // comes before the clamp: 600 becomes 300 and then 250, where the reverse order would give 125.
  if (identity.m_Class == 5) {
    const CGameSprite* creature = vortan::rules::FindCreature(identity);
    if (creature && (vortan::rules::KitOf(*creature) & 0x200000)) lore /= 2;
  }
  // A negative rate has no lore to give; the byte holds no more than 250.
  return uint8_t(std::clamp<int64_t>(lore, 0, 250));
}

// Any cell other than the exact text "0" counts as yes.
bool CGameRules::GetsProficiencyAttacks(uint8_t cls, uint32_t kit) const {
  return !(Table(RuleTable::CLSWPBON).GetAt(CString("GETS_PROF_APR"), GetClassString(cls, kit)) == CString("0"));
}

int32_t CGameRules::GetUnarmedDivisor(uint8_t cls, uint32_t kit) const {
  return IntAt(Table(RuleTable::CLSWPBON), "UNARMED_DIVISOR", GetClassString(cls, kit));
}

int32_t CGameRules::GetZeroSkillTHAC0(uint8_t cls, uint32_t kit) const {
  return IntAt(Table(RuleTable::CLSWPBON), "ZERO_SKILL_THAC0", GetClassString(cls, kit));
}

// Finds the highest level among the classes that get these attacks, then reads the table by that
// level and the proficiency points.
int32_t CGameRules::GetProficiencyAttacks(const CScriptObjectSpec& identity, const CCreatureStats& stats,
                                          int32_t points) const {
  auto level = [&](uint8_t base) { return int32_t(vortan::rules::Level(stats, identity.m_Class, base)); };
  DualView v = vortan::rules::ViewOf(identity);
  int32_t best = 0;
  if (v.dual) {
    best = GetsProficiencyAttacks(v.current, 0) ? level(v.current) : 0;
    if (v.formerActive && GetsProficiencyAttacks(v.former, uint32_t(vortan::rules::StatOf(stats, vortan::rules::kStatKit))))
      best = std::max(best, level(v.former));
    // No class qualifies, so there is no level column to read.
    if (best == 0) return 0;
  } else {
    uint8_t parts[3];
    int n = GetBaseClasses(identity.m_Class, parts);
    // The kit plays no part here, even for a single class.
    for (int i = 0; i < n; ++i)
      if (GetsProficiencyAttacks(parts[i], 0)) best = std::max(best, level(parts[i]));
  }
  // Columns start at level 1, so level 7 reads column 6.
  return IntAt(Table(RuleTable::WSPATCK), best - 1, points);
}

// Answers the proficiency value in the matching row, not the row number. Column 0 holds the
// proficiency ID, the first match wins, and an unknown ID gives 0.
int32_t CGameRules::FindWeapProfRow(uint8_t cls, uint8_t current, uint8_t former, int32_t dual, int32_t profId,
                                    uint32_t kit) const {
  const C2DATable& t = Table(RuleTable::WeapProf);
  int32_t row = -1;
  for (int32_t y = 0; y < t.m_nSizeY && row < 0; ++y)
    if (IntAt(t, 0, y) == profId) row = y;
  if (row < 0) return 0;
  auto value = [&](uint8_t c, uint32_t k) { return IntAt(t, int32_t(GetClassKitColumn(c, k)), row); };
  // Equal current and former classes mark a single class, whose kit column applies directly.
  if (current == former) return value(cls, kit);
  int32_t a = value(current, 0);
  if (dual == 0) return a;
  int32_t b = value(former, kit);
  int32_t c = value(cls, kit);
  // The higher value wins if the combined class has a nonzero cell, unless the former class is 2
  // with a kit. With 3 for the current class and 2 for such a former class, the answer is 2.
  if (c != 0 && (kit == 16384 || former != 2)) return std::max(a, b);
  // Only 16384 counts as no kit here; a kit of 0 would be treated as a kit and give the former
  // class's value.
  return kit != 16384 ? b : 0;
}
