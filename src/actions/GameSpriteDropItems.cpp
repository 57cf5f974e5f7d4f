// A creature drops one item: action 9 by name (from a slot, else out of a bag), one slot's item or a loose item, into the container under a point or the pile at its feet.
#include "actions/DropItems.h"

#include <memory>

#include "area/Containers.h"
#include "area/GameArea.h"
#include "area/GameContainer.h"
#include "creature/GameSprite.h"
#include "game/MerGame.h"
#include "ai/PartyItemActions.h"
#include "game/ObjectRegistrySeam.h"
#include "rules/records/CItemInstance.h"

namespace {

constexpr uint16_t kDone = 0xFFFF, kFailed = 0xFFFE;
constexpr uint32_t kItemDroppable = 0x4;
constexpr uint32_t kInstanceNeverDropped = 0x8;
constexpr uint16_t kItemTypeBag = 36;
constexpr uint8_t kAbilityLauncher = 4;
constexpr int32_t kPileReach = 10;
constexpr uint16_t kStillRunning = 1;
// The range search finds area objects (containers) only with this flag.
constexpr int32_t kWithAreaObjects = 1;

bool Droppable(CItemInstance& item) {
  return (item.GetItemFlags() & kItemDroppable) != 0 && (item.GetFlags() & kInstanceNeverDropped) == 0;
}

// The pile an item dropped at (x, y) goes into: the container under the
// point, else a new ground pile round it; at (-1, -1) the creature's own
// pile. Null when none can be had.
CGameContainer* PileFor(CGameSprite& c, int32_t x, int32_t y) {
  if (c.m_pArea == nullptr) return nullptr;
  if (x != -1 || y != -1) {
    const CPoint at(x, y);
    const int32_t id = c.m_pArea->GetContainerAt(at);
    if (id == -1)
      return vortan::CreateGroundPile(c.m_pArea, CRect(x - kPileReach, y - kPileReach, x + kPileReach, y + kPileReach));
    return dynamic_cast<CGameContainer*>(vortan::ResolveObject(id));
  }
  CMerGame* game = vortan::GetGame();
  const int32_t id = game != nullptr ? game->FindOrCreateGroundPile(c.m_id) : -1;
  return id != -1 ? dynamic_cast<CGameContainer*>(vortan::ResolveObject(id)) : nullptr;
}

}  // namespace

namespace vortan {

uint16_t DropItemToGround(CGameSprite& c, uint16_t slot, int32_t x, int32_t y) {
  if (slot >= CGameSprite::kSlotCount) return kFailed;
  CGameContainer* pile = PileFor(c, x, y);
  if (pile == nullptr) return kFailed;
  std::unique_ptr<CItemInstance>& item = c.m_equipment[slot];
  if (slot == CGameSprite::kSlotFist || !item || !Droppable(*item)) return kDone;
  item->IsValid();
  const uint8_t* first = item->GetAbilityCount() > 0 ? item->GetAbility(0) : nullptr;
  const bool launcher = first != nullptr && first[0] == kAbilityLauncher;
  // The fist is taken up while the weapon is still in its slot: dropping
  // the held weapon, or the launcher of the selected ammunition.
  const int16_t held = c.m_selectedWeapon;
  if (held == int16_t(slot) || (held >= 11 && held <= 13 && launcher)) c.SelectWeaponAbility(CGameSprite::kSlotFist, 0, 0, 1);
  c.UnequipItem(slot, false);
  // The pile takes the item over (it may pass it on and free it at once).
  pile->AddItem(item.release(), 1, 32767, 1);
  return kDone;
}

uint16_t DropLooseItem(CGameSprite& c, CItemInstance* loose, int32_t x, int32_t y) {
  std::unique_ptr<CItemInstance> item(loose);
  if (!item) return kFailed;
  CGameContainer* pile = PileFor(c, x, y);
  if (pile == nullptr) return kFailed;
  if (Droppable(*item)) pile->AddItem(item.release(), 1, 32767, 1);
  return kDone;
}

// Action 9. An item taken out of a bag that may not be dropped goes back
// into that bag.
uint16_t DropNamedItem(CGameSprite& c) {
  const CScriptAction& a = c.m_curAction;
  const CResRef name(a.m_string1.GetString());
  const int32_t slot = c.FindItemSlot(name, 0, false, false);
  if (slot != -1) return DropItemToGround(c, uint16_t(slot), a.m_point.x, a.m_point.y);
  CMerGame* game = GetGame();
  if (game == nullptr) return kFailed;
  for (int32_t s = 0; s < CGameSprite::kSlotCount; ++s) {
    CItemInstance* bag = c.m_equipment[s].get();
    if (bag == nullptr || bag->GetItemType() != kItemTypeBag) continue;
    CItemInstance* taken = game->TakeItemFromStore(bag->GetItemName(), name);
    if (taken == nullptr) continue;
    if (!Droppable(*taken)) {
      game->AddItemToStore(bag->GetItemName(), taken->GetResRef(), taken->GetUsageCount(0), taken->GetFlags());
      delete taken;
      return kDone;
    }
    return DropLooseItem(c, taken, a.m_point.x, a.m_point.y);
  }
  return kFailed;
}

// Action 224: each giveable item goes to the first party member in join
// order that takes it, else to the ground at the creature's feet.
uint16_t GiveAwayInventory(CGameSprite& c) {
  CMerGame* game = GetGame();
  for (int32_t slot = 0; slot < CGameSprite::kSlotCount; ++slot) {
    std::unique_ptr<CItemInstance>& held = c.m_equipment[slot];
    if (slot == CGameSprite::kSlotFist || !held || !Droppable(*held)) continue;
    c.UnequipItem(slot, false);
    std::unique_ptr<CItemInstance> item = std::move(held);
    const int32_t name = int32_t(item->GetName());
    for (int32_t i = 0; game != nullptr && item && i < CMerGame::kPartySlots; ++i) {
      CGameSprite* member = ResolveCreature(game->GetCharacterSlotId(i));
      if (member == nullptr || !member->CanBeControlled(1)) continue;
      if (!items::AddItemToInventory(*member, item, false, false, 1, true)) continue;
      item.reset();  // placed: the member's now
      if (game->GetCharacterSlot(member->m_id) != -1) game->DisplayFeedback(3, name);
    }
    if (item) items::DropItemAtFeet(c, item);
  }
  return kDone;
}

// Action 257: the container chosen once (kept in the action's target
// specifier) is walked to and the item taken from it.
uint16_t PickUpItem(CGameSprite& c) {
  CScriptAction& a = c.m_curAction;
  if (c.m_pArea == nullptr) return kFailed;
  const CResRef name(a.m_string1.GetString());
  if (a.m_target.m_Instance == -1) {
    CObjectIdList seen(10);
    c.m_pArea->GetObjectsInRange(c.m_pos, CScriptObjectSpec::ANYONE, c.GetSightRadius(), c.GetVisibleTerrainTable(),
                                 seen, 1, 0, kWithAreaObjects);
    for (POSITION p = seen.GetHeadPosition(); p != nullptr && a.m_target.m_Instance == -1;) {
      auto* box = dynamic_cast<CGameContainer*>(ResolveObject(seen.GetNext(p)));
      if (box != nullptr && box->FindItemByResRef(name) != -1) a.m_target.m_Instance = box->m_id;
    }
    if (a.m_target.m_Instance == -1) return kFailed;
  }
  // The chosen container may have gone since it was chosen.
  auto* box = dynamic_cast<CGameContainer*>(ResolveObject(a.m_target.m_Instance));
  if (box == nullptr) return kFailed;
  const CPoint to = box->GetPosition();
  const int32_t dx = c.m_pos.x / 16 - to.x / 16, dy = c.m_pos.y / 12 - to.y / 12;
  const int32_t reach = int32_t(uint8_t((c.GetPersonalSpace() - 1) >> 1)) + 2;
  if (dx * dx + dy * dy > reach * reach) {
    const uint16_t status = c.MoveToPoint(to);
    return status == kDone ? kStillRunning : status;
  }
  const int16_t index = box->FindItemByResRef(name);
  // Gone from the container: the action waits on until it is replaced.
  if (index == -1) return kStillRunning;
  std::unique_ptr<CItemInstance> item(box->m_items[size_t(index)].release());
  box->SetItem(index, nullptr);
  CompactItems(*box);
  items::AddItemToInventory(c, item, true, true, 1, false);
  return kDone;
}

}  // namespace vortan
