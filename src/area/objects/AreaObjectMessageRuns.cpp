// The wire layouts and runs of the door, container, region, lock, highlight and play-sound messages.
#include <lua.hpp>

#include <algorithm>
#include <memory>
#include <string>

#include "area/GameArea.h"
#include "area/GameContainer.h"
#include "area/objects/GameDoor.h"
#include "area/objects/GameTrigger.h"
#include "area/objects/ObjectServices.h"
#include "game/MerGame.h"
#include "game/MessagePayload.h"
#include "game/ObjectRegistrySeam.h"
#include "net/AreaObjectMessages.h"
#include "net/NetMessageContainerUpdate.h"
#include "audio/Sound.h"
#include "framework/core/AppHost.h"
#include "framework/core/Log.h"
#include "framework/core/LuaSandbox.h"
#include "framework/core/ProcessContext.h"
#include "rules/records/CItemInstance.h"

namespace pl = vortan::payload;
using pl::Reader;
using pl::TargetRule;
using pl::Writer;

namespace {

// The object of that kind, or null: a received ID may name anything.
template <typename T>
T* Resolve(int32_t id, uint8_t type) {
  // An ID that resolves to nothing, or to an object of another kind, gives null, so callers need
  // only one check. The type byte is compared before the cast, and the cast still returns null if
  // the byte matches but the class does not.
  CAreaObject* o = vortan::ResolveObject(id);
  return o != nullptr && o->GetObjectType() == type ? dynamic_cast<T*>(o) : nullptr;
}
CGameDoor* Door(int32_t id) { return Resolve<CGameDoor>(id, CAreaObject::kTypeDoor); }
CGameContainer* Container(int32_t id) { return Resolve<CGameContainer>(id, CAreaObject::kTypeContainer); }
CGameTrigger* Region(int32_t id) { return Resolve<CGameTrigger>(id, CAreaObject::kTypeTrigger); }

// Items taken out of a container wait for the game's deferred deletion:
// a screen may still show them this frame.
void Discard(std::unique_ptr<CItemInstance> item) {
  // Empty slots pass through here too, so null is simply ignored. When there is no game to hold
  // the item, it is not released from the unique_ptr and is deleted as the function returns.
  if (item == nullptr) return;
  if (CMerGame* game = vortan::GetGame()) game->AddDeferredItem(item.release());
}

// Goes through the item's file record, so the entry holds the name, usage, wear and flags in the
// form the record gives them.
NetItemEntry EntryOf(uint16_t slot, const CItemInstance& item) {
  ItemFileRecord r;
  item.GetFileRecord(r);
  NetItemEntry e;
  e.slot = slot;
  std::copy(std::begin(r.name), std::end(r.name), e.name);
  for (int i = 0; i < 3; ++i) e.usage[i] = r.usage[i];
  e.wear = r.wear;
  e.flags = r.flags;
  return e;
}

// Writes the item part only; the caller writes the slot first.
// CNetMessageContainerUpdate::Unmarshal reads the fields in this same order, so the two must
// change together.
void WriteEntryItem(Writer& w, const NetItemEntry& e) {
  w.ResNameText(CResRef(e.name));
  for (uint16_t u : e.usage) w.U16(u);
  w.U16(e.wear);
  w.U32(e.flags);
}

// The menus' double-click check learns that an item arrived in a
// container slot, named as the inventory screen's ground slot that shows it
// (container slot + 68).
void CheckDoubleClickScheduled(int32_t containerSlot) {
  lua_State* L = vortan::LuaState();
  if (L == nullptr) return;
  // The value looked up lies on top of the Lua stack. If it is not a function it has to be popped
  // before returning, or each call would leave one more value behind.
  vortan::GetGlobalRaw(L, "checkDoubleClickScheduled");
  if (!lua_isfunction(L, -1)) {
    lua_pop(L, 1);
    return;
  }
  // Container slot 3, for example, is asked for as inventory slot 71. lua_pushstring makes its own
  // copy, so the local string need not outlive the call.
  const std::string name = vortan::GetAppHost().InventorySlotName(containerSlot + 68);
  lua_pushstring(L, name.c_str());
  vortan::CallProtected(L, 1, 0, "checkDoubleClickScheduled", true);
}

}  // namespace

// ---- 19 door state

void CNetMessageDoorState::Marshal(std::vector<uint8_t>& payload) const {
  // Clearing first means that a target which cannot be written as a reference leaves an empty
  // payload, not the caller's old bytes.
  payload.clear();
  Writer w;
  if (!w.Reference(m_targetId)) return;
  w.U8(m_open);
  w.U32(m_flags);
  w.U16(m_trapped);
  w.U16(m_detected);
  payload = w.Take();
}

// The state fields are read straight into the message, while the target is set only after every
// read has succeeded. After a false return the message may be partly filled and must not be run.
bool CNetMessageDoorState::Unmarshal(std::span<const uint8_t> packet) {
  Reader in(packet);
  int32_t t = -1;
  if (!in.Required(t) || !in.U8(m_open) || !in.U32(m_flags) || !in.U16(m_trapped) || !in.U16(m_detected))
    return false;
  m_targetId = m_door = t;
  m_callerId = -1;
  return true;
}

void CNetMessageDoorState::Run() {
  if (CGameDoor* door = Door(m_targetId)) door->SetDoorFlags(m_open, m_flags, m_trapped, m_detected);
}

// ---- 18 door toggle

void CNetMessageDoorToggle::Marshal(std::vector<uint8_t>& payload) const {
  // Neither reference is checked here, so a payload is built even when the door or the opener has
  // none. The reading side insists on the door but accepts a missing opener.
  Writer w;
  w.ReferenceOrNone(m_targetId);
  w.ReferenceOrNone(m_callerId);
  w.U8(m_open);
  payload = w.Take();
}

bool CNetMessageDoorToggle::Unmarshal(std::span<const uint8_t> packet) {
  Reader in(packet);
  int32_t door = -1, opener = -1;
  if (!in.Required(door) || !in.Optional(opener) || !in.U8(m_open)) return false;
  m_targetId = m_door = door;
  m_callerId = m_actor = opener;
  return true;
}

void CNetMessageDoorToggle::Run() {
  CGameDoor* door = Door(m_targetId);
  // m_open is the state asked for, so a door already in it is left alone. The masked flag bit is
  // compared as it stands, so m_open has to use the same value as that bit.
  if (door == nullptr || uint8_t(door->m_doorFlags & CGameDoor::kOpen) == m_open) return;
  const CAreaObject* opener = vortan::ResolveObject(m_callerId);
  // Without a living opener there is no identity to hand to the door, so nothing changes. A packet
  // with no opener therefore passes Unmarshal but has no effect here.
  if (opener == nullptr) return;
  // GetObjectSpec returns a reference; the copy stays valid whatever opening or closing the door
  // does to the opener.
  const CScriptObjectSpec spec = opener->GetObjectSpec();
  door->SetDoorOpen(spec, 0);
}

// ---- 63 lock flags

void CNetMessageSetLockFlags::Marshal(std::vector<uint8_t>& payload) const {
  payload = pl::WriteRefDword(m_targetId, m_flags);
}

bool CNetMessageSetLockFlags::Unmarshal(std::span<const uint8_t> packet) {
  if (!pl::ReadRefDword(packet, TargetRule::kRequired, m_targetId, m_flags)) return false;
  m_object = m_targetId;
  m_callerId = -1;
  return true;
}

// Tries the target as a door, then as a container, and ignores other kinds. Either way the new
// flags are stored first and a full state message is posted afterwards, so that message describes
// the object after the change.
void CNetMessageSetLockFlags::Run() {
  if (CGameDoor* door = Door(m_targetId)) {
    door->m_doorFlags = m_flags;
    door->PostObjectMessage(std::make_unique<CNetMessageDoorState>(door->m_id, uint8_t(door->IsOpen() ? 1 : 0),
                                                                    door->m_doorFlags, door->m_trapped,
                                                                    door->m_detected));
  } else if (CGameContainer* box = Container(m_targetId)) {
    box->SetFlags(m_flags);
    // The flags are read back from the container instead of passing on m_flags, so the message
    // carries what SetFlags left there.
    box->PostObjectMessage(
        std::make_unique<CNetMessageContainerState>(m_targetId, box->m_flags, box->m_trap[2], box->m_trap[3]));
  }
}

// ---- 42 highlight countdown

void CNetMessageSetHighlightTimer::Marshal(std::vector<uint8_t>& payload) const {
  // The signed countdown travels as its 16-bit pattern: -1 is written as 0xFFFF, and Unmarshal's
  // cast to int16_t turns it back into -1.
  payload = pl::WriteRefWord(m_targetId, uint16_t(m_countdown));
}

bool CNetMessageSetHighlightTimer::Unmarshal(std::span<const uint8_t> packet) {
  uint16_t ticks = 0;
  if (!pl::ReadRefWord(packet, TargetRule::kRequired, m_targetId, ticks)) return false;
  m_target = m_targetId;
  m_caller = m_callerId = -1;
  m_countdown = int16_t(ticks);
  return true;
}

void CNetMessageSetHighlightTimer::Run() {
  IAreaObjectServices& s = vortan::AreaObjectServices();
  // The flag is shared through the services and tells code reached from the setters that a
  // received countdown is being applied. Each path must come to the reset below, so do not return
  // early in between.
  s.m_bApplyingHighlightTimer = true;
  if (CGameDoor* door = Door(m_targetId))
    door->SetHighlightTimer(m_countdown);
  else if (CGameTrigger* region = Region(m_targetId))
    region->SetHighlightTimer(m_countdown);
  else if (CGameContainer* box = Container(m_targetId))
    box->SetHighlightTimer(m_countdown);
  s.m_bApplyingHighlightTimer = false;
}

// ---- 62 region state

void CNetMessageRegionState::Marshal(std::vector<uint8_t>& payload) const {
  payload.clear();
  Writer w;
  if (!w.Reference(m_targetId)) return;
  w.U32(m_flags);
  // Detected goes before trapped here, the reverse of the door and container state messages.
  // Unmarshal reads them in this order; swapping one side alone would exchange the two values
  // without any error.
  w.U16(m_detected);
  w.U16(m_trapped);
  payload = w.Take();
}

bool CNetMessageRegionState::Unmarshal(std::span<const uint8_t> packet) {
  Reader in(packet);
  int32_t t = -1;
  // The target is optional on reading, though Marshal refuses to write without one. Run does
  // nothing unless the ID resolves to a trigger.
  if (!in.Optional(t) || !in.U32(m_flags) || !in.U16(m_detected) || !in.U16(m_trapped)) return false;
  m_targetId = m_region = t;
  m_callerId = -1;
  return true;
}

void CNetMessageRegionState::Run() {
  CGameTrigger* region = Region(m_targetId);
  if (region == nullptr) return;
  // The region's fields are set directly and nothing is posted, so applying a received state does
  // not itself send another one.
  region->m_triggerFlags = m_flags;
  region->m_trapped = m_trapped;
  region->m_detected = m_detected;
}

// ---- 14 container state

void CNetMessageContainerState::Marshal(std::vector<uint8_t>& payload) const {
  payload.clear();
  Writer w;
  if (!w.Reference(m_targetId)) return;
  w.U32(m_flags);
  w.U16(m_trapped);
  w.U16(m_detected);
  payload = w.Take();
}

bool CNetMessageContainerState::Unmarshal(std::span<const uint8_t> packet) {
  Reader in(packet);
  int32_t t = -1;
  if (!in.Optional(t) || !in.U32(m_flags) || !in.U16(m_trapped) || !in.U16(m_detected)) return false;
  m_targetId = m_container = t;
  m_callerId = -1;
  return true;
}

void CNetMessageContainerState::Run() {
  CGameContainer* box = Container(m_targetId);
  if (box == nullptr) return;
  // Unlike the region, the container takes its state through its setters.
  box->SetFlags(m_flags);
  box->SetTrapped(m_trapped);
  box->SetTrapDetected(m_detected);
}

// ---- 12 container set item

void CNetMessageContainerSetItem::Marshal(std::vector<uint8_t>& payload) const {
  payload.clear();
  Writer w;
  if (!w.Reference(m_targetId)) return;
  // The slot, charges, wear and flags are written even when the item name is empty, which keeps
  // the layout the same for filling and for clearing a slot.
  w.U16(uint16_t(m_slot));
  w.U8(m_flag);
  w.ResNameText(m_item);
  for (uint16_t c : m_charges) w.U16(c);
  w.U16(m_wear);
  w.U32(m_itemFlags);
  payload = w.Take();
}

bool CNetMessageContainerSetItem::Unmarshal(std::span<const uint8_t> packet) {
  Reader in(packet);
  int32_t t = -1;
  uint16_t slot = 0;
  if (!in.Required(t) || !in.U16(slot) || !in.U8(m_flag) || !in.ResNameText(m_item) || !in.U16(m_charges[0]) ||
      !in.U16(m_charges[1]) || !in.U16(m_charges[2]) || !in.U16(m_wear) || !in.U32(m_itemFlags))
    return false;
  m_targetId = m_container = t;
  m_callerId = -1;
  // The slot travels as an unsigned word and gets its sign back here.
  m_slot = int16_t(slot);
  return true;
}

void CNetMessageContainerSetItem::Run() {
  CGameContainer* box = Container(m_targetId);
  if (box == nullptr) return;
  // A name that is not valid means that the slot is to be emptied, so null is passed to SetItem.
  CItemInstance* item = m_item.IsValid()
                            ? new CItemInstance(m_item, m_charges[0], m_charges[1], m_charges[2], m_wear, m_itemFlags)
                            : nullptr;
  box->SetItem(m_slot, item);
  // Flag 1 closes up the container's list and posts nothing; any other value leaves the slots as
  // they are and posts an update of the container.
  if (m_flag == 1)
    box->CompactItems();
  else
    box->PostObjectMessage(std::make_unique<CNetMessageContainerUpdate>(box->m_id));
  // The pointer is only compared with null, because the container has been given the item by now.
  // The slot reported is the one the message named, even if CompactItems has run since.
  if (item != nullptr) CheckDoubleClickScheduled(m_slot);
}

// ---- 13 container update

CNetMessageContainerUpdate::CNetMessageContainerUpdate(int32_t container, std::span<const uint8_t> record,
                                                       std::span<const uint8_t> itemRecords)
    : CGameMessage(container, container), m_target(container), m_caller(container) {
  ContainerRecord box;
  if (!box.Read(record)) {
    vortan::LogError("container update: a container record of %zu bytes is short of %zu", record.size(),
                     ContainerRecord::kSize);
    return;
  }
  // The slot count and the entries' slots are 16-bit, so the count is capped to fit them. Division
  // then gives the complete item records, ignoring a partial one at the end: a count of 5 with
  // bytes for 3 records becomes 3.
  size_t count = std::min<size_t>(box.itemCount, 0xFFFF);
  const size_t whole = itemRecords.size() / ItemFileRecord::kSize;
  if (count > whole) {
    vortan::LogError("container update: the record counts %u items, the item records hold %zu", box.itemCount, whole);
    count = whole;
  }
  m_slotCount = uint16_t(count);
  for (size_t i = 0; i < count; ++i) {
    ItemFileRecord item;
    // Unreadable or nameless records give no entry but still use up their index. Records A, empty,
    // B yield entries for slots 0 and 2 with a slot count of 3, so the gap survives.
    if (!item.Read(itemRecords.data() + i * ItemFileRecord::kSize, ItemFileRecord::kSize) || item.name[0] == 0)
      continue;
    NetItemEntry e;
    e.slot = uint16_t(i);
    std::copy(std::begin(item.name), std::end(item.name), e.name);
    std::copy(std::begin(item.usage), std::end(item.usage), e.usage);
    e.wear = item.wear;
    e.flags = item.flags;
    m_entries.push_back(e);
  }
}

void CNetMessageContainerUpdate::Marshal(std::vector<uint8_t>& payload) const {
  payload.clear();
  std::vector<NetItemEntry> fromBox;
  uint16_t count = m_slotCount;
  const std::vector<NetItemEntry>* entries = &m_entries;
  // In this mode the contents are taken from the container at the moment of writing, so changes
  // made since the message was created are included. If the container is gone, the payload stays
  // empty.
  if (m_bFromContainer) {
    CGameContainer* box = Container(m_targetId);
    if (box == nullptr || box->m_items.size() > 0xFFFF) return;
    count = uint16_t(box->m_items.size());
    // The count is at most 65535, so the 16-bit index reaches it and stops without wrapping.
    for (uint16_t i = 0; i < count; ++i)
      if (box->m_items[i] != nullptr) fromBox.push_back(EntryOf(i, *box->m_items[i]));
    entries = &fromBox;
  }
  if (entries->size() > 0xFFFF) return;
  Writer w;
  if (!w.Reference(m_targetId)) return;
  w.U16(count);
  // Two counts are needed because only filled slots are written. A container of 5 slots with items
  // in 1 and 4 sends 5, then 2, then those two entries; the reader takes the other slots as empty.
  w.U16(uint16_t(entries->size()));
  for (const NetItemEntry& e : *entries) {
    w.U16(e.slot);
    WriteEntryItem(w, e);
  }
  payload = w.Take();
}

bool CNetMessageContainerUpdate::Unmarshal(std::span<const uint8_t> packet) {
  Reader in(packet);
  int32_t t = -1;
  uint16_t count = 0, filled = 0;
  if (!in.Optional(t) || !in.U16(count) || !in.U16(filled)) return false;
  // Each entry takes at least its index and the record's fixed part.
  if (size_t(filled) * (2 + pl::kItemFixedSize) > in.Remaining()) return false;
  // Entries gather in a local list and the members are set only at the end, so a packet that fails
  // halfway leaves the message unchanged. The length check above also bounds how much is reserved.
  std::vector<NetItemEntry> entries;
  entries.reserve(filled);
  for (uint16_t i = 0; i < filled; ++i) {
    NetItemEntry e;
    CResRef name;
    if (!in.U16(e.slot) || !in.ResNameText(name) || !in.U16(e.usage[0]) || !in.U16(e.usage[1]) ||
        !in.U16(e.usage[2]) || !in.U16(e.wear) || !in.U32(e.flags))
      return false;
    std::copy(name.GetResRef(), name.GetResRef() + CResRef::kSize, e.name);
    // An entry beyond the slot count is dropped only after all its fields were read, which keeps
    // the reader in step for the next one. With a count of 4, slot 3 is the last one kept.
    if (e.slot < count) entries.push_back(e);
  }
  m_targetId = m_target = t;
  m_callerId = m_caller = -1;
  m_slotCount = count;
  m_entries = std::move(entries);
  m_bFromContainer = false;
  return true;
}

void CNetMessageContainerUpdate::Run() {
  CGameContainer* box = Container(m_targetId);
  // A message that takes its contents from the container has nothing of its own to apply.
  if (box == nullptr || m_bFromContainer) return;
  // Indexes the entries by slot; slots without one stay null and will be emptied. If two entries
  // name the same slot, the later one wins.
  std::vector<const NetItemEntry*> stated(m_slotCount, nullptr);
  for (const NetItemEntry& e : m_entries)
    if (e.slot < m_slotCount) stated[e.slot] = &e;
  // The larger size is used so that resize never cuts off items, which would delete them at once.
  // With 3 slots stated and 5 present, slots 3 and 4 are emptied through Discard and the list
  // keeps its 5 places.
  const size_t n = std::max<size_t>(m_slotCount, box->m_items.size());
  box->m_items.resize(n);
  for (size_t i = 0; i < n; ++i) {
    const NetItemEntry* e = i < stated.size() ? stated[i] : nullptr;
    std::unique_ptr<CItemInstance> item;
    if (e != nullptr)
      item = std::make_unique<CItemInstance>(CResRef(e->name), e->usage[0], e->usage[1], e->usage[2], e->wear,
                                             e->flags);
    std::unique_ptr<CItemInstance>& slot = box->m_items[i];
    // An equal item keeps its existing object, so pointers held to it elsewhere remain good.
    if (slot != nullptr && item != nullptr && !item->DiffersFrom(*slot)) continue;  // the old object stays
    // The old item must be moved out before the assignment, which would otherwise delete it
    // immediately instead of leaving it to the deferred deletion.
    Discard(std::move(slot));
    slot = std::move(item);
  }
  // Icon and listeners are served once, after all slots have their final contents.
  box->UpdateGroundIcon();
  vortan::AreaObjectServices().NotifyContainerChanged(box->m_id, -1, false);
}

// ---- 33 play sound

void CNetMessagePlaySound::Marshal(std::vector<uint8_t>& payload) const {
  Writer w;
  w.ReferenceOrNone(m_targetId);
  w.ResNameText(m_sound);
  // The channel is sent as one byte, so only its low eight bits reach the other side.
  w.U8(uint8_t(m_channel));
  w.U8(m_second);
  payload = w.Take();
}

bool CNetMessagePlaySound::Unmarshal(std::span<const uint8_t> packet) {
  Reader in(packet);
  int32_t target = -1;
  uint8_t channel = 0;
  if (!in.Optional(target) || !in.ResNameText(m_sound) || !in.U8(channel) || !in.U8(m_second)) return false;
  m_targetId = m_target = target;
  m_callerId = m_caller = -1;
  m_channel = channel;
  return true;
}

void CNetMessagePlaySound::Run() {
  CSound sound;
  sound.SetResRef(m_sound, 1, 1);
  if (!sound.GetLooping()) sound.SetReleaseWhenDone(true);
  // A target that resolves gives the sound its position, its area's slot and the message's
  // channel. Otherwise the sound plays without a position on channel 14, tied to the visible area
  // if there is one, and m_channel is not used.
  if (const CAreaObject* target = vortan::ResolveObject(m_targetId)) {
    sound.SetChannel(m_channel, target->m_pArea != nullptr ? target->m_pArea->m_nSlot : CSound::kNoArea);
    sound.PlayAt(target->m_pos.x, target->m_pos.y, 0, 0);
    return;
  }
  const CMerGame* game = vortan::GetGame();
  const CGameArea* area = game != nullptr ? game->GetVisibleArea() : nullptr;
  sound.SetChannel(14, area != nullptr ? area->m_nSlot : CSound::kNoArea);
  sound.Play(0);
}
