// The creature, party and game services that the character rules (hit points, spell protection, starting equipment) call.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "creature/GameSprite.h"
#include "creature/ItemSeams.h"
#include "framework/core/CResRef.h"
#include "game/GameRulesSeam.h"
#include "rules/records/CItemInstance.h"

class CMerGame;

namespace vortan {

// Inventory slots the starting equipment fills: the backpack, and the slot
// whose item becomes the selected weapon.
inline constexpr int32_t kFirstBackpackSlot = 18;
inline constexpr int32_t kLastBackpackSlot = 33;
inline constexpr int32_t kSelectedWeaponSlot = 35;

// One action-bar button as the quick-weapon buttons keep it.
struct CreatureButton {
  int32_t slot = -1;
  int32_t ability = 0;
  CResRef item;
};

// What the rules read or set on a creature that the creature core, its
// animation and its area do not carry yet. Kept beside each CGameSprite.
struct CreatureRuleFields {
  uint8_t personalSpace = 3;  // of the creature's animation
  bool onArea = false;
  uint16_t areaType = 0;  // flags of the area the creature is on
  uint8_t d20Rolls[5] = {};
  int32_t selectedWeapon = -1;
  int32_t selectedWeaponAbility = 0;
  CreatureButton quickWeapons[4];
  bool hasQuickWeapon[4] = {};
  // Items the null object placed or dropped, owned until Forget.
  std::vector<std::unique_ptr<CItemInstance>> owned;
  std::vector<CItemInstance*> droppedAtFeet;
};

// The services the character rules call on creatures, the party and the
// game options. The null object keeps the fields beside each creature,
// files items in the item fields' slots (the backpack 18..33, else dropped
// at the creature's feet), lets every item into every empty slot, reads
// "Maximum HP" of "Game Options" from the options store and knows no
// multiplayer session.
class CharacterRuleServices {
 public:
  virtual ~CharacterRuleServices() = default;

  virtual CreatureRuleFields& Fields(const CGameSprite& creature) { return Store()[&creature]; }
  void Forget(const CGameSprite& creature) {
    Store().erase(&creature);
    GetItemCreatureServices().Forget(creature);
  }

  virtual bool MaximumHitPoints();
  virtual bool InMultiplayerSession() { return false; }

  virtual bool IsSlotEmpty(CGameSprite& creature, int32_t slot) {
    return slot >= 0 && slot < kInventorySlotCount && GetItemCreatureServices().Fields(creature).slots[slot] == nullptr;
  }
  // The game object's check and placement for a party position
  // (game/GameRulesSeam.h); placing takes the item on success.
  virtual bool MayPlaceInSlot(const CMerGame* game, int32_t partyPosition, CItemInstance& item, int32_t slot) {
    return GameMayPlaceInSlot(game, partyPosition, item, slot);
  }
  virtual bool PlaceInSlot(const CMerGame* game, int32_t partyPosition, CGameSprite& creature,
                           std::unique_ptr<CItemInstance>& item, int32_t slot) {
    return IsSlotEmpty(creature, slot) && GamePlaceInSlot(game, partyPosition, creature, item, slot);
  }
  // The first free backpack slot, else the ground at the creature's feet.
  virtual void AddToInventory(CGameSprite& creature, std::unique_ptr<CItemInstance> item) {
    CItemInstance* raw = item.get();
    Fields(creature).owned.push_back(std::move(item));
    CItemInstance** slots = GetItemCreatureServices().Fields(creature).slots;
    for (int32_t s = kFirstBackpackSlot; s <= kLastBackpackSlot; ++s)
      if (!slots[s]) {
        slots[s] = raw;
        return;
      }
    Fields(creature).droppedAtFeet.push_back(raw);
  }
  virtual void SelectWeapon(CGameSprite& creature, int32_t slot, int32_t ability) {
    Fields(creature).selectedWeapon = slot;
    Fields(creature).selectedWeaponAbility = ability;
  }
  // The action-bar buttons of a slot; the null object gives one button, for
  // ability 0 of the slot's item, when the slot holds one.
  virtual std::vector<CreatureButton> BuildButtonList(CGameSprite& creature, int32_t slot) {
    std::vector<CreatureButton> list;
    if (slot < 0 || slot >= kInventorySlotCount) return list;
    CItemInstance* item = GetItemCreatureServices().Fields(creature).slots[slot];
    if (item) list.push_back(CreatureButton{slot, 0, item->GetResRef()});
    return list;
  }
  virtual void SetQuickWeapon(CGameSprite& creature, int32_t index, const CreatureButton& button) {
    if (index < 0 || index >= 4) return;
    Fields(creature).quickWeapons[index] = button;
    Fields(creature).hasQuickWeapon[index] = true;
    // The creature's own quick-weapon button follows (built from the slot's
    // item ability; an empty button when nothing can be built).
    CButtonData b;
    if (button.slot >= 0 && button.slot < kInventorySlotCount)
      creature.BuildItemButton(uint16_t(button.slot), uint16_t(button.ability), b);
    creature.SetQuickWeaponButton(index, b);
  }

 private:
  static std::unordered_map<const CGameSprite*, CreatureRuleFields>& Store() {
    static std::unordered_map<const CGameSprite*, CreatureRuleFields> store;
    return store;
  }
};

namespace detail {
inline CharacterRuleServices*& CharacterRuleServicesSlot() {
  static CharacterRuleServices* installed = nullptr;
  return installed;
}
}  // namespace detail

// The services in use: the installed ones, else the null object.
inline CharacterRuleServices& GetCharacterRuleServices() {
  static CharacterRuleServices null;
  CharacterRuleServices* s = detail::CharacterRuleServicesSlot();
  return s ? *s : null;
}
// Installs services (null: back to the null object); not owned.
inline void SetCharacterRuleServices(CharacterRuleServices* services) {
  detail::CharacterRuleServicesSlot() = services;
}

}  // namespace vortan
