// Spell slots of arcane and divine casters, intelligence limits, spell resource names, hidden spells and descriptions.
#include <algorithm>
#include <cstdio>

#include "rules/tables/RulesCharacter_local.h"
#include "rules/tables/RulesText.h"

using vortan::rules::IntAt;

namespace {

// Works out how many spells a caster may hold at a spell level, and answers smaller lookups such
// as resource names, hidden spells and description texts. The slot methods find the caster level
// that fits the class and read the count through Slots. One identity can match several classes, so
// GetMaxArcaneSpells keeps the highest count. GetMaxDivineSpells must also keep its wisdom bonus
// in step with the count it belongs to, which makes the order of its class checks matter.
constexpr uint32_t kDragonDiscipleKit = 35;

// The spell level names the column and the caster level the row: spell level 3 at caster level 9
// reads column "3", row "9".
int32_t Slots(const C2DATable& t, int32_t spellLevel, uint32_t casterLevel) {
  return IntAt(t, vortan::rules::Decimal(spellLevel), vortan::rules::Decimal(casterLevel));
}

CResRef SpellName(const char* pattern, int32_t level, uint32_t number) {
  // The number counts from 0 while the names count from 1: level 3 with number 11 gives SPWI312
  // for a wizard. Numbers from 50 up give an empty name.
  if (number >= 50) return CResRef();
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, pattern, level, int(number + 1));
  return CResRef(buffer);
}

}  // namespace

uint32_t CGameRules::GetMaxArcaneSpells(const CScriptObjectSpec& identity, const CCreatureStats& stats, uint32_t kit,
                                        int32_t level) const {
  int32_t result = 0;
  uint8_t cls = identity.m_Class;
  if (identity.IsClass(19, 0)) {
    // A kit word with the kNoKitWord bit carries a kit number in its other bits, and number 35 has
    // a slot table of its own.
    bool disciple = (kit & vortan::rules::kNoKitWord) && (kit & ~vortan::rules::kNoKitWord) == kDragonDiscipleKit;
    int32_t s = Slots(Table(disciple ? RuleTable::MXSPLDD : RuleTable::MxSplSRC), level, vortan::rules::MageLevel(stats, cls));
    // A kit adds one slot just where the table already gives one, so 2 becomes 3 but 0 stays 0 and
    // no spell level opens early. The upper bound keeps the increment from overflowing.
    if (kit != vortan::rules::kNoKitWord && s > 0 && s < INT32_MAX) ++s;
    result = std::max(result, s);
  }
  if (identity.IsClass(1, 0)) {
    uint8_t first = 0, second = 0;
    identity.GetClassPair(first, second);
    int32_t s = Slots(Table(RuleTable::MxSplWiz), level, vortan::rules::MageLevel(stats, cls));
    // With two different classes in the pair, the extra slot is given just when the second one is
    // 1.
    if ((first == second || second == 1) && kit != vortan::rules::kNoKitWord && s > 0 && s < INT32_MAX) ++s;
    result = std::max(result, s);
  }
  if (identity.IsClass(5, 0)) result = std::max(result, Slots(Table(RuleTable::MxSplBrd), level, vortan::rules::ThiefLevel(stats, cls)));
  return uint32_t(result);
}

uint32_t CGameRules::GetMaxDivineSpells(const CScriptObjectSpec& identity, const CCreatureStats& stats, int32_t level,
                                        int32_t& wisdomBonus) const {
  int32_t result = 0;
  wisdomBonus = 0;
  uint8_t cls = identity.m_Class;
  uint32_t priest = vortan::rules::PriestLevel(stats, cls);
  // Sets count and bonus together, and leaves both at 0 when the table gives no slot, so wisdom
  // alone never opens a spell level. The bonus is handed back separately and is not part of the
  // returned count.
  auto withWisdom = [&](RuleTable table) {
    int32_t s = Slots(Table(table), level, priest);
    if (s > 0) {
      result = s;
      wisdomBonus = Slots(Table(RuleTable::MxSplWIS), level, uint32_t(vortan::rules::StatOf(stats, vortan::rules::kStatWisdom)));
    }
  };
  if (identity.IsClass(3, 0)) {
    withWisdom(RuleTable::MxSplPrs);
  } else if (!identity.IsClass(11, 0) && identity.IsClass(21, 0)) {
    // This count comes without a wisdom bonus.
    int32_t s = Slots(Table(RuleTable::MxSplSHM), level, priest);
    if (s > 0) result = s;
  } else if (identity.IsClass(11, 0)) {
    withWisdom(RuleTable::MxSplDru);
  }
  auto warrior = [&](RuleTable table) {
    int32_t s = Slots(Table(table), level, vortan::rules::WarriorLevel(stats, cls));
    // The warrior's count has to beat slots and bonus together, and then the bonus goes: against 2
    // slots and a bonus of 1, a count of 3 changes nothing, while 4 gives 4 and 0. This is why the
    // priest tables are read first.
    if (s > int64_t(wisdomBonus) + result) {
      result = s;
      wisdomBonus = 0;
    }
  };
  if (identity.IsClass(6, 0)) {
    const CGameSprite* creature = vortan::rules::FindCreature(identity);
    // Kit bit 0x10 bars class 6 from this table. If the creature cannot be found, the table is
    // read as for any other kit.
    if (!(creature && (vortan::rules::KitOf(*creature) & 0x10))) warrior(RuleTable::MxSplPal);
  }
  if (identity.IsClass(12, 0)) warrior(RuleTable::MxSplRan);
  return uint32_t(result);
}

int32_t CGameRules::GetMaxRangerSpells(const CScriptObjectSpec& identity, const CCreatureStats& stats,
                                       int32_t level) const {
  if (!identity.IsClass(12, 0)) return 0;
  return Slots(Table(RuleTable::MxSplRan), level, vortan::rules::WarriorLevel(stats, identity.m_Class));
}

int32_t CGameRules::GetMaxSpellLevelByInt(const CCreatureStats& stats) const {
  return IntAt(Table(RuleTable::INTMOD), 1, vortan::rules::StatOf(stats, vortan::rules::kStatIntelligence));
}

int32_t CGameRules::GetMaxSpellsPerLevelByInt(const CCreatureStats& stats) const {
  return IntAt(Table(RuleTable::INTMOD), 2, vortan::rules::StatOf(stats, vortan::rules::kStatIntelligence));
}

int32_t CGameRules::GetPriestSpellsValue(int32_t level) const {
  return IntAt(Table(RuleTable::SPELLS), vortan::rules::Decimal(level), CString("PRIEST"));
}

CResRef CGameRules::GetWizardSpellResRef(int32_t level, uint32_t number) { return SpellName("SPWI%d%02d", level, number); }
CResRef CGameRules::GetPriestSpellResRef(int32_t level, uint32_t number) { return SpellName("SPPR%d%02d", level, number); }

bool CGameRules::IsSpellHidden(const CString& spell) const {
  // Compares text, not numbers: whatever is not exactly "0" counts as hidden.
  return !(Table(RuleTable::HIDESPL).GetAt(CString("IS_HIDDEN"), spell) == CString("0"));
}

bool CGameRules::IsSpellRemoved(const CString& spell) const {
  return !(Table(RuleTable::HIDESPL).GetAt(CString("IS_REMOVED"), spell) == CString("0"));
}

int32_t CGameRules::GetClsSplAbValue(int32_t row, int32_t column) const {
  return IntAt(Table(RuleTable::CLSSPLAB), column, row);
}

void CGameRules::GetSpellDescription(const CString& spell, CString& text) const {
  text = vortan::RulesText(uint32_t(IntAt(Table(RuleTable::SpelDesc), "DESCRIPTION", spell)));
}
