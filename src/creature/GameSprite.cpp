// The creature services that the rule tables use: flags, kit and dual-class marks.
#include "creature/GameSprite.h"

#include <cstdlib>

#include "rules/tables/CGameRules.h"

bool CCreatureStats::HasFlag256(int32_t n) const {
  if (n < 0 || n >= 256) return false;
  return (m_flags256[n >> 5] >> (n & 31)) & 1u;
}

void CCreatureStats::SetFlag256(int32_t n, bool on) {
  if (n < 0 || n >= 256) return;
  uint32_t bit = 1u << (n & 31);
  m_flags256[n >> 5] = on ? (m_flags256[n >> 5] | bit) : (m_flags256[n >> 5] & ~bit);
}

uint32_t CGameSprite::GetKit() const {
  if (!(m_kit & 0x4000) || (m_kit & ~0x4000u) == 0) return m_kit;
  const CGameRules* rules = vortan::GetActiveRules();
  if (!rules) return m_kit;
  const C2DATable& kitList = rules->Table(RuleTable::KitList);
  return uint32_t(std::strtoul(kitList.GetAt(CPoint(6, int32_t(m_kit & ~0x4000u))).GetString(), nullptr, 16));
}

uint8_t CGameSprite::GetFormerClass() const {
  static constexpr struct {
    uint32_t bit;
    uint8_t cls;
  } kMarks[] = {{kFormerFighter, 2}, {kFormerMage, 1}, {kFormerCleric, 3},
                {kFormerThief, 4},   {kFormerDruid, 11}, {kFormerRanger, 12}};
  for (const auto& m : kMarks)
    if (m_dwFlags & m.bit) return m.cls;
  return 0;
}
