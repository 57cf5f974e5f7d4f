// The creature's side of the character rules' services: slots, backpack, weapon and quick buttons of the creature itself.
#include <memory>
#include <utility>
#include <vector>

#include "ai/PartyItemActions.h"
#include "creature/ButtonData.h"
#include "creature/CreatureRules.h"
#include "creature/GameSprite.h"
#include "framework/core/Log.h"
#include "game/GameServices.h"
#include "rules/tables/GameRulesSeam.h"

namespace {

class CreatureCharacterServices final : public vortan::CharacterRuleServices {
 public:
  bool InMultiplayerSession() override { return vortan::SessionActive(vortan::CurrentGameServices()); }

  bool IsSlotEmpty(CGameSprite& c, int32_t slot) override {
    return slot >= 0 && slot < vortan::kInventorySlotCount && c.m_equipment[slot] == nullptr;
  }

  // The game's placement puts the item in the creature's slot itself; what
  // it answers true for but leaves in the caller's hands still goes there.
  bool PlaceInSlot(const CMerGame* game, int32_t partyPosition, CGameSprite& c, std::unique_ptr<CItemInstance>& item,
                   int32_t slot) override {
    if (item == nullptr || !IsSlotEmpty(c, slot)) return false;
    if (!vortan::GetGameRuleServices().PlaceInSlot(game, partyPosition, c, item, slot)) return false;
    if (item != nullptr) {
      if (!IsSlotEmpty(c, slot)) return false;
      c.m_equipment[slot] = std::move(item);
    }
    c.SyncItemFields();
    return true;
  }

  // The first free backpack slot, else the ground pile at the creature's
  // feet; an item neither can take is kept beside the creature (freed with
  // Forget) so that nothing is freed while a caller may still point at it.
  void AddToInventory(CGameSprite& c, std::unique_ptr<CItemInstance> item) override {
    if (item == nullptr) return;
    for (int32_t s = vortan::kFirstBackpackSlot; s <= vortan::kLastBackpackSlot; ++s)
      if (c.m_equipment[s] == nullptr) {
        c.m_equipment[s] = std::move(item);
        c.SyncItemFields();
        return;
      }
    const CResRef name = item->GetResRef();
    if (vortan::items::DropItemAtFeet(c, item) >= 0 && item == nullptr) return;
    vortan::LogError("creature %d: no backpack slot and no ground for item %s; it is kept aside", c.m_id,
                     name.ToString().GetString());
    if (item != nullptr) Fields(c).owned.push_back(std::move(item));
  }

  void SelectWeapon(CGameSprite& c, int32_t slot, int32_t ability) override {
    if (c.SelectWeaponAbility(slot, ability, 0, 0) == 0)
      vortan::LogError("creature %d: weapon slot %d ability %d could not be selected", c.m_id, slot, ability);
    Fields(c).selectedWeapon = c.m_selectedWeapon;
    Fields(c).selectedWeaponAbility = c.m_selectedWeaponAbility;
  }

  // The creature's weapon buttons of the slot: every ability used from the
  // weapon location.
  std::vector<vortan::CreatureButton> BuildButtonList(CGameSprite& c, int32_t slot) override {
    std::vector<vortan::CreatureButton> list;
    if (slot < 0 || slot >= vortan::kInventorySlotCount) return list;
    auto buttons = c.GetItemButtonList(slot, 1, 0xFFFF);
    if (buttons == nullptr) return list;
    for (const CButtonData& b : *buttons) {
      CItemInstance* item = b.m_slot < vortan::kInventorySlotCount ? c.m_equipment[b.m_slot].get() : nullptr;
      list.push_back(vortan::CreatureButton{int32_t(b.m_slot), int32_t(b.m_index), item ? item->GetResRef() : CResRef()});
    }
    return list;
  }
};

}  // namespace

namespace vortan {

CharacterRuleServices& CreatureCharacterRuleServices() {
  static CreatureCharacterServices services;
  return services;
}

}  // namespace vortan
