// The creature's orders on items, containers, doors and stores: equip (11), give (15), the quick-slot swap (258), opening a container (112), using a door (142) and opening a store (150).
#include <cstring>
#include <memory>

#include "area/GameContainer.h"
#include "area/objects/GameDoor.h"
#include "creature/GameSprite.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "game/WorldScreenSeam.h"
#include "net/AreaObjectMessages.h"
#include "net/ItemMessages.h"
#include "net/NetMessageScriptObject.h"
#include "rules/records/CItemInstance.h"

namespace {

// The answers of the handlers below: finished, failed, or still running and to be called again.
constexpr uint16_t kDone = 0xFFFF, kFailed = 0xFFFE, kStillRunning = 1;
constexpr uint32_t kLockedText = 0xF00512, kLockedColour = 0xBED7D7;
constexpr uint32_t kNotInPartyText = 0xF003E0;
constexpr uint32_t kContainerLocked = 0x1;
constexpr int16_t kGiveFeedback = 3;
constexpr uint16_t kWalkToPoint = 23;
// The selection group's follow constant, plus one.
constexpr int32_t kGroupWalkStop = 5;
// Squared reach: 64 pixels, vertical distances counting 4/3.
constexpr int32_t kReachSquared = 16 * 16 * 16;

// Works on squares, so no root is needed, with the products in 64 bits. A point 48 straight above
// gives 16 * 2304 / 9 = 4096 and is just in reach; at 49 the sum is 4268 and it is not.
bool WithinReach(const CPoint& from, const CPoint& to) {
  const int64_t dx = from.x - to.x, dy = from.y - to.y;
  return dx * dx + (16 * dy * dy) / 9 <= kReachSquared;
}

// Copies the item's saved form into the message's own record, so the message does not depend on
// the item living on.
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

// Both callers send this before their reach test, so the request goes out even when the creature
// turns out to stand too far away.
void RequestPass(CGameSprite& c, const CAreaObject& object) {
  c.PostMessage(std::make_unique<CNetMessageRequestScriptPass>(object.m_id, c.m_id, uint8_t(1)));
}

}  // namespace

// Number 1 decides: 0 takes the item off, any other value puts it on. The item stays in the slot
// where it was found.
uint16_t CGameSprite::EquipItemAction() {
  const int32_t slot = FindItemSlot(CResRef(m_curAction.m_string1.GetString()), 0, false, false);
  if (slot < 0 || slot >= kSlotCount || !m_equipment[slot]) return kFailed;
  if (m_curAction.m_number1 != 0)
    m_equipment[slot]->Equip(*this, slot, false);
  else
    m_equipment[slot]->Unequip(*this, slot, false, false);
  return kDone;
}

// Takes the item from a slot, or else from a carried container, and sends its record to the
// target. Target presence is tested first, so a failed order leaves the giver's inventory as it
// was.
uint16_t CGameSprite::GiveItemAction(CGameSprite* target) {
  if (target == nullptr || !target->IsPresentHere()) return kFailed;
  const CResRef name(m_curAction.m_string1.GetString());
  std::unique_ptr<CItemInstance> item;
  const int32_t slot = FindItemSlot(name, 0, false, false);
  if (slot >= 0 && slot < kSlotCount && m_equipment[slot]) {
    // Has to come before the move, while the slot still holds the item whose effects are being
    // undone.
    UnequipItem(slot, false);
    item = std::move(m_equipment[slot]);
  } else {
    // Taken out of the bag that holds it; no slot of the inventory empties.
    item.reset(TakeOneItemFromContainers(name));
  }
  if (!item) return kFailed;
  CMerGame* game = vortan::GetGame();
  if (target->IsPartyMember() && game != nullptr) game->DisplayFeedback(kGiveFeedback, int32_t(item->GetName()));
  // The receiver gets a copy by message; the local item goes now.
  PostMessage(std::make_unique<CNetMessageGiveItem>(RecordOf(*item), CResRef(), m_id, target->m_id));
  return kDone;
}

// Puts the first carried item that fits into the slot given by number 1. Finding nothing that fits
// still counts as done.
uint16_t CGameSprite::SwapQuickSlotAction() {
  const int32_t q = m_curAction.m_number1;
  if (q < 0 || q >= kSlotCount) return kFailed;
  const bool member = IsPartyMember();
  // Party members search slots 18 to 33, other creatures 15 to 34.
  const int32_t first = member ? 18 : 15, last = member ? 33 : 34;
  CMerGame* game = vortan::GetGame();
  int32_t chosen = -1;
  // Stops at the first match; without a game object the loop does not run and nothing is swapped.
  for (int32_t s = first; s <= last && chosen == -1 && game != nullptr; ++s) {
    if (s == q || !m_equipment[s]) continue;
    uint32_t reason = 0;
    if (game->CanPutItemInSlot(*this, m_equipment[s].get(), int16_t(q), reason) != 0) chosen = s;
  }
  if (chosen != -1) {
    if (m_equipment[q]) UnequipItem(q, false);
    // The old item is unequipped before the exchange and the new one equipped after it. With slot
    // 36 ordered and a match in slot 20 the two trade places, and slot 20 ends up empty if 36 was.
    std::swap(m_equipment[q], m_equipment[chosen]);
    EquipItem(q, false);
  }
  // Slots 35 to 38 become button numbers 1 to 4.
  if (q >= 35 && q <= 38) RefreshQuickSlotButton(q - 34);
  return kDone;
}

// All the work happens on the first run; later runs report that the action is still going. A
// creature the player does not control at the moment gets done rather than failed.
uint16_t CGameSprite::OpenContainerAction() {
  if (m_nActionRunCount > 0) return kStillRunning;
  CMerGame* game = vortan::GetGame();
  if (game == nullptr || !IsPartyMember() || !CanBeControlled(0) || !m_bSelected ||
      game->m_nInteractionMode == CMerGame::kModeCutscene)
    return kDone;
  CAreaObject* object = vortan::ResolveObject(m_curAction.m_number1);
  if (object == nullptr) return kFailed;
  RequestPass(*this, *object);
  auto* box = dynamic_cast<CGameContainer*>(object);
  const CPoint at = box != nullptr ? box->GetPosition() : object->GetPosition();
  if (!WithinReach(m_pos, at)) return kDone;
  RemoveInvisibility();
  // Only a container has a panel to open.
  if (box == nullptr) return kDone;
  // A locked container opens only if it names a key item and someone in the party carries it.
  if ((box->m_flags & kContainerLocked) != 0 &&
      (!box->m_keyItem.IsValid() || !FindPartyMemberWithItem(box->m_keyItem))) {
    DisplayStringWithName(-1, int32_t(kLockedText), kLockedColour, kLockedColour);
    return kDone;
  }
  // The trap goes off before the panel starts, and the container and its user are already recorded
  // when StartContainer is called.
  box->FireTrap(GetObjectSpec());
  game->m_nOpenContainer = box->m_id;
  game->m_nContainerUser = m_id;
  if (vortan::WorldScreenSeam* world = vortan::CurrentGameServices().world) world->StartContainer();
  ClearActions(0);
  return kDone;
}

// Switches the door for a selected party member and then halts the rest of the selection.
uint16_t CGameSprite::UseDoorAction() {
  if (m_nActionRunCount > 0) return kStillRunning;
  CMerGame* game = vortan::GetGame();
  if (game == nullptr || !IsPartyMember() || !CanBeControlled(0) || !m_bSelected) return kDone;
  auto* door = dynamic_cast<CGameDoor*>(vortan::ResolveObject(m_curAction.m_number1));
  if (door == nullptr) return kFailed;
  RequestPass(*this, *door);
  if (!WithinReach(m_pos, door->GetNearestUsePoint(m_pos))) return kDone;
  // In a session where another machine controls the door, a message asks for the opposite of its
  // present state; otherwise the door is changed directly.
  if (vortan::SessionActive(vortan::CurrentGameServices()) && !door->IsControlledHere())
    PostMessage(std::make_unique<CNetMessageSetDoorOpen>(door->m_id, m_id, uint8_t(door->IsOpen() ? 0 : 1)));
  else
    door->SetDoorOpen(GetObjectSpec(), 0);
  const std::vector<int32_t> members = game->m_selectionGroup.GetIdArray();
  if (members.empty()) return kFailed;
  for (int32_t id : members) {
    // The creature carrying out this order must not clear its own running action.
    if (id == m_id) continue;
    CGameSprite* other = vortan::ResolveCreature(id);
    if (other == nullptr) continue;
    other->ClearActions(0);
    // A creature walking to a point keeps that action with a new stop value; any other gets action
    // 0 with the point (-1, -1).
    if (other->m_curAction.m_id == kWalkToPoint)
      other->m_curAction.m_number2 = kGroupWalkStop;
    else {
      CScriptAction stop(0, CScriptObjectSpec::ANYONE, 0, 0, 0);
      stop.m_point = CPoint(-1, -1);
      other->SetCurrentAction(stop);
    }
  }
  return kDone;
}

uint16_t CGameSprite::StartStoreAction(CGameSprite* target) {
  if (target == nullptr) return kFailed;
  // A target outside the party opens no store: a text is posted instead, and the order still
  // counts as done.
  if (!target->IsPartyMember()) {
    auto text = std::make_unique<CNetMessageDisplayTextRef>(0xFFFFFFFFu, kNotInPartyText, 0xFFu, 0xFFu, m_id,
                                                            target->m_id);
    PostMessage(std::move(text));
    return kDone;
  }
  if (vortan::WorldScreenSeam* world = vortan::CurrentGameServices().world)
    world->StartStore(m_id, target->m_id, CResRef(m_curAction.m_string1.GetString()), 1, 1, 1);
  return kDone;
}
