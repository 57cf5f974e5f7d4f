// Items between the hand, a party member's backpack, containers and ground piles, the slot queries and the 'I' item-swap packets.
#include "game/ItemMoves.h"

#include <cstring>
#include <memory>

#include "area/AreaObjectKinds.h"
#include "area/Containers.h"
#include "area/GameArea.h"
#include "creature/GameSprite.h"
#include "creature/InventoryCursor.h"
#include "creature/ItemCheckSeam.h"
#include "rules/records/ItemSeams.h"
#include "framework/core/ByteReader.h"
#include "framework/core/Log.h"
#include "game/GameMessages_local.h"
#include "game/GameServices.h"
#include "game/ItemStacks_local.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "net/AreaObjectMessages.h"
#include "net/MultiplayerSession.h"
#include "net/NetMessageSpriteEquipment.h"
#include "net/NetMessages.h"

namespace vortan {
// Swaps items by handing over ownership: the cursor item is a raw pointer passed by reference, and
// after a swap it holds whatever the caller now carries, or null. A swap runs on the spot when no
// session is active, when this machine controls the object or when the local-only flag is set;
// otherwise RequestItemSwap asks the controlling machine. There OnItemSwapRequest parses the
// packet, runs the swap on its own object and answers with a result word and a copy of the cursor
// item. Items used up on the way go to the game's deferred list rather than being deleted at once.
// After a backpack change the creature's whole equipment is posted again.
bool ItemUseRefusesForSlot(CGameRules& rules, CItemInstance* slotItem, CItemInstance* hand, CGameSprite& c,
                           int32_t slot, bool backpack, uint32_t& strref);
}

namespace {

using vortan::detail::IsStackable;
using vortan::detail::Quantity;
using vortan::detail::SameStack;

// Stands for "no particular slot". It is the largest int16_t and lies far outside the equipment
// array, so it must be ruled out before a slot number is used as an index.
constexpr int16_t kAnySlot = 32767;
// Both ends are included, which gives 16 backpack slots; loops over them compare with <=.
constexpr int32_t kFirstPack = 18, kLastPack = 33;
constexpr uint16_t kItemTypeBag = 36;

using vortan::detail::ExchangeSlotItem;
using vortan::detail::SlotItem;

// Uses >= so that a stack already above its maximum counts as full too.
bool IsFull(CItemInstance& item) { return Quantity(item) >= item.GetMaxStackable(); }

}  // namespace

// The pointer is only borrowed, and the slot number is not checked here, so callers must pass one
// inside the equipment array.
CItemInstance* vortan::detail::SlotItem(CGameSprite& c, int32_t slot) { return c.m_equipment[slot].get(); }

// The old item is released before reset, because reset would delete it while the caller is still
// to receive it. The raw pointer in the item code's slot table is written in the same step; if it
// were skipped, that table would go on pointing at an item the creature no longer owns.
CItemInstance* vortan::detail::ExchangeSlotItem(CGameSprite& c, int32_t slot, CItemInstance* item) {
  CItemInstance* old = c.m_equipment[slot].release();
  c.m_equipment[slot].reset(item);
  vortan::GetItemCreatureServices().Fields(c).slots[slot] = item;
  return old;
}

// Sends a full snapshot rather than a change, so it has to run after the slots have reached their
// final state.
void vortan::detail::PostSpriteEquipment(const CMerGame& game, CGameSprite& c) {
  if (!vortan::SessionActive(vortan::CurrentGameServices()) || !c.IsControlledHere()) return;
  std::vector<NetItemEntry> entries;
  for (int32_t s = 0; s < CNetMessageSpriteEquipment::kSlots; ++s) {
    CItemInstance* item = SlotItem(c, s);
    // Empty slots produce no entry, which is why every entry carries its own slot number.
    if (item == nullptr) continue;
    ItemFileRecord r;
    item->GetFileRecord(r);
    NetItemEntry e;
    e.slot = uint16_t(s);
    std::memcpy(e.name, r.name, sizeof e.name);
    // The counts as the item reports them: a stack's quantity first.
    for (int32_t k = 0; k < 3; ++k) e.usage[k] = item->HasResource() ? item->GetUsageCount(k) : r.usage[k];
    e.wear = r.wear;
    e.flags = r.flags;
    entries.push_back(e);
  }
  PostGameMessage(game, std::make_unique<CNetMessageSpriteEquipment>(c.m_id, std::move(entries),
                                                                     uint8_t(c.m_selectedWeapon),
                                                                     c.m_selectedWeaponAbility));
}

void vortan::PostCreatureEquipment(CGameSprite& c) {
  // Without a running game there is nobody to tell, and the call does nothing.
  if (const CMerGame* game = vortan::GetGame()) detail::PostSpriteEquipment(*game, c);
}

void vortan::InstallItemMessageRuns() {
  // The two trailing bytes become booleans, any nonzero value counting as true; an ID that
  // resolves to no creature is ignored.
  CNetMessageSpriteSoundEvent::Installed() = [](int32_t creature, uint8_t event, uint8_t first, uint8_t second) {
    if (CGameSprite* c = vortan::ResolveCreature(creature)) c->PlaySoundSetEvent(event, first != 0, second != 0);
  };
}

// ---- queries ----

int32_t CMerGame::FindFreeInventorySlot(int16_t index) {
  CGameSprite* c = GetPartyCreature(index);
  if (c == nullptr) return -1;
  // Searches upward, so the lowest empty slot wins. The answer -1 means either a full backpack or
  // no such party member.
  for (int32_t s = kFirstPack; s <= kLastPack; ++s)
    if (SlotItem(*c, s) == nullptr) return s;
  return -1;
}

int32_t CMerGame::FindOrCreateGroundPile(int32_t objectId) {
  CAreaObject* o = vortan::ResolveObject(objectId);
  if (o == nullptr || o->m_pArea == nullptr) return -1;
  const CPoint p = o->GetPosition();
  // A container already at the object's position is used whatever its type, so a new pile is made
  // only where there is none.
  const int32_t existing = o->m_pArea->GetContainerAt(p);
  if (existing != -1) return existing;
  // The centre of the point's 16 x 12 search-map cell.
  const int32_t x = p.x + 8 - p.x % 16, y = p.y + 6 - p.y % 12;
  // For a position of (100, 50) the centre is x = 100 + 8 - 4 = 104 and y = 50 + 6 - 2 = 54, and
  // the rectangle runs from (96, 48) to (113, 61). Objects anywhere in one cell therefore arrive
  // at the same rectangle.
  CGameContainer* pile = vortan::CreateGroundPile(o->m_pArea, CRect(x - 8, y - 6, x + 9, y + 7));
  return pile != nullptr ? pile->m_id : -1;
}

void CMerGame::CompactContainer(int32_t containerId) {
  // The cast gives null both for an unknown ID and for an object that is no container, so either
  // is ignored.
  if (auto* c = dynamic_cast<CGameContainer*>(vortan::ResolveObject(containerId))) vortan::CompactItems(*c);
}

uint16_t CMerGame::GetContainerType(int32_t containerId) {
  auto* c = dynamic_cast<CGameContainer*>(vortan::ResolveObject(containerId));
  // 0xFFFF marks "no such container", since 0 could be taken for a type.
  return c != nullptr ? c->m_containerType : 0xFFFF;
}

uint16_t CMerGame::GetContainerItemCount(int32_t containerId) {
  auto* c = dynamic_cast<CGameContainer*>(vortan::ResolveObject(containerId));
  return c != nullptr ? uint16_t(c->m_items.size()) : 0;
}

void CMerGame::GetInventorySlotInfo(int16_t index, int16_t slot, CItemInstance*& item, uint32_t& name, CResRef& icon,
                                    CResRef& itemName, uint16_t& count) {
  // The outputs get their empty values first, so that the early returns below leave a blank name,
  // icon and count. The item pointer is written only once the slot number and the member have
  // passed the check.
  name = 0xFFFFFFFFu;
  icon = CResRef();
  itemName = CResRef();
  count = 0;
  CGameSprite* c = GetPartyCreature(index);
  if (slot < 0 || slot >= vortan::kInventorySlotCount || c == nullptr) return;
  item = SlotItem(*c, slot);
  if (item == nullptr) return;
  name = item->GetName();
  item->GetIcon(icon);
  itemName = item->GetItemName();
  // The count stays 0 for an item that cannot stack, so 0 does not mean an empty slot; the item
  // pointer tells that.
  if (IsStackable(*item)) count = Quantity(*item);
}

int32_t CMerGame::GetNumWeaponSlots(int16_t index) {
  CGameSprite* c = GetPartyCreature(index);
  if (c == nullptr) return 0;
  uint8_t first = 0, second = 0;
  c->GetAIType().GetClassPair(first, second);
  return m_rules.GetNumWeaponSlots(c->GetAIType().m_Class, first, second, 0, c->GetKit());
}

void CMerGame::GetContainerSlotInfo(int32_t containerId, uint16_t slot, CItemInstance*& item, uint32_t& name,
                                    CResRef& icon, CResRef& itemName, uint16_t& count) {
  name = 0xFFFFFFFFu;
  icon = CResRef();
  itemName = CResRef();
  count = 0;
  auto* c = dynamic_cast<CGameContainer*>(vortan::ResolveObject(containerId));
  if (c == nullptr) return;
  // GetItem takes a signed index, so slots above 0x7FFF are answered as empty instead of turning
  // negative in the cast.
  item = slot <= 0x7FFF ? c->GetItem(int16_t(slot)) : nullptr;
  if (item == nullptr) return;
  name = item->GetName();
  item->GetIcon(icon);
  itemName = item->GetItemName();
  if (IsStackable(*item)) count = Quantity(*item);
}

// ---- containers ----

uint32_t CMerGame::SwapContainerItem(int32_t containerId, uint16_t slot, CItemInstance*& hand, uint32_t& outWord,
                                     uint16_t count, uint8_t localOnly) {
  auto* c = dynamic_cast<CGameContainer*>(vortan::ResolveObject(containerId));
  if (c == nullptr) return 0;
  // With the local-only flag set the swap runs here even if another machine controls the
  // container, which keeps a request that came from the host from being sent on again.
  if (vortan::SessionActive(vortan::CurrentGameServices()) && !c->IsControlledHere() && localOnly == 0)
    return vortan::RequestItemSwap(*this, 'G', containerId, slot, hand, outWord, count, 0, 0);
  outWord = 0xFFFFFFFFu;
  // Slot 32767 is past every entry: it reads as empty and appends.
  const int16_t index = slot <= 0x7FFF ? int16_t(slot) : int16_t(0x7FFF);
  CItemInstance* there = c->GetItem(index);
  // Tells the other machines what the entry holds now; a null copy sends an empty name, which
  // stands for a cleared entry.
  auto post = [&](const CItemInstance* copy) {
    ItemFileRecord r;
    if (copy != nullptr) copy->GetFileRecord(r);
    vortan::detail::PostGameMessage(
        *this, std::make_unique<CNetMessageContainerSetItem>(containerId, copy != nullptr ? CResRef(r.name) : CResRef(),
                                                             copy != nullptr ? r.usage : nullptr,
                                                             copy != nullptr ? r.flags : 0, index, 0));
  };
  if (there != nullptr && hand == nullptr) {
    // Taking part of a stack: with 20 in the container and a count of 5, the hand gets a new item
    // of 5 and 15 stay. A count of 20 or more, such as the default-like 65535, takes the whole
    // object through the other branch.
    if (IsStackable(*there) && count < Quantity(*there)) {
      hand = vortan::detail::SplitOff(*there, count, there->GetFlags() & CItemInstance::kIdentified);
    } else {
      c->m_items[size_t(index)].release();  // the hand holds it now
      c->SetItem(index, nullptr);
      post(nullptr);
      hand = there;
    }
  } else if (there != nullptr && SameStack(*there, *hand) && IsStackable(*there)) {
    // A full stack takes nothing; the container's list is not reordered.
    vortan::detail::MergeInto(*there, *hand, count);
    // MergeInto may move only part, limited by the count and the room left; the hand keeps the
    // rest and is given up only at zero.
    if (Quantity(*hand) == 0) {
      AddDeferredItem(hand);
      hand = nullptr;
    }
  } else if (hand != nullptr) {
    // The container keeps a copy, as the other machines do from the
    // message; the hand's object leaves play at the end of the frame.
    if (there != nullptr) c->m_items[size_t(index)].release();
    // The old entry was released just above, so storing the copy does not destroy the item that is
    // about to pass to the hand.
    c->SetItem(index, new CItemInstance(*hand));
    post(hand);
    AddDeferredItem(hand);
    // Null when the entry was empty, so the hand ends up empty after a plain drop.
    hand = there;
  }
  return 1;
}

// ---- the backpack ----

void CMerGame::ForceItemInBackpack(CItemInstance* item, int32_t creatureId) {
  if (item == nullptr) return;
  if ((item->GetItemFlags() & 0x1) == 0) {  // not critical: it may go
    AddDeferredItem(item);
    return;
  }
  CGameSprite* c = vortan::ResolveCreature(creatureId);
  if (c == nullptr) {
    // No one to carry it; kept until the frame ends rather than lost.
    AddDeferredItem(item);
    return;
  }
  int32_t empty = -1, replaceable = -1;
  // The loop does not stop at the first match, so the highest slot of each kind is remembered:
  // with 20 and 30 empty, the item goes to 30. An occupied slot qualifies as replaceable only if
  // its item is not critical.
  for (int32_t s = kFirstPack; s <= kLastPack; ++s) {
    if (SlotItem(*c, s) == nullptr)
      empty = s;
    else if ((SlotItem(*c, s)->GetItemFlags() & 0x1) == 0)
      replaceable = s;
  }
  // An empty slot is preferred, so a carried item is pushed out only when the backpack is full.
  if (empty != -1) {
    ExchangeSlotItem(*c, empty, item);
  } else if (replaceable != -1) {
    AddDeferredItem(ExchangeSlotItem(*c, replaceable, item));
  } else {
    // Every slot holds a critical item, so none may be displaced and the new one is given up.
    // Nothing in the backpack changed, hence the return before the equipment is posted.
    AddDeferredItem(item);
    return;
  }
  vortan::detail::PostSpriteEquipment(*this, *c);
}

uint32_t CMerGame::SwapInventorySlotItem(int16_t index, CItemInstance*& hand, int16_t slot, uint32_t& strref,
                                         uint16_t count, uint8_t localOnly, int32_t autoStack, int32_t moveAside) {
  strref = 0xFFFFFFFFu;
  // The comma expression stores the refusal text and then returns 0, leaving the hand untouched.
  if ((slot < kFirstPack || slot > kLastPack) && slot != kAnySlot) return (strref = 0xF00028), 0;
  CGameSprite* c = GetPartyCreature(index);
  if (c == nullptr) return (strref = 0xF00047), 0;
  const vortan::GameServices services = vortan::CurrentGameServices();
  if (vortan::SessionActive(services) && !c->IsControlledHere() && localOnly == 0) {
    // Asking for a particular slot with moveAside equal to 1 switches automatic stacking off in
    // the request: slot 20 with both flags at 1 is sent as stack 0, aside 1.
    const uint8_t stack = (slot != kAnySlot && moveAside == 1) ? 0 : uint8_t(autoStack != 0);
    return vortan::RequestItemSwap(*this, 'g', c->m_id, uint16_t(slot), hand, strref, count, stack,
                                   uint8_t(moveAside != 0));
  }
  // A live view of the slots, not a copy, so it also shows the changes ExchangeSlotItem makes
  // further down.
  const CGameSpriteEquipment& slots = c->m_equipment;
  vortan::ItemCreatureServices& items = vortan::GetItemCreatureServices();
  // Refusals from here on still refresh the creature's state before answering 0.
  auto refuse = [&]() -> uint32_t {
    items.RefreshState(*c, 1);
    return 0;
  };

  // A bag in the slot takes the hand item into its store.
  if (slot != kAnySlot && hand != nullptr && slots[slot] != nullptr && slots[slot]->GetItemType() == kItemTypeBag) {
    // A bag that refuses leaves the item in the hand; only after it has accepted may the hand's
    // object be given up.
    if (AddItemToBag(slots[slot]->GetResRef(), *hand, strref) == 0) return refuse();
    AddDeferredItem(hand);
    hand = nullptr;
    vortan::GetItemCheckServices().InventoryChanged(c->m_id);
    vortan::detail::PostSpriteEquipment(*this, *c);
    items.RefreshState(*c, 1);
    return 1;
  }

  int32_t target = slot;
  const bool stacking = autoStack != 0 && hand != nullptr && IsStackable(*hand);
  if (stacking) {
    // Tops up matching stacks from the lowest slot on until one can take all that is left, and
    // that one becomes the target. With a maximum of 20, a hand of 15 and stacks of 18 and 12, the
    // first takes 2 and the second 8, so 5 stay in the hand. The hand cannot run empty here,
    // because a stack with room for everything ends the loop before merging.
    for (int32_t s = kFirstPack; s <= kLastPack; ++s) {
      CItemInstance* there = slots[s].get();
      if (there == nullptr || !SameStack(*there, *hand) || IsFull(*there)) continue;
      if (int32_t(Quantity(*hand)) + Quantity(*there) <= there->GetMaxStackable()) {
        target = s;
        break;
      }
      vortan::detail::MergeInto(*there, *hand, Quantity(*hand));
    }
  }
  // The test for kAnySlot must come first, as it keeps 32767 from being used as an index. In the
  // second case the occupant stays where it is and the hand item goes to a free slot instead.
  const bool wantFree = target == kAnySlot || (!stacking && moveAside != 0 && slots[target] != nullptr);
  if (wantFree) {
    const int32_t free = FindFreeInventorySlot(index);
    if (free == -1) {
      CItemInstance* occupant = slot != kAnySlot ? slots[slot].get() : nullptr;
      // With no free slot left, the occupant of the named slot goes to the ground pile, yet the
      // call still answers 0 and the hand keeps its item.
      if (occupant != nullptr && moveAside != 0) {
        const int32_t pile = FindOrCreateGroundPile(c->m_id);
        CItemInstance* dropped = occupant;
        uint32_t dropWord = 0xFFFFFFFFu;
        // The slot may be cleared only when the pile has really taken the item, shown by a result
        // of 1 and a null pointer; otherwise the creature remains its owner.
        if (pile != -1 && SwapContainerItem(pile, uint16_t(kAnySlot), dropped, dropWord, 65535, localOnly) == 1 &&
            dropped == nullptr) {
          ExchangeSlotItem(*c, slot, nullptr);  // the deferred list has it now
          vortan::detail::PostGameMessage(*this, std::make_unique<CNetMessageContainerSetItem>(
                                                     pile, CResRef(), nullptr, 0, CNetMessageContainerSetItem::kAppend, 1));
        }
      } else {
        vortan::detail::PostGameMessage(*this, std::make_unique<CNetMessageSpriteSoundEvent>(c->m_id, 40, 1, 0));
        strref = 0xF0003A;
      }
      return refuse();
    }
    target = free;
  }

  // From here target is a real backpack slot: the one asked for, a stack with room, or a free
  // slot.
  CItemInstance* held = slots[target].get();
  if (vortan::ItemUseRefusesForSlot(m_rules, held, hand, *c, target, true, strref)) return refuse();
  // An occupant may be touched only if its item flag 0x4 is set and its own flag 0x8 is clear.
  // This covers merging and splitting as well as taking it away.
  if (held != nullptr && ((held->GetItemFlags() & 0x4) == 0 || (held->GetFlags() & 0x8) != 0))
    return (strref = 0xF0002E), refuse();

  // The whole hand item goes in whatever the count says. With an empty hand too, nothing changes
  // and the call still succeeds.
  if (held == nullptr) {
    ExchangeSlotItem(*c, target, hand);
    hand = nullptr;
  } else if (hand == nullptr && IsStackable(*held) && Quantity(*held) > count) {
    // The part taken keeps all the flags of the stack, whereas a split from a container keeps only
    // the identified bit.
    hand = vortan::detail::SplitOff(*held, count, held->GetFlags());
  } else if (hand != nullptr && SameStack(*held, *hand) && IsStackable(*held) && !IsFull(*held)) {
    vortan::detail::MergeInto(*held, *hand, count);
    if (Quantity(*hand) == 0) {
      AddDeferredItem(hand);
      hand = nullptr;
    }
  } else {
    // Also serves an empty hand taking a whole item: null goes into the slot and the occupant
    // comes out.
    hand = ExchangeSlotItem(*c, target, hand);
  }
  vortan::GetItemCheckServices().InventoryChanged(c->m_id);
  vortan::detail::PostSpriteEquipment(*this, *c);
  items.RefreshState(*c, 1);
  return 1;
}

// ---- 'I' packets ----

namespace vortan {

// Field order and widths must match ParseItemSwapRequest. The fixed fields take 16 bytes and an
// item adds 13 plus its name, so an 8-byte name makes 37 bytes.
std::vector<uint8_t> BuildItemSwapRequest(const ItemSwapRequest& q) {
  ByteWriter w;
  w.u8(q.operation);
  w.u32le(q.owner);
  w.u32le(q.object);
  w.u16le(q.slot);
  w.u16le(q.count);
  w.u8(q.hasItem ? 1 : 0);
  if (q.hasItem) {
    w.u8(q.nameLength);
    w.bytes(q.name, q.nameLength);
    for (uint16_t u : q.item.usage) w.u16le(u);
    w.u16le(q.item.wear);
    w.u32le(q.item.flags);
  }
  w.u8(q.autoStack);
  w.u8(q.moveAside);
  return w.take();
}

bool ParseItemSwapRequest(std::span<const uint8_t> payload, ItemSwapRequest& out) {
  ByteReader r(payload);
  ItemSwapRequest q;
  uint8_t present = 0;
  r.u8(q.operation);
  r.u32le(q.owner);
  r.u32le(q.object);
  r.u16le(q.slot);
  r.u16le(q.count);
  r.u8(present);
  // Operation and presence byte are checked before anything after them is read, because the
  // presence byte decides the layout of the rest.
  if (!r.ok() || (q.operation != 'G' && q.operation != 'g' && q.operation != 'P') || present > 1) return false;
  q.hasItem = present == 1;
  if (q.hasItem) {
    // The length is checked before the name is read, since the buffer holds just 8 bytes.
    if (!r.u8(q.nameLength) || q.nameLength == 0 || q.nameLength > 8 || !r.bytes(q.name, q.nameLength)) return false;
    if (std::memchr(q.name, 0, q.nameLength) != nullptr) return false;
    std::memcpy(q.item.name, q.name, q.nameLength);
    for (uint16_t& u : q.item.usage) r.u16le(u);
    r.u16le(q.item.wear);
    r.u32le(q.item.flags);
  }
  r.u8(q.autoStack);
  r.u8(q.moveAside);
  // A name of 5 bytes must come in a payload of exactly 34; anything shorter or longer is turned
  // down.
  const size_t expected = q.hasItem ? 29u + q.nameLength : 16u;
  if (!r.ok() || r.remaining() != 0 || payload.size() != expected) return false;
  // Written only after every check, so a failed parse leaves the caller's request as it was.
  out = q;
  return true;
}

namespace {

void FillItem(ItemSwapRequest& q, const CItemInstance* item) {
  q.hasItem = item != nullptr;
  if (item == nullptr) return;
  item->GetFileRecord(q.item);
  // A name of the full 8 characters has no terminating zero, so the length search is bounded at 8.
  q.nameLength = uint8_t(strnlen(reinterpret_cast<const char*>(q.item.name), 8));
  std::memcpy(q.name, q.item.name, 8);
}

// The item on the wire (13 + L bytes), after its presence byte.
void WriteItem(ByteWriter& w, const ItemSwapRequest& q) {
  w.u8(q.nameLength);
  w.bytes(q.name, q.nameLength);
  for (uint16_t u : q.item.usage) w.u16le(u);
  w.u16le(q.item.wear);
  w.u32le(q.item.flags);
}

// The counterpart of WriteItem. Taking the name as a reference to an array of 8 ties the buffer
// size to the limit checked here.
bool ReadItem(ByteReader& r, uint8_t& nameLength, uint8_t (&name)[8], ItemFileRecord& item) {
  if (!r.u8(nameLength) || nameLength == 0 || nameLength > 8 || !r.bytes(name, nameLength)) return false;
  if (std::memchr(name, 0, nameLength) != nullptr) return false;
  std::memcpy(item.name, name, nameLength);
  for (uint16_t& u : item.usage) r.u16le(u);
  r.u16le(item.wear);
  r.u32le(item.flags);
  return r.ok();
}

// The local object a request names: a pair the remote-object map binds, or
// this machine's own ID when the request names this machine; only one that
// is controlled here (another machine's would be asked on).
CAreaObject* RequestedObject(const CMerGame& game, const GameServices& s, const ItemSwapRequest& q) {
  int32_t local = -1;
  // The map is asked first; an ID it does not know is taken as a local one only if the request
  // names this machine as the owner.
  if (!game.m_remoteObjectMap.Find(q.owner, int32_t(q.object), local)) {
    if (int32_t(q.owner) != LocalPlayerId(s)) return nullptr;
    local = int32_t(q.object);
  }
  CAreaObject* o = ResolveObject(local);
  return o != nullptr && o->IsControlledHere() ? o : nullptr;
}

void Answer(const GameServices& s, int32_t slot, uint32_t success, uint32_t result, const CItemInstance* hand) {
  // Any nonzero success is reduced to 1, the only value for which BuildItemMoveResult adds the
  // cursor item.
  if (s.handler != nullptr) s.handler->SendItemMoveResult(slot, uint8_t(success != 0), hand, int32_t(result));
}

}  // namespace

std::vector<uint8_t> BuildItemMoveResult(uint8_t success, const CItemInstance* cursor, int32_t result) {
  ByteWriter w;
  w.u8(success);
  // A refusal carries no cursor item and is 5 bytes long. A success takes 6 bytes with an empty
  // cursor and 19 plus the name length with an item.
  if (success == 1) {
    ItemSwapRequest item;
    FillItem(item, cursor);
    w.u8(item.hasItem ? 1 : 0);
    if (item.hasItem) WriteItem(w, item);
  }
  w.u32le(uint32_t(result));
  return w.take();
}

bool ParseItemMoveResult(std::span<const uint8_t> payload, ItemMoveResult& out) {
  ByteReader r(payload);
  ItemMoveResult a;
  // Success decides whether a presence byte follows, so values other than 0 and 1 are turned down
  // before reading on.
  if (!r.u8(a.success) || a.success > 1) return false;
  if (a.success == 1) {
    uint8_t present = 0;
    if (!r.u8(present) || present > 1) return false;
    a.hasItem = present == 1;
    if (a.hasItem && !ReadItem(r, a.nameLength, a.name, a.item)) return false;
  }
  uint32_t result = 0;
  r.u32le(result);
  if (!r.ok() || r.remaining() != 0) return false;
  a.result = int32_t(result);
  out = a;
  return true;
}

uint32_t OnItemSwapRequest(CMerGame& game, int32_t senderSlot, std::span<const uint8_t> payload) {
  const GameServices s = CurrentGameServices();
  ItemSwapRequest q;
  CAreaObject* o = nullptr;
  // The order matters: RequestedObject reads the fields that the parse has just filled in.
  if (!SessionActive(s) || !ParseItemSwapRequest(payload, q) || (o = RequestedObject(game, s, q)) == nullptr) {
    LogWarn("item move request from slot %d: no object of this machine for it", int(senderSlot));
    Answer(s, senderSlot, 0, 0xFFFFFFFFu, nullptr);
    return 0;
  }
  // The asking machine's cursor item is taken as it says (the owner has no
  // copy of it to check against).
  CItemInstance* hand = q.hasItem ? new CItemInstance(q.item) : nullptr;
  uint32_t outWord = 0xFFFFFFFFu;
  const uint8_t localOnly = CNetMessageHandler::FromHost(senderSlot) ? 1 : 0;
  uint32_t result = 0;
  // Containers have no party index. For the other two operations a creature outside the party
  // gives a negative one, so its swap is skipped and the answer is a refusal with -1.
  const int32_t index = q.operation == 'G' ? -1 : game.GetCharacterSlot(o->m_id);
  switch (q.operation) {
    case 'g':
      if (index >= 0)
        result = game.SwapInventorySlotItem(int16_t(index), hand, int16_t(q.slot), outWord, q.count, localOnly,
                                            q.autoStack, q.moveAside);
      break;
    case 'P':
      if (index >= 0)
        result = game.SwapEquipmentSlotItem(int16_t(index), int16_t(q.slot), hand, outWord, q.count, localOnly, nullptr);
      break;
    case 'G':
      // Uses the resolved object's local ID, as the number in the request may be the one its owner
      // knows it by.
      result = game.SwapContainerItem(o->m_id, q.slot, hand, outWord, q.count, localOnly);
      break;
    default:
      break;
  }
  // The exchange may have changed the member the inventory screen shows.
  if (result == 1) InventoryCursor().UpdateCharacter();
  Answer(s, senderSlot, result, outWord, hand);
  // The answer carries a copy; the item on this machine's cursor leaves play.
  game.AddDeferredItem(hand);
  return result;
}

uint32_t RequestItemSwap(CMerGame& game, uint8_t operation, int32_t objectId, uint16_t slot, CItemInstance*& hand,
                         uint32_t& outWord, uint16_t count, uint8_t autoStack, uint8_t moveAside) {
  (void)game;
  CNetMessageHandler* handler = CurrentGameServices().handler;
  // Stays -1 when there is no handler, so the caller then gets 0 and an outWord of 0xFFFFFFFF, the
  // same value the swaps use for "no text".
  int32_t result = -1;
  const bool success = handler != nullptr && handler->RequestItemMove(operation, objectId, slot, hand, result, count,
                                                                       autoStack, moveAside);
  outWord = uint32_t(result);
  return success ? 1 : 0;
}

}  // namespace vortan
