// The equipment statement's wire layout and its run: the creature's 39 slots made to match the owner's.
#include <algorithm>
#include <cstring>

#include "creature/GameSprite.h"
#include "game/MerGame.h"
#include "game/MessagePayload.h"
#include "game/ItemMoves.h"
#include "game/ObjectRegistrySeam.h"
#include "net/AreaObjectMessages.h"
#include "net/NetMessageSpriteEquipment.h"
#include "net/NetMessageTransformItem.h"
#include "net/messages/NetMessageQueue.h"
#include "area/GameContainer.h"

namespace pl = vortan::payload;

namespace {

constexpr int32_t kSlots = CNetMessageSpriteEquipment::kSlots;
constexpr int32_t kFist = 10;
constexpr uint32_t kEntryFixedSize = 2 + pl::kItemFixedSize;  // slot, then the item record

bool QuickWeaponSlot(int32_t slot) { return (slot >= 11 && slot <= 14) || slot >= 35; }

// The stated item of an entry, as a new object.
std::unique_ptr<CItemInstance> MakeItem(const NetItemEntry& e) {
  return std::make_unique<CItemInstance>(CResRef(e.name), e.usage[0], e.usage[1], e.usage[2], e.wear, e.flags);
}

// Hands an item taken out of a slot to the game's deferred deletion.
void Discard(std::unique_ptr<CItemInstance> item) {
  if (item == nullptr) return;
  if (CMerGame* game = vortan::GetGame()) game->AddDeferredItem(item.release());
}

}  // namespace

void CNetMessageSpriteEquipment::Marshal(std::vector<uint8_t>& payload) const {
  payload.clear();
  if (m_items.size() > 0xFFFF) return;
  pl::Writer w;
  if (!w.Reference(m_targetId)) return;
  w.U16(uint16_t(m_items.size()));
  w.U8(m_selectedSlot);
  w.U16(m_selectedAbility);
  for (const NetItemEntry& e : m_items) {
    w.U16(e.slot);
    w.ResNameText(CResRef(e.name));
    for (uint16_t u : e.usage) w.U16(u);
    w.U16(e.wear);
    w.U32(e.flags);
  }
  payload = w.Take();
}

bool CNetMessageSpriteEquipment::Unmarshal(std::span<const uint8_t> packet) {
  pl::Reader in(packet);
  int32_t t = -1;
  uint16_t n = 0, ability = 0;
  uint8_t selected = 0;
  // An unknown creature is still read; its run then finds nothing.
  if (!in.Optional(t) || !in.U16(n) || !in.U8(selected) || !in.U16(ability)) return false;
  if (size_t(n) * kEntryFixedSize > in.Remaining()) return false;
  std::vector<NetItemEntry> items;
  items.reserve(n);
  for (uint16_t i = 0; i < n; ++i) {
    NetItemEntry e;
    CResRef name;
    if (!in.U16(e.slot) || !in.ResNameText(name) || !in.U16(e.usage[0]) || !in.U16(e.usage[1]) ||
        !in.U16(e.usage[2]) || !in.U16(e.wear) || !in.U32(e.flags))
      return false;
    name.CopyTo(e.name);
    if (e.slot < kSlots) items.push_back(e);  // entries past the slots are skipped
  }
  m_targetId = m_target = t;
  m_callerId = m_caller = -1;
  m_items = std::move(items);
  m_selectedSlot = selected;
  m_selectedAbility = ability;
  return true;
}

void CNetMessageSpriteEquipment::Run() {
  CGameSprite* c = vortan::ResolveCreature(m_targetId);
  if (c == nullptr) return;
  CGameSpriteEquipment& slots = c->m_equipment;
  const int32_t selected = c->m_selectedWeapon;
  // The launcher the selected weapon's ability needs comes off with the
  // weapon when either is replaced.
  CItemInstance* launcher = nullptr;
  if (selected < 0 || selected >= kSlots || slots[selected] == nullptr) {
    c->m_selectedWeapon = kFist;
    c->m_selectedWeaponAbility = 0;
  } else if (const uint8_t* ability = slots[selected]->GetAbility(c->m_selectedWeaponAbility)) {
    int32_t launcherSlot = 0;
    launcher = c->FindLauncher(ability, launcherSlot);
  }
  const NetItemEntry* stated[kSlots] = {};
  for (const NetItemEntry& e : m_items)
    if (e.slot < kSlots) stated[e.slot] = &e;
  for (int32_t i = 0; i < kSlots; ++i) {
    std::unique_ptr<CItemInstance>& old = slots[i];
    if (stated[i] == nullptr && old == nullptr) continue;
    std::unique_ptr<CItemInstance> item = stated[i] != nullptr ? MakeItem(*stated[i]) : nullptr;
    if (item != nullptr && old != nullptr && !item->DiffersFrom(*old)) continue;  // the old object stays
    if (old != nullptr) {
      if (i < 10 || (QuickWeaponSlot(i) && i == c->m_selectedWeapon)) c->UnequipItem(i, true);
      else if (QuickWeaponSlot(i) && old.get() == launcher) old->Unequip(*c, i, true, true);
      Discard(std::move(old));
    }
    old = std::move(item);
    if (old != nullptr && i < 10) c->EquipItem(i, true);
    if (old != nullptr && i == c->m_selectedWeapon) c->SelectWeaponAbility(i, c->m_selectedWeaponAbility, 0, 0);
  }
  if (m_selectedSlot != c->m_selectedWeapon || m_selectedAbility != c->m_selectedWeaponAbility)
    c->SelectWeaponAbility(m_selectedSlot, m_selectedAbility, 0, 0);
}

// ---- 88 use charges: creature, u16 slot, u16 amount, u16 ability

void CNetMessageUseItemCharges::Marshal(std::vector<uint8_t>& payload) const {
  payload.clear();
  pl::Writer w;
  if (!w.Reference(m_targetId)) return;
  w.U16(uint16_t(m_slot));
  w.U16(uint16_t(m_count));
  w.U16(m_ability);
  payload = w.Take();
}

bool CNetMessageUseItemCharges::Unmarshal(std::span<const uint8_t> packet) {
  pl::Reader in(packet);
  int32_t t = -1;
  uint16_t slot = 0, amount = 0, ability = 0;
  if (!in.Required(t) || !in.U16(slot) || !in.U16(amount) || !in.U16(ability)) return false;
  m_targetId = m_target = t;
  m_callerId = m_caller = -1;
  m_slot = int16_t(slot);
  m_count = int16_t(amount);
  m_ability = ability;
  return true;
}

void CNetMessageUseItemCharges::Run() {
  CGameSprite* c = vortan::ResolveCreature(m_targetId);
  if (c == nullptr || m_slot < 0 || m_slot >= kSlots) return;
  if (CItemInstance* item = c->m_equipment[m_slot].get()) {
    const int32_t left = int32_t(item->GetUsageCount(m_ability)) - int32_t(uint16_t(m_count));
    item->SetUsageCount(m_ability, left > 0 ? left : 0);
  }
  vortan::PostCreatureEquipment(*c);
}

// ---- 130 transform an item: target (optional), 8 reserved, the new
// item's name, 4 reserved, the old item's name

void CNetMessageTransformItem::Marshal(std::vector<uint8_t>& payload) const {
  payload.clear();
  pl::Writer w;
  w.ReferenceOrNone(m_targetId);
  const uint8_t zeros[8] = {};
  w.Bytes(zeros, 8);
  w.RawResName(m_newItem);
  w.Bytes(zeros, 4);
  w.RawResName(m_oldItem);
  payload = w.Take();
}

bool CNetMessageTransformItem::Unmarshal(std::span<const uint8_t> packet) {
  pl::Reader in(packet);
  int32_t t = -1;
  uint8_t reserved[8];
  // An unknown target is still read; its run then finds nothing.
  if (!in.Optional(t) || !in.Bytes(reserved, 8) || !in.RawResName(m_newItem) || !in.Bytes(reserved, 4) ||
      !in.RawResName(m_oldItem) || !in.AtEnd())
    return false;
  m_targetId = t;
  m_callerId = -1;
  return true;
}

namespace {

// The new item with the old one's charges and flags, unworn (the counts as
// held: an item whose resource is missing keeps them too).
std::unique_ptr<CItemInstance> Transformed(const CResRef& name, CItemInstance& old) {
  ItemFileRecord held;
  old.GetFileRecord(held);
  return std::make_unique<CItemInstance>(name, held.usage[0], held.usage[1], held.usage[2], 0, held.flags);
}

// Items are matched by their name as held, so that one whose resource is
// missing here is still found.
bool Named(const CItemInstance* item, const CResRef& name) { return item != nullptr && item->GetItemName() == name; }

}  // namespace

void CNetMessageTransformItem::Run() {
  CAreaObject* target = vortan::ResolveObject(m_targetId);
  if (target == nullptr) return;
  if (auto* box = dynamic_cast<CGameContainer*>(target)) {
    int16_t index = 0;
    const int32_t count = std::min(box->GetItemCount(), 0x7FFF);
    while (index < count && !Named(box->GetItem(index), m_oldItem)) ++index;
    CItemInstance* old = index < count ? box->GetItem(index) : nullptr;
    if (old == nullptr) return;
    std::unique_ptr<CItemInstance> item = Transformed(m_newItem, *old);
    // The set-item call deletes the entry it replaces.
    box->SetItem(index, item.release());
    return;
  }
  CGameSprite* c = vortan::ResolveCreature(m_targetId);
  if (c == nullptr) return;
  int32_t slot = 0;
  while (slot < kSlots && !Named(c->m_equipment[slot].get(), m_oldItem)) ++slot;
  if (slot == kSlots) slot = -1;
  if (slot < 0) {
    // Inside a container the creature carries: replaced where it lies.
    bool replaced = false;
    for (int32_t bag = 0; bag < kSlots && !replaced; ++bag)
      replaced = c->ReplaceItemInContainer(m_oldItem, m_newItem, uint16_t(bag)) != 0;
    if (!replaced) return;
  } else {
    c->UnequipItem(slot, true);
    std::unique_ptr<CItemInstance> old = std::move(c->m_equipment[slot]);
    if (slot >= 35) c->m_quickWeapons[slot - 35] = CButtonData();
    c->m_equipment[slot] = Transformed(m_newItem, *old);
    Discard(std::move(old));
    if (slot < 10) c->EquipItem(slot, true);
  }
  vortan::PostCreatureEquipment(*c);
}

// ---- 143 move items by slot category: target (required), u32 caller as
// the sender knows it, u32 category

bool CNetMessageMoveItemsBySlot::InCategory(uint32_t category, int32_t slot) {
  if (slot == kFist || slot < 0 || slot >= kSlots) return false;
  switch (category) {
    case 0: return true;
    case 1: return slot >= 18 && slot <= 34;
    case 2: return slot < 18 || slot >= 35;
    case 3: return slot == 9 || slot >= 35;
    case 4: return slot >= 15 && slot <= 17;
    default: return false;
  }
}

void CNetMessageMoveItemsBySlot::Marshal(std::vector<uint8_t>& payload) const {
  payload = pl::WriteRefTwoDwords(m_targetId, uint32_t(m_callerId), m_nCategory);
}

bool CNetMessageMoveItemsBySlot::Unmarshal(std::span<const uint8_t> packet) {
  int32_t t = -1;
  uint32_t caller = 0, category = 0;
  if (!pl::ReadRefTwoDwords(packet, pl::TargetRule::kRequired, t, caller, category)) return false;
  m_targetId = t;
  m_callerId = -1;
  m_nSenderCaller = int32_t(caller);
  m_nCategory = category;
  return true;
}

void CNetMessageMoveItemsBySlot::Run() {
  CGameSprite* c = vortan::ResolveCreature(m_targetId);
  if (c == nullptr) return;
  // A received one names the acting object as its sender knows it: the
  // pair (sender, that ID) of the remote-object map, never an object that
  // merely has that number here.
  int32_t caller = m_callerId;
  const int32_t sender = CNetMessageQueue::RunningSender();
  if (sender >= 0 && !pl::FindLocal(uint32_t(sender), m_nSenderCaller, caller)) return;
  CAreaObject* acting = caller != c->m_id ? vortan::ResolveObject(caller) : nullptr;
  auto* box = dynamic_cast<CGameContainer*>(acting);
  CGameSprite* taker = box == nullptr ? vortan::ResolveCreature(caller) : nullptr;
  if (box == nullptr && taker == nullptr) return;
  if (taker != nullptr) {
    // A creature takes them through its own messages: the item given, the
    // source's slot emptied.
    taker->TakeItemsByCategory(c, m_nCategory);
    return;
  }
  bool moved = false;
  for (int32_t slot = 0; slot < kSlots; ++slot) {
    if (!InCategory(m_nCategory, slot) || c->m_equipment[slot] == nullptr) continue;
    if (slot < 10 || (QuickWeaponSlot(slot) && slot == c->m_selectedWeapon)) c->UnequipItem(slot, true);
    box->AddItem(c->m_equipment[slot].release(), 0, -1, 0);
    moved = true;
  }
  if (!moved) return;
  const int32_t selected = c->m_selectedWeapon;
  if (selected < 0 || selected >= kSlots || c->m_equipment[selected] == nullptr) c->SelectWeaponAbility(kFist, 0, 0, 0);
  if (c->IsControlledHere()) vortan::PostCreatureEquipment(*c);
}
