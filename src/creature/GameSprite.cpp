// The creature services that the rule tables use: flags, kit and dual-class marks.
#include "creature/GameSprite.h"

#include <cstdlib>

#include "rules/tables/CGameRules.h"

uint32_t CGameSprite::GetKit() const {
  // Only a value with bit 0x4000 and at least one other bit set is looked up; 0x4000 alone comes
  // back unchanged.
  if (!(m_kit & 0x4000) || (m_kit & ~0x4000u) == 0) return m_kit;
  const CGameRules* rules = vortan::GetActiveRules();
  if (!rules) return m_kit;
  const C2DATable& kitList = rules->Table(RuleTable::KitList);
  // For m_kit 0x4003 the cell at (6, 3) is read as hexadecimal text; text that does not start with
  // a hex number gives 0.
  return uint32_t(std::strtoul(kitList.GetAt(CPoint(6, int32_t(m_kit & ~0x4000u))).GetString(), nullptr, 16));
}

uint8_t CGameSprite::GetFormerClass() const {
  static constexpr struct {
    uint32_t bit;
    uint8_t cls;
  } kMarks[] = {{kFormerFighter, 2}, {kFormerMage, 1}, {kFormerCleric, 3},
                {kFormerThief, 4},   {kFormerDruid, 11}, {kFormerRanger, 12}};
  // With several marks set the earlier entry wins: kFormerFighter and kFormerThief together answer
  // 2, not 4.
  for (const auto& m : kMarks)
    if (m_dwFlags & m.bit) return m.cls;
  return 0;
}
