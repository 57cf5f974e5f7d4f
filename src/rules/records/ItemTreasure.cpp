// Random treasure: placeholder item names resolved through the RND tables while an item is built.
#include <cstdlib>

#include "framework/core/SharedHelpers.h"
#include "rules/records/CItemInstance.h"
#include "rules/tables/CGameRules.h"

namespace {

struct Placeholder {
  const char* prefix;
  RuleTable table;
  bool twoRolls;  // the sum of two rolls of 0..9, else one roll of 0..19
};

// Tried in this order on the name as it stands, so a cell of an earlier
// table that names a later placeholder is resolved in the same build.
constexpr Placeholder kPlaceholders[] = {
    {"RNDEQU", RuleTable::RNDEQUIP, true}, {"RNDTRE", RuleTable::RNDTREAS, true},
    {"RNDMAG", RuleTable::RNDMAGIC, true}, {"RNDWEP", RuleTable::RNDWEP, false},
    {"RNDSCR", RuleTable::RNDSCROL, false},
};

bool IsEmptyCell(const CString& cell) { return cell.IsEmpty() || cell == CString("*"); }

// The row of RNDTRES named like the item, searched from the last row; a
// random filled cell of it replaces the name.
CString SubstituteRandomTreasure(const C2DATable& table, const CString& name) {
  for (int32_t y = int32_t(table.m_nSizeY) - 1; y >= 0; --y) {
    if (!(table.m_pNamesY[size_t(y)] == name)) continue;
    int32_t n = 0;
    while (n < table.m_nSizeX && !IsEmptyCell(table.GetAt(CPoint(n, y)))) ++n;
    return table.GetAt(CPoint(RandomRange(n), y));
  }
  return name;
}

// The number a text begins with, read as the C library's atoi reads it,
// kept to its low 8 bits.
uint16_t Quantity(const char* text) { return uint16_t(int(std::strtol(text, nullptr, 10)) & 0xFF); }

}  // namespace

void CItemInstance::RollRandomTreasure(const CResRef& name) {
  CString s = name.ToString();
  s.MakeUpper();
  if (const CGameRules* rules = vortan::GetActiveRules()) {
    s = SubstituteRandomTreasure(rules->Table(RuleTable::RNDTRES), s);
    for (const Placeholder& p : kPlaceholders) {
      if (s.Find(p.prefix) != 0) continue;
      m_useCount[0] = 1;
      // The level digit is the eighth character; '1' is the first row. A
      // shorter name gives a negative row and so the default value.
      int32_t row = (s.GetLength() > 7 ? int32_t(uint8_t(s[7])) : 0) - '1';
      int32_t column;
      if (p.twoRolls) {
        column = RandomRange(10);
        column += RandomRange(10);
      } else {
        column = RandomRange(20);
      }
      s = rules->Table(p.table).GetAt(CPoint(column, row));
    }
  }
  if (s == CString("*")) s.Empty();
  if (!s.IsEmpty() && s[0] >= '0' && s[0] <= '9') {
    m_useCount[0] = Quantity(s);
    s = "MISC07";
  }
  int star = s.Find('*');
  if (star >= 0) {
    m_useCount[0] = Quantity(s.GetString() + star + 1);
    s = s.Left(star);
  }
  SetResRef(CResRef(s));
}
