// Switch tables: the alternatives of a chapter or dream text chosen by race, class or reputation.
#include "rules/tables/CGameRules.h"
#include "framework/resources/TableResources.h"
#include "rules/tables/detail/RulesLocal.h"

namespace {

// The row a column's criterion reads, or false when the criterion ends the
// walk ("NONE" or anything unknown).
bool CriterionRow(const CGameRules& rules, const CString& criterion, uint8_t race, uint8_t cls, uint16_t reputation,
                  CString& row) {
  if (criterion == "DEFAULT")
    row = "DEFAULT";
  else if (criterion == "RACE")
    row = CGameRules::GetRaceString(race);
  else if (criterion == "CLASS")
    row = rules.GetClassString(cls, 0);
  else if (criterion == "REPUTATION")
    row = reputation < 10 ? "BAD_REPUTATION" : "GOOD_REPUTATION";
  else
    return false;
  return true;
}

// Walks the alternatives in column order and calls take(column name, row)
// for each one that applies. The walk stops at the table's width (its named
// columns; the last, unnamed one is never a number): a column beyond it
// reads the default value, which may itself be a criterion such as
// "DEFAULT" and would never end the walk.
template <typename Take>
void WalkColumns(const CGameRules& rules, const C2DATable& t, uint8_t race, uint8_t cls, uint16_t reputation,
                 Take take) {
  const CString kSwitch("SWITCH");
  for (int i = 0; i < t.m_nSizeX - 1; ++i) {
    CString column = vortan::rules::Decimal(i);
    CString row;
    if (!CriterionRow(rules, t.GetAt(column, kSwitch), race, cls, reputation, row)) break;
    take(column, row);
  }
}

}  // namespace

std::unique_ptr<CSwitchNumberList> CGameRules::ResolveSwitchTable(const CResRef& table, uint8_t race, uint8_t cls,
                                                                  uint16_t reputation, CResRef& power) const {
  C2DATable t;
  vortan::Load2DA(t, table);
  auto list = std::make_unique<CSwitchNumberList>();
  power = CResRef();
  if (!t.m_cResRef.IsValid()) return list;
  CString name("NONE");
  const CString powerRow(reputation < 10 ? "BAD_POWER" : "GOOD_POWER");
  WalkColumns(*this, t, race, cls, reputation, [&](const CString& column, const CString& row) {
    list->AddNumber(vortan::RuleInt(t.GetAt(column, row)));
    if (name == "NONE") name = t.GetAt(column, powerRow);
  });
  power = name == "NONE" ? CResRef() : CResRef(name);
  return list;
}

void CGameRules::ResolveSwitchTableList(const CResRef& table, uint8_t race, uint8_t cls, uint16_t reputation,
                                        CResRef& name, CPtrList& list) const {
  C2DATable t;
  vortan::Load2DA(t, table);
  if (!t.m_cResRef.IsValid()) return;
  if (!name.IsValid()) name = CResRef("NONE");
  if (t.m_default.GetAt(0) == '*') {
    const CString bmp("BMP");
    WalkColumns(*this, t, race, cls, reputation, [&](const CString& column, const CString&) {
      const CString& cell = t.GetAt(column, bmp);
      if (!(cell == t.m_default)) list.AddTail(new CResRef(cell));
    });
  }
  if (name == "NONE") name = CResRef();
}

int32_t CGameRules::GetSongFromTable(const CResRef& table) const {
  C2DATable t;
  vortan::Load2DA(t, table);
  const CString& cell = t.GetAt(CString("0"), CString("SONG"));
  return cell == t.m_default ? -1 : vortan::RuleInt(cell);
}
