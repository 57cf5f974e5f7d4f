// The equipment statement's wire layout and its run: the creature's 39 slots made to match the owner's.
#include <cstring>

#include "creature/GameSprite.h"
#include "game/MerGame.h"
#include "game/MessagePayload.h"
#include "game/ItemMoves.h"
#include "game/ObjectRegistrySeam.h"
#include "net/AreaObjectMessages.h"
#include "net/NetMessageSpriteEquipment.h"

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
