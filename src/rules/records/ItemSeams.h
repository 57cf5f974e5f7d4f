// The creature data and services that items use when they are equipped and when they build their effects.
#pragma once

#include <cstdint>
#include <unordered_map>

#include "effects/CActiveEffect.h"
#include "framework/core/CResRef.h"

class CCreatureAnimation;
class CGameSprite;
class CItemInstance;

namespace vortan {

// Object type of a creature among the game objects.
inline constexpr uint8_t kObjectTypeCreature = 0x31;
// Inventory slots of a creature; slot 9 is the shield (off-hand) slot.
inline constexpr int32_t kInventorySlotCount = 39;
inline constexpr int32_t kShieldSlot = 9;

// The fields of a creature that the item code reads or writes and that the
// creature core does not carry yet. Kept beside each CGameSprite until the
// creature core holds them itself.
struct CreatureItemFields {
  uint8_t objectType = kObjectTypeCreature;
  uint32_t animationId = 0;
  uint16_t selectedAbility = 0;
  CItemInstance* slots[kInventorySlotCount] = {};
  int32_t equipInProgress = 0;
  int32_t equipAgain = 0;
  int32_t effectsChanged = 0;
  CCreatureAnimation* animation = nullptr;  // not owned; null: no animation
  CEffectList equippedEffects;
  CEffectList timedEffects;
};

// The creature services that equipping and effect building call. The null
// object keeps the fields beside each creature, files added effects in the
// two lists as the creature would, and does nothing for the calls that
// need the creature core (its own slot equipping, state refresh); a
// creature's caster level is 1.
class ItemCreatureServices {
 public:
  virtual ~ItemCreatureServices() = default;

  virtual CreatureItemFields& Fields(CGameSprite& creature) { return FieldStore()[&creature]; }
  // Forgets the fields kept for a creature that goes away.
  void Forget(const CGameSprite& creature) { FieldStore().erase(&creature); }

  // True when the selected weapon leaves no hand for an item of this type in
  // the shield slot.
  virtual bool IsRangedWeaponSelected(CGameSprite& creature, uint16_t itemType) {
    (void)creature;
    (void)itemType;
    return false;
  }
  virtual void EquipItem(CGameSprite& creature, int32_t slot, bool visualOnly) {
    (void)creature, (void)slot, (void)visualOnly;
  }
  virtual void UnequipItem(CGameSprite& creature, int32_t slot, bool visualOnly) {
    (void)creature, (void)slot, (void)visualOnly;
  }
  // Takes ownership. List kind 2, or kind 1 for a while-equipped effect, is
  // the equipped-effects list; else the timed-effects list.
  virtual void AddEffect(CGameSprite& creature, CActiveEffect* effect, int32_t list, int32_t unused, int32_t refresh) {
    (void)unused, (void)refresh;
    CreatureItemFields& f = Fields(creature);
    if (list == 2 || effect->m_timing == CActiveEffect::kTimingWhileEquipped)
      f.equippedEffects.AddTail(effect);
    else
      f.timedEffects.AddTail(effect);
  }
  virtual void RefreshState(CGameSprite& creature, int32_t now) { (void)creature, (void)now; }
  virtual int16_t GetCasterLevel(CGameSprite& creature, const CResRef& spell, int32_t flag) {
    (void)creature, (void)spell, (void)flag;
    return 1;
  }

 private:
  static std::unordered_map<const CGameSprite*, CreatureItemFields>& FieldStore() {
    static std::unordered_map<const CGameSprite*, CreatureItemFields> store;
    return store;
  }
};

namespace detail {
inline ItemCreatureServices*& ItemCreatureServicesSlot() {
  static ItemCreatureServices* installed = nullptr;
  return installed;
}
}  // namespace detail

// The services in use: the installed ones, else the null object.
inline ItemCreatureServices& GetItemCreatureServices() {
  static ItemCreatureServices null;
  ItemCreatureServices* s = detail::ItemCreatureServicesSlot();
  return s ? *s : null;
}
// Installs services (null: back to the null object); not owned.
inline void SetItemCreatureServices(ItemCreatureServices* services) { detail::ItemCreatureServicesSlot() = services; }

}  // namespace vortan
