// Experience to class levels, level-up ability counts and the level-up ability tables.
#include <algorithm>
#include <cmath>

#include "framework/resources/CResource.h"
#include "framework/resources/TableResources.h"
#include "rules/tables/RulesCharacter_local.h"

using vortan::rules::DualView;

namespace {

constexpr uint32_t kLastLevel = 255;

struct AbilityComponent {
  uint8_t cls;
  const char* row;
};

struct Combination {
  uint8_t cls;
  int n;
  AbilityComponent parts[3];
};

// The combinations with their components and "LUNumAb" rows. Experience
// uses the same components in the order of the class name, which differs
// only for the cleric/ranger.
constexpr Combination kCombinations[] = {
    {7, 2, {{2, "MULTI2FIGHTER"}, {1, "MULTI2MAGE"}}},
    {8, 2, {{2, "MULTI2FIGHTER"}, {3, "MULTI2CLERIC"}}},
    {9, 2, {{2, "MULTI2FIGHTER"}, {4, "MULTI2THIEF"}}},
    {10, 3, {{2, "MULTI3FIGHTER"}, {1, "MULTI3MAGE"}, {4, "MULTI3THIEF"}}},
    {13, 2, {{1, "MULTI2MAGE"}, {4, "MULTI2THIEF"}}},
    {14, 2, {{3, "MULTI2CLERIC"}, {1, "MULTI2MAGE"}}},
    {15, 2, {{3, "MULTI2CLERIC"}, {4, "MULTI2THIEF"}}},
    {16, 2, {{2, "MULTI2FIGHTER"}, {11, "MULTI2DRUID"}}},
    {17, 3, {{2, "MULTI3FIGHTER"}, {1, "MULTI3MAGE"}, {3, "MULTI3CLERIC"}}},
    {18, 2, {{12, "MULTI2RANGER"}, {3, "MULTI2CLERIC"}}},
};

const Combination* FindCombination(uint8_t cls) {
  for (const Combination& c : kCombinations)
    if (c.cls == cls) return &c;
  return nullptr;
}

bool IsSingleClass(uint8_t cls) { return (cls >= 1 && cls <= 6) || cls == 11 || cls == 12 || (cls >= 19 && cls <= 21); }

// Gains over the levels from `before` to `after` at a rate, counted from
// `from` on. Levels compare unsigned, so a -1 level never applies; a level
// that fell gives nothing rather than an unsigned wrap.
double RateGain(uint32_t before, uint32_t after, uint32_t from, double rate) {
  if (after < from) return 0;
  uint32_t n = before < from ? after - from + 1 : (after > before ? after - before : 0);
  return std::trunc(double(float(n)) * rate);
}

}  // namespace

CLevelUpAbilityList::~CLevelUpAbilityList() {
  for (int i = 0; i < GetSize(); ++i) delete At(i);
}

void CGameRules::GetClassLevelForXP(uint8_t cls, uint8_t component, uint8_t first, uint8_t second,
                                    const CScriptObjectSpec& identity, CCreatureStats& stats) const {
  uint32_t start = vortan::rules::Level(stats, cls, component);
  // A dual-classed creature's new class counts all of its experience; a
  // multi-class creature's components share it.
  (void)identity;
  uint32_t xp = first != second ? vortan::rules::Reader().ClassExperience(stats, cls, first, component, component)
                                : vortan::rules::Reader().ClassExperience(stats, cls, 0, cls, component);
  const C2DATable& t = Table(RuleTable::XPLevel);
  CString row = GetClassString(component, 0);
  // The climb stops at a threshold above the experience, at -1, at the last
  // 8-bit level, or at a column the class's row lacks (its default value
  // could be a number any experience reaches).
  uint32_t level = start & 0xFF;
  while (level < kLastLevel) {
    const CString& cell = t.GetAt(vortan::rules::Decimal(level + 1), row);
    if (&cell == &t.m_default) break;
    uint32_t threshold = uint32_t(vortan::RuleInt(cell));
    if (xp < threshold || threshold == 0xFFFFFFFFu) break;
    ++level;
  }
  if (level > start) vortan::rules::Reader().SetClassLevel(stats, cls, component, uint16_t(level));
}

void CGameRules::GetLevelsForXP(const CScriptObjectSpec& identity, CCreatureStats& stats) const {
  uint8_t first = 0, second = 0;
  identity.GetClassPair(first, second);
  uint8_t cls = identity.m_Class;
  if (first != cls) {
    GetClassLevelForXP(cls, first, first, second, identity, stats);
    return;
  }
  if (IsSingleClass(cls)) {
    GetClassLevelForXP(cls, cls, first, second, identity, stats);
  } else if (FindCombination(cls)) {
    // Experience takes the components in the order of the class name.
    uint8_t parts[3];
    int n = vortan::ClassComponents(cls, parts);
    for (int i = 0; i < n; ++i) GetClassLevelForXP(cls, parts[i], first, second, identity, stats);
  } else {
    GetClassLevelForXP(cls, 2, first, second, identity, stats);
  }
}

uint32_t CGameRules::GetXPForLevel(uint8_t cls, uint32_t level) const {
  if (!IsSingleClass(cls)) return 0;
  return uint32_t(vortan::RuleInt(Table(RuleTable::XPLevel).GetAt(vortan::rules::Decimal(level), GetClassString(cls, 0))));
}

int32_t CGameRules::ComputeLevelUpGains(const CScriptObjectSpec& identity, const CCreatureStats& before,
                                        const CCreatureStats& after, uint8_t& flags) const {
  flags = 1;
  uint8_t first = 0, second = 0;
  identity.GetClassPair(first, second);
  uint8_t cls = identity.m_Class;
  AbilityComponent parts[3];
  int n = 0;
  bool combination = false;
  CString ownRow;
  if (first != cls || IsSingleClass(cls)) {
    parts[0] = {first, nullptr};
    ownRow = GetClassString(first, 0);
    n = 1;
  } else if (const Combination* c = FindCombination(cls)) {
    for (int i = 0; i < c->n; ++i) parts[i] = c->parts[i];
    n = c->n;
    combination = true;
  }
  const C2DATable& t = Table(RuleTable::LUNumAb);
  double gains = 0;
  for (int i = 0; i < n; ++i) {
    CString row = parts[i].row ? CString(parts[i].row) : ownRow;
    uint32_t firstLevel = uint32_t(vortan::RuleInt(t.GetAt(CString("FIRST_LEVEL"), row)));
    double rate = vortan::RuleFloat(t.GetAt(CString("RATE"), row));
    uint32_t changeLevel = uint32_t(vortan::RuleInt(t.GetAt(CString("CHANGE_LEVEL"), row)));
    double newRate = vortan::RuleFloat(t.GetAt(CString("NEW_RATE"), row));
    uint32_t b = vortan::rules::Level(before, cls, parts[i].cls);
    uint32_t a = vortan::rules::Level(after, cls, parts[i].cls);
    if (combination) {
      if (parts[i].cls == 1 && a >= 18) flags |= 0x20;
      if ((parts[i].cls == 3 || parts[i].cls == 11) && a >= 14) flags |= 0x10;
    }
    gains += RateGain(b, a, firstLevel, rate);
    gains += RateGain(b, a, changeLevel, newRate - rate);
  }
  // Rates of any size stay defined: a product of 0 and an infinite rate gives
  // nothing.
  if (std::isnan(gains)) return 0;
  return int32_t(std::clamp(gains, -2147483648.0, 24.0));
}

void CGameRules::GetLevelUpAbilityTable(const CGameSprite& creature, uint8_t flags, CString& name) const {
  (void)flags;
  uint8_t first = 0, second = 0;
  vortan::rules::IdentityOf(creature).GetClassPair(first, second);
  CString abbrev = Table(RuleTable::LUAbbr).GetAt(CString("ABBREV"), GetClassString(first, vortan::rules::KitWordOf(creature)));
  name = abbrev.IsEmpty() ? CString() : CString("LU") + abbrev;
}

std::unique_ptr<CLevelUpAbilityList> CGameRules::GetLevelUpAbilities(const CGameSprite& creature,
                                                                     uint8_t flags) const {
  CString name;
  GetLevelUpAbilityTable(creature, flags, name);
  if (name.IsEmpty() || !dimmFindResource(CResRef(name), 1012, false)) return nullptr;
  C2DATable table;
  vortan::Load2DA(table, CResRef(name));
  auto list = std::make_unique<CLevelUpAbilityList>();
  for (int32_t y = 0; y < table.m_nSizeY; ++y) {
    const CString& text = table.GetAt(CPoint(0, y));
    if (text == CString("*")) break;
    auto* entry = new CLevelUpAbility;
    entry->m_sName = text;
    entry->m_resRef = CResRef(table.GetAt(CPoint(1, y)));
    entry->m_nValue = vortan::rules::IntAt(table, 2, y);
    for (int i = 0; i < 3; ++i) {
      entry->m_nValues[i] = vortan::rules::IntAt(table, 3 + i, y);
      entry->m_sTexts[i] = table.GetAt(CPoint(6 + i, y));
    }
    list->Add(entry);
  }
  if (list->GetSize() == 0) return nullptr;
  return list;
}
