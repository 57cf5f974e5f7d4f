// Stand-ins of the creature actions' operations that the creature core calls: item charges, critical consequences, feedback, hostility, caster level.
#include "creature/GameSprite.h"
#include "framework/core/SharedHelpers.h"
#include "rules/records/CItemInstance.h"

// ---- The operations the swing, the conversation break and the rest call.

// An item whose charged ability ran dry and whose depletion word (ability
// bytes 0x24) says it goes (1 or 2) is removed, the fist selected: true.
bool CGameSprite::UseItemCharge(int16_t slot, int16_t ability) {
  if (slot < 0 || slot >= kSlotCount || !m_equipment[slot]) return false;
  CItemInstance& item = *m_equipment[slot];
  const uint8_t* a = item.GetAbility(ability);
  if (a == nullptr) return false;
  const uint16_t maxCharges = uint16_t(a[0x22] | (a[0x23] << 8));
  const uint16_t depletion = uint16_t(a[0x24] | (a[0x25] << 8));
  if (maxCharges == 0 || item.GetUsageCount(ability) != 0 || (depletion != 1 && depletion != 2)) return false;
  m_equipment[slot].reset();
  if (m_selectedWeapon == slot) SelectBestMeleeWeapon();
  return true;
}


// An enemy in all three identities.
void CGameSprite::TurnHostile() {
  m_liveTypeAI.m_EnemyAlly = 255;
  m_liveSpec.m_EnemyAlly = 255;
  m_fileSpec.m_EnemyAlly = 255;
}

