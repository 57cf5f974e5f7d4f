// A creature's items: removing them all and the item seam's view of its slots.
#include "creature/GameSpriteEquipment.h"

#include "creature/GameSprite.h"
#include "rules/records/ItemSeams.h"

// Empties a creature's inventory and publishes its slots, animation and weapon ability to the item
// code as raw pointers and values. RemoveAll clears each published pointer as it destroys the item
// behind it. SyncItemFields publishes everything afresh, so it has to follow a change of slots or
// animation.
CGameSpriteEquipment::~CGameSpriteEquipment() = default;

void CGameSpriteEquipment::RemoveAll(bool removeEquippingEffects) {
  CGameSprite* owner = m_pOwner;
  if (owner) owner->SyncItemFields();
  if (removeEquippingEffects && owner) {
    int16_t s = owner->m_selectedWeapon;
    // Done while the selection still names this weapon; it is reset to the fist just below.
    if (s >= 0 && s < kSlotCount && m_items[s]) m_items[s]->Unequip(*owner, s, false, false);
  }
  if (owner) {
    owner->m_selectedWeapon = CGameSprite::kSlotFist;
    owner->m_selectedWeaponAbility = 0;
  }
  for (int s = 0; s < kSlotCount; ++s) {
    if (!m_items[s]) continue;
    if (removeEquippingEffects && owner && s < CGameSprite::kSlotFist) m_items[s]->Unequip(*owner, s, false, false);
    m_items[s].reset();
    if (owner) vortan::GetItemCreatureServices().Fields(*owner).slots[s] = nullptr;
  }
  m_pHeldItem.reset();
}

void CGameSprite::SyncItemFields() {
  vortan::CreatureItemFields& f = vortan::GetItemCreatureServices().Fields(*this);
  for (int s = 0; s < kSlotCount; ++s) f.slots[s] = m_equipment[s].get();
  f.objectType = vortan::kObjectTypeCreature;
  f.animation = m_pAnimation;
  f.animationId = m_baseStats.U32(CCreatureFileHeader::kAnimationID);
  f.selectedAbility = m_selectedWeaponAbility;
}
