// The item actions: items placed in objects, made for creatures, taken from the party, moved between slots and containers, and the item messages' runs.
#include "ai/PartyItemActions.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "ai/ScriptedObject.h"
#include "ai/WorldObjectActions.h"
#include "area/GameArea.h"
#include "area/GameContainer.h"
#include "creature/GameSprite.h"
#include "creature/ItemCheckSeam.h"
#include "framework/core/C2DATable.h"
#include "framework/resources/CResource.h"
#include "framework/resources/TableResources.h"
#include "game/GameServices.h"
#include "game/ItemMoves.h"
#include "game/StoreMessages.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "game/WorldScreenSeam.h"
#include "net/AreaObjectMessages.h"
#include "net/ItemMessages.h"
#include "net/NetMessageSpriteEquipment.h"
#include "net/NetMessageTransformItem.h"
#include "rules/records/CItemInstance.h"
#include "rules/tables/CStoreData.h"

namespace vortan::items {
namespace {

// Moves items between creatures, containers, bags, stores and the ground. The action functions
// read the acting object's current action and answer 0xFFFF for done, 0xFFFE for failed or 0 to
// run again. Where a creature's slots are concerned they often just post a message with a copy of
// the item, and the Run functions near the end change the slots when it arrives, once they have
// been installed. Items taken from the party reach the acting object through AddItemToInventory
// instead. An item travels as a reference to its owning pointer, which is emptied when the item
// finds a place.
constexpr uint16_t kDone = 0xFFFF;
constexpr uint16_t kFailed = 0xFFFE;
constexpr uint16_t kRunning = 0;
// Slots run from 0 to 38. TakePartyItem, TakePartyItemsFromTable and RunRemoveSlot pass over slot
// 10, so an item there is neither taken nor removed by them.
constexpr int kSlots = 39, kFist = 10, kBackpackFirst = 18, kBackpackLast = 33;
constexpr uint32_t kPlacedFlag = 0x2;
constexpr uint16_t kFeedbackGained = 3, kFeedbackLost = 4;
constexpr uint16_t kMemberWaitLimit = 150;
constexpr int32_t kItemResource = 1005, kStoreResource = 1014;

// Builds the form in which an item travels in a message. ItemFrom reads the same fields back, so a
// field added to one must be added to the other or it is lost on the way.
CNetItemRecord RecordOf(const CItemInstance& item) {
  ItemFileRecord record;
  item.GetFileRecord(record);
  CNetItemRecord out;
  std::memcpy(out.name, record.name, sizeof(out.name));
  out.wear = record.wear;
  for (int i = 0; i < 3; ++i) out.usage[i] = record.usage[i];
  out.flags = record.flags;
  return out;
}

// The reverse of RecordOf: a new item owned by the caller, with no tie to the one the record was
// made from.
std::unique_ptr<CItemInstance> ItemFrom(const CNetItemRecord& in) {
  ItemFileRecord record;
  std::memcpy(record.name, in.name, sizeof(record.name));
  record.wear = in.wear;
  for (int i = 0; i < 3; ++i) record.usage[i] = in.usage[i];
  record.flags = in.flags;
  return std::make_unique<CItemInstance>(record);
}

// Through the object's own queue (its area's), else the game's.
void Post(const CAreaObject& via, std::unique_ptr<CNetMessage> message) {
  if (const auto* scripted = dynamic_cast<const CScriptedObject*>(&via)) {
    scripted->PostObjectMessage(std::move(message));
    return;
  }
  // With no queue at hand the message is simply destroyed with its pointer.
  if (CNetMessageQueue* q = CurrentGameServices().queue) q->Add(std::move(message));
}

// Only the number from GetName is passed on, so a temporary item built from a resource name is
// enough, as CreateItem does for the replaced one. Without a game nothing is shown.
void PartyFeedback(uint16_t kind, CItemInstance& item) {
  if (CMerGame* game = GetGame()) game->DisplayFeedback(kind, int32_t(item.GetName()));
}

bool IsPartyMember(const CAreaObject& object) {
  CMerGame* game = GetGame();
  return game != nullptr && game->GetCharacterSlot(object.m_id) != -1;
}

// Both ends are included and the direction follows from their order: 18 to 33 searches upward, 33
// to 15 searches downward. Answers -1 when all are taken. Both ends must be valid slots, as
// nothing is checked here.
int FirstEmptySlot(CGameSprite& creature, int from, int to) {
  const int step = from <= to ? 1 : -1;
  for (int slot = from;; slot += step) {
    if (!creature.m_equipment[slot]) return slot;
    if (slot == to) return -1;
  }
}

// Step 8: the slot filled here while the creature is live; a creature that
// another player controls in a session is also sent a copy.
bool PlaceInSlot(CGameSprite& creature, std::unique_ptr<CItemInstance>& item, int slot, bool localOnly) {
  // The local form stores the item at once, without the live check and without a message.
  if (localOnly) {
    creature.m_equipment[slot] = std::move(item);
    return true;
  }
  // The record has to be made before the move below, which leaves `item` empty.
  const CNetItemRecord record = RecordOf(*item);
  if (world::IsLive(creature.m_id)) creature.m_equipment[slot] = std::move(item);
  // Does nothing after the move. For a creature that is not live it destroys the item, and the
  // answer is still true: it means the item is dealt with, not that the slot holds it.
  item.reset();
  if (SessionActive(CurrentGameServices()) && !creature.IsControlledHere())
    Post(creature, std::make_unique<CNetMessageGiveItem>(record, CResRef(), -1, creature.m_id));
  return true;
}

// Tries the following list first, then a creature's slots, then a container. False means the item
// found no slot or container, even when it was dropped on the ground instead. The caller still
// owns it if the pointer is not empty afterwards.
bool PlaceOne(CAreaObject& object, std::unique_ptr<CItemInstance>& item, bool localOnly, bool dropWhenFull,
              bool feedback) {
  // Set before the branches, so that a record made from the item carries the flag too.
  item->SetFlags(item->GetFlags() | kPlacedFlag);
  CMerGame* game = GetGame();
  if (game != nullptr && game->IsInFollowingList(object.m_id)) {
    // For an object in the following list the item lives on only in the message, with the group
    // leader as the caller; the local one is destroyed.
    Post(object, std::make_unique<CNetMessageGiveItem>(RecordOf(*item), CResRef(), game->GetGroupLeaderId(), object.m_id));
    item.reset();
    return true;
  }
  if (auto* creature = dynamic_cast<CGameSprite*>(&object)) {
    if (IsPartyMember(object)) {
      const int slot = FirstEmptySlot(*creature, kBackpackFirst, kBackpackLast);
      if (slot >= 0) return PlaceInSlot(*creature, item, slot, localOnly);
      if (dropWhenFull) DropItemAtFeet(object, item);
      return false;
    }
    // Shown before a slot is looked for, so it also appears when the item ends up on the ground.
    if (feedback) PartyFeedback(kFeedbackLost, *item);
    // The search runs down from 33, so slots 17 to 15, which have quick-item buttons, are filled
    // last.
    const int slot = FirstEmptySlot(*creature, kBackpackLast, 15);
    if (slot >= 0) return PlaceInSlot(*creature, item, slot, localOnly);
    if (dropWhenFull) DropItemAtFeet(object, item);
    return false;
  }
  if (auto* container = dynamic_cast<CGameContainer*>(&object)) {
    container->AddItem(item.release(), 1, 32767, 1);
    return true;
  }
  // An object that is neither creature nor container destroys the item here; nothing goes to the
  // ground. Without the flag the item stays with the caller.
  if (dropWhenFull) item.reset();
  return false;
}

// The pointer is borrowed: the slot keeps the item, and the pointer is null for an empty slot.
CItemInstance* ItemOf(CGameSprite& creature, int slot) { return creature.m_equipment[slot].get(); }

// An empty slot never matches, whatever the name.
bool Holds(CGameSprite& creature, int slot, const CResRef& name) {
  CItemInstance* item = ItemOf(creature, slot);
  return item != nullptr && item->GetResRef() == name;
}

// Every ability's usage count back to its maximum charges.
void Recharge(CItemInstance& item) {
  // At most three abilities are refilled, as many as an item's record has usage counts.
  const int32_t abilities = std::min(item.GetAbilityCount(), 3);
  for (int32_t i = 0; i < abilities; ++i) item.SetUsageCount(i, item.GetAbilityMaxCharges(i));
}

// The slot's item leaves the member by message; the quick buttons that use
// its first three abilities and the action bar follow.
void PostSlotRemoval(const CScriptedObject& self, CGameSprite& member, int slot) {
  // This only posts the removal; RunRemoveSlot empties the slot when the message runs. Callers
  // therefore copy the item before they call, and must not take the slot to be empty on return.
  Post(self, std::make_unique<CNetMessageRemoveSlotItem>(member.m_id, -1, int16_t(slot)));
  for (uint16_t ability = 0; ability < 3; ++ability) {
    CButtonData key;
    key.m_slot = uint16_t(slot);
    key.m_index = ability;
    member.UpdateQuickButtonUses(key, 0, true, false);
  }
  member.UpdateActionBarIfSelected(0xFF);
}

// Up to `wanted` copies out of the member's bags (removed there): how many.
uint32_t TakeFromBags(CGameSprite& member, const CResRef& name, uint32_t wanted) {
  // The count is capped again here, so a caller can pass UINT32_MAX to take all copies.
  const uint32_t found = std::min(member.CountItemInContainers(name, wanted, 0xFFFF), wanted);
  if (found > 0) member.TakeItemFromContainers(name, int32_t(found), 0);
  return found;
}

// Null has two meanings, told apart by `stale`: false for an empty party position, true for an id
// whose object cannot be looked up. TakePartyItem waits on the second, while
// TakePartyItemsFromTable passes over both.
CGameSprite* PartyMemberAt(CMerGame& game, int index, bool& stale) {
  stale = false;
  const int32_t id = game.GetPartyMemberId(index);
  if (id == -1) return nullptr;
  CGameSprite* member = nullptr;
  if (CObjectRegistry::Lookup(id, member) != CObjectRegistry::kFound || member == nullptr) stale = true;
  return member;
}

// Points are turned into cells of 16 by 12 before they are subtracted, so x 15 and x 16 are one
// cell apart but x 16 and x 31 are none. The sum is made in 64 bits and capped, so far points
// cannot wrap to a small distance.
int32_t CellDistanceSquared(const CPoint& a, const CPoint& b) {
  const int64_t dx = int64_t(a.x / 16) - b.x / 16, dy = int64_t(a.y / 12) - b.y / 12;
  return int32_t(std::min<int64_t>(dx * dx + dy * dy, INT32_MAX));
}

// "AREA*NAME" into its two parts; without '*' the area is none (the acting
// object's) and a leading '*' is dropped.
void SplitContainerName(const CString& text, std::string& area, std::string& name) {
  const std::string s = text.GetString();
  const size_t star = s.find('*');
  if (star == std::string::npos) {
    area.clear();
    name = s;
    return;
  }
  // The area part is cut to 8 characters. "AREA1*BOX" gives "AREA1" and "BOX"; any further '*'
  // stays in the name.
  area = s.substr(0, std::min<size_t>(star, 8));
  name = s.substr(star + 1);
}

// The flag records that the area was brought in by this lookup, so that MoveContainerContents
// unloads those areas and leaves the others loaded.
struct LoadedFor {
  CGameArea* area = nullptr;
  bool loadedHere = false;
};

// An empty name means the acting object's area, and a loaded area is used as it is. Otherwise the
// area is loaded, which needs a game. The result's area can be null in all three cases, so the
// caller must check it.
LoadedFor AreaFor(CScriptedObject& self, CMerGame* game, const std::string& name) {
  LoadedFor out;
  if (name.empty()) {
    out.area = self.m_pArea;
    return out;
  }
  if (game == nullptr) return out;
  out.area = game->GetLoadedArea(CResRef(name.c_str()));
  if (out.area == nullptr) {
    out.area = game->LoadArea(CString(name.c_str()), 0, 0);
    out.loadedHere = out.area != nullptr;
  }
  return out;
}

// The quick buttons after a move into a quick-weapon, ammunition or
// quick-item slot.
void RebuildButtonsFor(CGameSprite& creature, int slot) {
  // Slots 35 to 38 belong to quick-weapon buttons 0 to 3. When the creature offers no button for
  // the slot, the default one is set, which replaces whatever was shown before.
  if (slot >= 35 && slot <= 38) {
    creature.SelectWeaponAbility(slot, 0, 0, 1);
    CButtonData button;
    if (auto list = creature.GetItemButtonList(slot, 1, 0); list != nullptr && !list->empty()) button = list->front();
    creature.SetQuickWeaponButton(slot - 35, button);
  } else if (slot >= 11 && slot <= 13 && ItemOf(creature, slot) != nullptr) {
    // Ammunition has no button of its own: the list is asked for the ammunition's slot, but the
    // button goes to the launcher that can use it. If there is no ability to match, or the
    // launcher is outside 35 to 38, the buttons stay as they are.
    CItemInstance* ammunition = ItemOf(creature, slot);
    int32_t launcherSlot = 0;
    const uint8_t* ability = ammunition->GetAbilityCount() > 0 ? ammunition->GetAbility(0) : nullptr;
    if (ability != nullptr && creature.FindLauncher(ability, launcherSlot) != nullptr && launcherSlot >= 35 &&
        launcherSlot <= 38) {
      creature.SelectWeaponAbility(launcherSlot, 0, 0, 1);
      CButtonData button;
      if (auto list = creature.GetItemButtonList(slot, 1, 0); list != nullptr && !list->empty()) button = list->front();
      creature.SetQuickWeaponButton(launcherSlot - 35, button);
    }
  } else if (slot >= 15 && slot <= 17) {
    // Slots 15 to 17 belong to quick-item buttons 0 to 2, and a default button again stands for
    // nothing to offer.
    CButtonData button;
    if (auto list = creature.GetItemButtonList(slot, 3, 0); list != nullptr && !list->empty()) button = list->front();
    creature.SetQuickItemButton(slot - 15, button);
  }
}

}  // namespace

// Answers -1 without a game or pile, the lookup's code when the pile cannot be used, and otherwise
// 1 or 0 as AddItem reports. The item is given up only on that last path; before it the caller
// still owns it.
int32_t DropItemAtFeet(CAreaObject& object, std::unique_ptr<CItemInstance>& item) {
  CMerGame* game = GetGame();
  if (game == nullptr) return -1;
  const int32_t pileId = game->FindOrCreateGroundPile(object.m_id);
  if (pileId == -1) return -1;
  CAreaObject* found = nullptr;
  const uint8_t lookup = CObjectRegistry::Lookup(pileId, found);
  auto* pile = dynamic_cast<CGameContainer*>(found);
  if (lookup != CObjectRegistry::kFound || pile == nullptr) return lookup;
  return pile->AddItem(item.release(), 1, 32767, 1) ? 1 : 0;
}

bool AddItemToInventory(CAreaObject& object, std::unique_ptr<CItemInstance>& item, bool localOnly, bool dropWhenFull,
                        int32_t count, bool feedback) {
  // No item counts as placed, so callers need not test for it.
  if (!item) return true;
  // The extra copies go first, because placing the original can empty `item`. A count of 3 places
  // two copies and then the original, and a count of 1 or less places the original alone. The
  // answer speaks for the original; a copy without a place is destroyed.
  for (int32_t copy = 1; copy < count; ++copy) {
    auto extra = std::make_unique<CItemInstance>(*item);
    PlaceOne(object, extra, localOnly, dropWhenFull, feedback);
  }
  return PlaceOne(object, item, localOnly, dropWhenFull, feedback);
}

uint16_t CreateItem(CScriptedObject& self, CAreaObject* target) {
  CScriptAction& a = self.m_curAction;
  CMerGame* game = GetGame();
  if (a.m_id == 140) {
    // Action 140 ignores the target passed in and looks for a creature itself. If there is none
    // and the target's first identifier is 21 to 26, the first party member stands in, provided it
    // is live.
    target = self.GetActionTargetOfType(CAreaObject::kTypeCreature);
    const uint8_t function = a.m_target.m_Identifiers[0];
    if (target == nullptr && function >= 21 && function <= 26 && game != nullptr) {
      const int32_t first = game->GetPartyMemberId(0);
      if (world::IsLive(first)) target = ResolveObject(first);
    }
  }
  if (target == nullptr) return kFailed;
  auto item = std::make_unique<CItemInstance>(CResRef(a.m_string1.GetString()), uint16_t(a.m_number1),
                                              uint16_t(a.m_number2), uint16_t(a.m_number3), uint16_t(0), 0u);
  if (!item->HasResource()) return kFailed;
  auto* creature = dynamic_cast<CGameSprite*>(target);
  // A target that is not a creature ends the action as done, with nothing given.
  if (creature == nullptr) return kDone;
  const bool member = IsPartyMember(*creature);
  if (a.m_id == 140) {
    if (member) PartyFeedback(kFeedbackGained, *item);
    Post(self, std::make_unique<CNetMessageGiveItem>(RecordOf(*item), CResRef(), self.m_id, creature->m_id));
  } else {
    const CResRef replaced(a.m_string2.GetString());
    if (member) {
      PartyFeedback(kFeedbackGained, *item);
      // Made only so that its name can be shown as lost; the real item is replaced when the
      // message runs.
      CItemInstance old(replaced, 0, 0, 0, 0, 0);
      PartyFeedback(kFeedbackLost, old);
    }
    Post(self, std::make_unique<CNetMessageGiveItemReplacing>(RecordOf(*item), replaced, self.m_id, creature->m_id));
  }
  // The messages carry copies; the local object goes now.
  return kDone;
}

uint16_t TakePartyItem(CScriptedObject& self, CAreaObject*) {
  CMerGame* game = GetGame();
  if (game == nullptr) return kFailed;
  const CScriptAction& a = self.m_curAction;
  const uint16_t id = a.m_id;
  const CResRef name(a.m_string1.GetString());
  // Only 204 takes its count from number 1. With 0 or less there the loop never starts and the
  // action is done at once.
  int32_t count = id == 204 ? a.m_number1 : 1;
  for (int index = 0; index < game->m_nPartySize && count > 0; ++index) {
    bool stale = false;
    CGameSprite* member = PartyMemberAt(*game, index, stale);
    // A member whose object cannot be found makes the action answer 0 and try again. Once the run
    // count reaches 150 it fails instead.
    if (stale) return self.m_nActionRunCount >= kMemberWaitLimit ? kFailed : kRunning;
    if (member == nullptr) continue;
    // For 193 the member must be in the same area with a squared cell distance of 100 or less: 8
    // by 6 cells gives 64 + 36 = 100 and counts, 10 by 1 gives 101 and does not.
    if (id == 193 && (member->m_pArea != self.m_pArea || CellDistanceSquared(member->m_pos, self.m_pos) >= 101))
      continue;
    bool tookFromSlot = false;
    for (int slot = 0; slot < kSlots; ++slot) {
      if (slot == kFist || !Holds(*member, slot, name)) continue;
      // Copied before the removal is posted, since the copy is what the acting object receives.
      auto copy = std::make_unique<CItemInstance>(*ItemOf(*member, slot));
      PostSlotRemoval(self, *member, slot);
      const uint16_t quantity = copy->GetUsageCount(0);
      // For 204 a stackable item counts by its quantity; otherwise an item counts as one.
      count -= (id == 204 && copy->GetMaxStackable() > 1) ? int32_t(quantity) : 1;
      if (id == 204 && count < 0) {
        // The whole stack has left the slot, so what is too much goes back by message. With 5
        // wanted and a stack of 20, count is -15: the member is given 15, the copy keeps 20 - 15 =
        // 5, and count is set to 0.
        const int32_t surplus = -count;
        auto kept = std::make_unique<CItemInstance>(*copy);
        kept->SetUsageCount(0, surplus);
        Post(self, std::make_unique<CNetMessageGiveItem>(RecordOf(*kept), CResRef(), self.m_id, member->m_id));
        copy->SetUsageCount(0, int32_t(quantity) - surplus);
        count = 0;
      }
      AddItemToInventory(self, copy, true, true, 1, true);
      tookFromSlot = true;
      // These two actions want a single item. 188 goes on through the rest of this member's slots,
      // and 204 until its count is met.
      if (id == 116 || id == 193) return kDone;
      if (id == 204 && count <= 0) break;
    }
    // Bags are searched when the slots gave nothing, for 188 in any case, and for 204 while it is
    // still short.
    if (!tookFromSlot || id == 188 || (id == 204 && count > 0)) {
      const uint32_t wanted = id == 204 ? uint32_t(std::max(count, 0)) : 1u;
      const uint32_t taken = TakeFromBags(*member, name, wanted);
      if (taken > 0) {
        // Nothing of the bagged item's state comes along: a new item with a first count of 1 is
        // made, and AddItemToInventory places it `taken` times.
        auto fresh = std::make_unique<CItemInstance>(name, uint16_t(1), uint16_t(0), uint16_t(0), uint16_t(0), 0u);
        AddItemToInventory(self, fresh, true, true, int32_t(taken), true);
        count -= int32_t(taken);
      }
    }
  }
  // When 204 finds fewer than it asked for it answers failed, though what was found has already
  // moved to the acting object.
  return count > 0 ? kFailed : kDone;
}

uint16_t TakePartyItemsFromTable(CScriptedObject& self, CAreaObject*) {
  CMerGame* game = GetGame();
  if (game == nullptr) return kFailed;
  const CScriptAction& a = self.m_curAction;
  // Only 226 heeds number 1; the other form works through the whole table.
  const bool limited = a.m_id == 226;
  int32_t limit = a.m_number1;
  C2DATable table;
  Load2DA(table, CResRef(a.m_string1.GetString()));
  bool anyProduced = false;
  CResRef lastItem;
  for (size_t row = 0; row < table.m_pNamesY.size(); ++row) {
    const CResRef name(table.GetAt(CPoint(0, int32_t(row))).GetString());
    lastItem = name;
    bool produced = false;
    for (int index = 0; index < game->m_nPartySize; ++index) {
      bool stale = false;
      CGameSprite* member = PartyMemberAt(*game, index, stale);
      // A member who cannot be looked up is skipped, with no wait as in TakePartyItem.
      if (member == nullptr) continue;
      for (int slot = 0; slot < kSlots; ++slot) {
        if (slot == kFist || !Holds(*member, slot, name)) continue;
        auto copy = std::make_unique<CItemInstance>(*ItemOf(*member, slot));
        PostSlotRemoval(self, *member, slot);
        // The refill is done on the copy, before it is handed over, so the acting object gets the
        // item with full charges.
        Recharge(*copy);
        AddItemToInventory(self, copy, true, true, 1, false);
        produced = true;
      }
      // For 226 the remaining limit also caps what each member's bags give for this row; copies in
      // slots are all taken regardless.
      const uint32_t wanted = limited ? uint32_t(std::max(limit, 0)) : UINT32_MAX;
      const uint32_t taken = TakeFromBags(*member, name, wanted);
      for (uint32_t i = 0; i < taken; ++i) {
        auto fresh = std::make_unique<CItemInstance>(name, uint16_t(1), uint16_t(0), uint16_t(0), uint16_t(0), 0u);
        Recharge(*fresh);
        AddItemToInventory(self, fresh, true, true, 1, false);
        produced = true;
      }
    }
    anyProduced = anyProduced || produced;
    // The limit counts rows that gave something, not items. With a limit of 2, if rows 0 and 3
    // give items and rows 1 and 2 do not, the action ends after row 3.
    if (limited && produced && --limit <= 0) return kDone;
  }
  // If 226 found nothing in any row, the item of the last row is made from nothing and given with
  // full charges. An empty table gives nothing.
  if (limited && !anyProduced && !table.m_pNamesY.empty()) {
    auto item = std::make_unique<CItemInstance>(lastItem, uint16_t(0), uint16_t(0), uint16_t(0), uint16_t(0), 0u);
    if (item->HasResource()) {
      Recharge(*item);
      AddItemToInventory(self, item, true, true, 1, false);
    }
  }
  return kDone;
}

uint16_t RemoveStoreItem(CScriptedObject& self, CAreaObject*) {
  CMerGame* game = GetGame();
  const CScriptAction& a = self.m_curAction;
  const CResRef store(a.m_string1.GetString()), item(a.m_string2.GetString());
  if (game == nullptr || dimmFindResource(store, kStoreResource, false) == nullptr ||
      dimmFindResource(item, kItemResource, false) == nullptr)
    return kFailed;
  // A number below 1 means all copies, so the store is asked how many it has.
  const uint32_t count = a.m_number1 >= 1 ? uint32_t(a.m_number1) : game->CountStoreItem(store, item, 0);
  // Capped before the narrowing to 16 bits: 70000 becomes 65535, where a plain cast would give
  // 4464.
  game->RemoveStoreItem(store, item, uint16_t(std::min<uint32_t>(count, 0xFFFF)));
  return kDone;
}

uint16_t MoveItemToSlot(CScriptedObject& self, CAreaObject* target) {
  auto* creature = dynamic_cast<CGameSprite*>(target);
  if (creature == nullptr) return kFailed;
  const CScriptAction& a = self.m_curAction;
  const int destination = int16_t(a.m_number1);
  int source = -1;
  // Without a name the source is the first empty backpack slot, so the swap below moves the
  // destination's item into the backpack. A full backpack then makes the action fail.
  if (a.m_string1.IsEmpty()) {
    source = FirstEmptySlot(*creature, kBackpackFirst, kBackpackLast);
  } else {
    const CResRef name(a.m_string1.GetString());
    for (int slot = 0; slot < kSlots && source < 0; ++slot)
      if (Holds(*creature, slot, name)) source = slot;
  }
  if (destination < 0 || destination >= kSlots || source < 0) return kFailed;
  // With number 2 at 0 the destination is only unequipped and nothing moves, though a source must
  // still have been found.
  if (a.m_number2 == 0) {
    creature->UnequipItem(destination, false);
  } else {
    // Both slots are unequipped while they hold their old items and equipped after the swap, as
    // these calls work by slot number. The tests for equal slots keep one slot from being handled
    // twice.
    creature->UnequipItem(source, false);
    if (destination != source) creature->UnequipItem(destination, false);
    std::swap(creature->m_equipment[source], creature->m_equipment[destination]);
    creature->EquipItem(source, false);
    if (destination != source) creature->EquipItem(destination, false);
  }
  RebuildButtonsFor(*creature, destination);
  creature->UpdateActionBarIfSelected(0x65);
  creature->UpdateActionBarIfSelected(0xFF);
  return kDone;
}

uint16_t MoveContainerContents(CScriptedObject& self, CAreaObject*) {
  CMerGame* game = GetGame();
  const CScriptAction& a = self.m_curAction;
  std::string areaName[2], containerName[2];
  SplitContainerName(a.m_string1, areaName[0], containerName[0]);
  SplitContainerName(a.m_string2, areaName[1], containerName[1]);
  // Remembered because loading an area may change which one is visible; it is put back at the end,
  // on failure too.
  const uint8_t visible = game != nullptr ? game->m_nVisibleArea : 0;
  LoadedFor areas[2];
  CGameContainer* containers[2] = {nullptr, nullptr};
  for (int i = 0; i < 2; ++i) {
    areas[i] = AreaFor(self, game, areaName[i]);
    if (areas[i].area != nullptr) containers[i] = areas[i].area->FindContainerByName(containerName[i].c_str());
  }
  uint16_t answer = kFailed;
  if (containers[0] != nullptr && containers[1] != nullptr) {
    CGameContainer::ItemList& from = containers[0]->m_items;
    for (size_t i = from.size(); i-- > 0;) {
      if (!from[i]) continue;
      // The release leaves an empty entry behind, so the list keeps its length during the loop;
      // CompactItems deals with the gaps afterwards.
      containers[1]->AddItem(from[i].release(), 1, 32767, 1);
    }
    containers[0]->CompactItems();
    answer = kDone;
  }
  for (int i = 0; i < 2; ++i) {
    // Only areas loaded for this move are unloaded, after the items are out, since the container
    // pointers lead into them. If both names led to the same area it is not unloaded a second
    // time.
    if (!areas[i].loadedHere || (i == 1 && areas[1].area == areas[0].area)) continue;
    if (WorldScreenSeam* world = CurrentGameServices().world) world->UnloadArea(areas[i].area);
  }
  if (game != nullptr) game->SetVisibleAreaIndex(visible);
  return answer;
}

uint16_t ReplaceItem(CGameSprite& self) {
  const CScriptAction& a = self.m_curAction;
  const CResRef oldName(a.m_string1.GetString()), newName(a.m_string2.GetString());
  // This temporary item only proves that the new resource exists. The swap itself is left to the
  // message.
  CItemInstance replacement(newName, 0, 0, 0, 0, 0);
  if (dimmFindResource(oldName, kItemResource, false) == nullptr || !replacement.HasResource()) return kFailed;
  bool held = false;
  // The slots are searched first and the bags only when those have nothing; holding the item in
  // neither is a failure and no message is sent.
  for (int slot = 0; slot < kSlots && !held; ++slot) held = Holds(self, slot, oldName);
  if (!held && self.CountItemInContainers(oldName, 1, 0xFFFF) < 1) return kFailed;
  Post(self, std::make_unique<CNetMessageTransformItem>(newName, oldName, self.m_id, self.m_id));
  return kDone;
}

namespace {

constexpr int kQuickFirst = 35, kQuickLast = 38;
// These bits are read through GetItemFlags, while kPlacedFlag is set through GetFlags and
// SetFlags. The two words must not be mixed.
constexpr uint32_t kKeepFlag = 0x1, kGivesWayFlag = 0x4;
constexpr int32_t kFeedbackInventoryFull = 48;
constexpr uint16_t kFeedbackDropped = 8;

// Items leaving a slot wait for the game's deferred deletion: a screen may
// still show them this frame.
void Discard(CItemInstance* item) {
  // Takes over the pointer it is given, so callers pass a released one and must not use it again.
  if (item == nullptr) return;
  if (CMerGame* game = GetGame())
    game->AddDeferredItem(item);
  else
    delete item;
}

// The first bag (item type 36) of the inventory that holds the name loses
// every such item and takes the new one instead. The new item goes in as
// a replacement, not a sale: no price is paid and the bag's type and room
// rules do not turn it away (the old items are gone already).
bool ReplaceInBag(CGameSprite& creature, const CResRef& name, std::unique_ptr<CItemInstance>& item) {
  CMerGame* game = GetGame();
  if (game == nullptr) return false;
  CString upper = name.ToString();
  upper.MakeUpper();
  const CResRef wanted(upper);
  for (int s = 0; s < kSlots; ++s) {
    CItemInstance* bag = ItemOf(creature, s);
    if (bag == nullptr || bag->GetItemType() != CGameSprite::kItemTypeContainer) continue;
    // The bag's item name is also the name of the store that holds its contents.
    const CResRef store = bag->GetItemName();
    if (game->CountItemInStore(store, wanted, 0) == 0) continue;
    game->RemoveItemsFromStore(store, wanted, 0xFFFF);
    game->RunStoreTransaction(store, true, [&](CStoreData&, CStoreData* target, CMerGame::Messages& out) {
      // The item is passed on by reference and stays the caller's, who destroys it after a true
      // answer. The message is added even when there is no target store to insert into.
      if (target != nullptr) target->InsertItem(*item);
      ItemFileRecord record;
      item->GetFileRecord(record);
      out.push_back(std::make_unique<CNetMessageStoreAddItem>(store, record, 0));
      return true;
    });
    return true;
  }
  return false;
}

void InventoryChanged(const CGameSprite& creature) { GetItemCheckServices().InventoryChanged(creature.m_id); }

// A full backpack never refuses: the new item takes the place of one that
// gives way (flag 0x4; a kept item, 0x1, first looks for one that is not
// kept itself), else of slot 18's, and the displaced one goes to the
// ground. The inventory-full feedback posts the creature's full-backpack
// sound itself, so none is added here. `giveRule` false is the replacing message's simpler rule (a kept
// item takes the first one that is not kept, else slot 18's) without the
// sound.
void DisplaceIntoFullBackpack(CGameSprite& creature, std::unique_ptr<CItemInstance> item, bool giveRule) {
  // The backpack must be full when this is called: the loops below read the flags of slots 18 to
  // 33 without testing for an empty one.
  const bool kept = (item->GetItemFlags() & kKeepFlag) != 0;
  int slot = -1;
  for (int s = kBackpackFirst; s <= kBackpackLast && kept && slot < 0; ++s) {
    // Under the giving rule, if slot 20 has flags 0x5 and slot 25 has 0x4, a kept new item takes
    // slot 25, because 20 is kept too. A new item that is not kept skips this loop and takes slot
    // 20 in the next.
    const uint32_t flags = ItemOf(creature, s)->GetItemFlags();
    if ((!giveRule || (flags & kGivesWayFlag) != 0) && (flags & kKeepFlag) == 0) slot = s;
  }
  for (int s = kBackpackFirst; s <= kBackpackLast && giveRule && slot < 0; ++s)
    if ((ItemOf(creature, s)->GetItemFlags() & kGivesWayFlag) != 0) slot = s;
  if (slot < 0) slot = kBackpackFirst;
  std::unique_ptr<CItemInstance> displaced = std::move(creature.m_equipment[slot]);
  creature.m_equipment[slot] = std::move(item);
  creature.EquipItem(slot, false);
  creature.BuildFeedbackText(kFeedbackInventoryFull, 0, 0, 0, -1, 0, CString());
  // Read before the drop, which gives the item away.
  const uint32_t name = displaced->GetName();
  DropItemAtFeet(creature, displaced);
  if (!IsPartyMember(creature)) return;
  if (CMerGame* game = GetGame()) game->DisplayFeedback(kFeedbackDropped, int32_t(name));
}

// Into the backpack where the creature is controlled: the first slot that
// is empty or holds a stack of the same item with room left (a sum equal
// to the stack's maximum does not merge). A creature of the following list
// also passes a copy to the party's leader.
void RunGiveItem(const CNetMessageItemRecord<2>& m) {
  auto* creature = dynamic_cast<CGameSprite*>(ResolveObject(m.m_targetId));
  if (creature == nullptr) return;
  CMerGame* game = GetGame();
  if (game != nullptr && game->IsInFollowingList(creature->m_id))
    Post(*creature, std::make_unique<CNetMessageGiveItem>(m.m_item, CResRef(), creature->m_id,
                                                          game->GetGroupLeaderId()));
  auto item = ItemFrom(m.m_item);
  bool placed = false;
  for (int slot = kBackpackFirst; slot <= kBackpackLast && !placed; ++slot) {
    CItemInstance* stack = ItemOf(*creature, slot);
    // The first fitting slot wins: an empty slot 18 takes the item even if slot 19 holds a stack
    // with room.
    if (stack == nullptr) {
      creature->m_equipment[slot] = std::move(item);
      creature->EquipItem(slot, false);
      placed = true;
    } else if (stack->GetResRef() == item->GetResRef() && stack->GetMaxStackable() > 1) {
      const uint32_t together = uint32_t(stack->GetUsageCount(0)) + item->GetUsageCount(0);
      // With a maximum of 20, a stack of 12 takes 7 more and becomes 19, while 8 more would make
      // 20 and the search goes on. After a merge the incoming item is destroyed at the end of the
      // run.
      if (together >= stack->GetMaxStackable()) continue;
      stack->SetUsageCount(0, int32_t(together));
      placed = true;
    }
  }
  if (placed)
    PostCreatureEquipment(*creature);
  else
    DisplaceIntoFullBackpack(*creature, std::move(item), true);
  InventoryChanged(*creature);
}

void EmptySlot(CGameSprite& creature, int slot) {
  if (!creature.m_equipment[slot]) return;
  // Unequipped while the item is still in the slot, and only then released. An empty slot returns
  // above and keeps its quick button.
  creature.UnequipItem(slot, false);
  Discard(creature.m_equipment[slot].release());
  if (slot >= kQuickFirst && slot <= kQuickLast) creature.SetQuickWeaponButton(slot - kQuickFirst, CButtonData());
}

// The named item's slot (first over 0..38) takes the new one; else the
// first bag holding the name has every such item swapped for one new one;
// else the item goes into the backpack as a full one allows.
void RunGiveReplacing(const CNetMessageItemRecord<99>& m) {
  auto* creature = dynamic_cast<CGameSprite*>(ResolveObject(m.m_targetId));
  if (creature == nullptr) return;
  auto item = ItemFrom(m.m_item);
  // Turned off only on the full-backpack path, which ends without the equipment message, as in
  // RunGiveItem.
  bool announce = true;
  const int32_t slot = creature->FindItemSlot(m.m_named, 0, false, false);
  if (slot >= 0) {
    EmptySlot(*creature, slot);
    creature->m_equipment[slot] = std::move(item);
    creature->EquipItem(slot, false);
  } else if (!ReplaceInBag(*creature, m.m_named, item)) {
    const int empty = FirstEmptySlot(*creature, kBackpackFirst, kBackpackLast);
    if (empty >= 0) {
      creature->m_equipment[empty] = std::move(item);
      creature->EquipItem(empty, false);
    } else {
      DisplaceIntoFullBackpack(*creature, std::move(item), false);
      announce = false;
    }
  }
  if (announce) PostCreatureEquipment(*creature);
  InventoryChanged(*creature);
}

// The slot empties (an empty one too is announced); the selected weapon's
// slot has the best melee weapon chosen again.
void RunRemoveSlot(const CNetMessageRemoveItem& m) {
  auto* creature = dynamic_cast<CGameSprite*>(ResolveObject(m.m_targetId));
  // The slot comes from a message, so it is checked before it is used as an index. Slot 10 is
  // refused like one out of range.
  if (creature == nullptr || m.m_slot < 0 || m.m_slot >= kSlots || m.m_slot == kFist) return;
  if (creature->m_equipment[m.m_slot]) {
    // Noted before the slot is emptied, so that the later choice rests on what was selected when
    // the message arrived.
    const bool selected = creature->m_selectedWeapon == m.m_slot;
    creature->UnequipItem(m.m_slot, false);
    Discard(creature->m_equipment[m.m_slot].release());
    if (selected) creature->SelectBestMeleeWeapon();
  }
  PostCreatureEquipment(*creature);
  // The quick button is cleared even if the slot was already empty, which EmptySlot does not do.
  if (m.m_slot >= kQuickFirst && m.m_slot <= kQuickLast)
    creature->SetQuickWeaponButton(m.m_slot - kQuickFirst, CButtonData());
  InventoryChanged(*creature);
}

}  // namespace

CNetItemRecord ItemRecordOf(const CItemInstance& item) { return RecordOf(item); }

// Assigns the functions that carry out the three item messages. It has to be called before such
// messages run, and calling it again only sets the same functions.
void InstallItemActionMessageRuns() {
  CNetMessageItemRecord<2>::Installed() = RunGiveItem;
  CNetMessageItemRecord<99>::Installed() = RunGiveReplacing;
  CNetMessageRemoveItem::Installed() = RunRemoveSlot;
}

}  // namespace vortan::items
