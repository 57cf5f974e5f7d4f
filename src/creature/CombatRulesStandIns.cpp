// Stand-ins for the equipment and quick-button operations that the swing calls, until the equipment work brings them.
#include "creature/GameSprite.h"
#include "rules/records/CItemInstance.h"

// The selected weapon (or its launcher) is two-handed or a bow-like item, or
// the off-hand item is not a shield and the selected ability shoots.
bool CGameSprite::IsRangedWeaponSelected(uint16_t itemType) const {
  if (m_selectedWeapon < 0 || m_selectedWeapon >= kSlotCount) return false;
  CItemInstance* item = m_equipment[m_selectedWeapon].get();
  if (item == nullptr) return false;
  if (item->GetItemFlags() & 0x82) return true;
  const uint8_t* a = item->GetAbility(m_selectedWeaponAbility);
  return itemType != 12 && a != nullptr && (a[0] == 2 || a[0] == 4);
}

// The first quick weapon button with the key counts the change (floored at
// 0) and empties below 1.
void CGameSprite::UpdateQuickButtonUses(const CButtonData& key, int32_t delta, int32_t clear, int32_t) {
  for (CButtonData& b : m_quickWeapons) {
    if (b.m_kind != key.m_kind || b.m_slot != key.m_slot || b.m_index != key.m_index) continue;
    int32_t count = b.m_count + delta;
    b.m_count = uint16_t(count < 0 ? 0 : count);
    if (count < 1 || clear) b = CButtonData();
    return;
  }
}
