// Containers: construction from the area file, ground piles, item access, the per-frame update, the catch-up on time and effects.
#include "area/Containers.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "area/AreaObjectKinds.h"
#include "area/AreaRecordBlocks.h"
#include "area/AreaSetUp.h"
#include "area/GameArea.h"
#include "area/objects/ObjectServices.h"
#include "effects/CActiveEffect.h"
#include "framework/core/C2DATable.h"
#include "framework/resources/TableResources.h"
#include "game/GameServices.h"
#include "game/GameVariables.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "rules/records/CItemInstance.h"
#include "rules/tables/CStoreData.h"

namespace {

// Builds containers from area-file records or as run-time ground piles, then runs their items,
// traps, upkeep and effects. Both creation functions fill the object first and hand it to
// Register, which gives it an id and places it in the area, or deletes it. From then on m_id is
// the key for messages, triggers and notifications. Item lists own their entries and may hold null
// ones until they are compacted, so most readers test for null. Removal is deferred: code sets
// m_bDelete, and the next Update takes the object out of the area and registry and deletes it.
IAreaObjectServices& Services() { return vortan::AreaObjectServices(); }

// An item of this type has a store under its own resref, which AdvanceTime opens when a pile
// decays.
constexpr uint16_t kBagItemType = 36;
const CResRef kGold("MISC07");

// A treasure-table row as an item: column 0 the name, columns 1 to 4 the
// three charge counts and the wear ("%hi"), column 5 the flags ("%d").
CItemInstance* RowItem(const C2DATable& table, int16_t row) {
  // The caller owns the returned item; null means the name column held no valid resref. Cells that
  // sscanf can't parse leave the zero set beforehand, and a cell of -1 ends up as 65535 through
  // the uint16_t casts.
  const CString& name = table.GetAt(CPoint(0, row));
  short v[4] = {};
  for (int c = 0; c < 4; ++c) std::sscanf(table.GetAt(CPoint(c + 1, row)).GetString(), "%hi", &v[c]);
  int flags = 0;
  std::sscanf(table.GetAt(CPoint(5, row)).GetString(), "%d", &flags);
  const CResRef ref(name);
  if (!ref.IsValid()) return nullptr;
  return new CItemInstance(ref, uint16_t(v[0]), uint16_t(v[1]), uint16_t(v[2]), uint16_t(v[3]), uint32_t(flags));
}

// Publishes the container's id to scripts under its name. A name that is empty or only spaces gets
// no variable. Leading spaces count only for this test: the text handed to SetName still includes
// them.
void EnterName(CGameArea* area, const uint8_t* name32, int32_t id) {
  size_t start = 0;
  while (start < 32 && name32[start] == ' ') ++start;
  if (start == 32 || name32[start] == 0) return;
  CGameVariable v;
  // The 32-byte field need not end in a zero, so the length is capped with strnlen.
  v.SetName(std::string_view(reinterpret_cast<const char*>(name32), strnlen(reinterpret_cast<const char*>(name32), 32)));
  v.m_intValue = id;
  area->m_scriptNames.SetVariable(v);
}

// Takes charge of c: on false it has already been deleted, and the caller must drop its pointer.
// m_pos must be set beforehand, because AddToArea places the object there.
bool Register(CGameContainer* c, CGameArea* area) {
  int32_t id = -1;
  CObjectRegistry::Add(id, c);
  // The id is still -1 after Add when the registry took no entry.
  if (id == -1) {
    delete c;
    return false;
  }
  c->m_id = id;
  c->m_objectSpec.m_Instance = id;
  c->AddToArea(area, c->m_pos, 0, 1);
  return true;
}

// Without a game the clock reads 0, so item expiry can still be computed.
uint32_t GameTime() {
  CMerGame* game = vortan::GetGame();
  return game != nullptr ? game->GetWorldTimer().GetCurrentTime() : 0;
}

// The first of the three usage counts serves as the stack size; gold amounts are read from it too.
uint16_t Quantity(const CItemInstance& item) {
  ItemFileRecord rec;
  item.GetFileRecord(rec);
  return rec.usage[0];
}

bool InSession() { return vortan::SessionActive(vortan::CurrentGameServices()); }

CScriptObjectSpec SpecOf(int32_t id) {
  CScriptObjectSpec spec;
  spec.m_Instance = id;
  return spec;
}

}  // namespace

namespace vortan {

CGameContainer* CreateContainer(CGameArea* area, const uint8_t* record, const uint8_t* vertices,
                                uint16_t vertexCount, const uint8_t* items, uint32_t itemCount) {
  ContainerRecord r;
  if (record == nullptr || !r.Read(std::span<const uint8_t>(record, ContainerRecord::kSize))) return nullptr;
  auto* c = new CGameContainer();
  const bool pile = r.type == CGameContainer::kGroundPile;
  // An all-zero box is replaced by the 16 by 12 cell holding the point. For x = 100, y = 50 that
  // gives columns 96 to 111 and rows 48 to 59.
  if (pile && r.box[0] == 0 && r.box[1] == 0 && r.box[2] == 0 && r.box[3] == 0) {
    r.box[0] = uint16_t((r.x / 16) * 16);
    r.box[2] = uint16_t((r.x / 16 + 1) * 16 - 1);
    r.box[1] = uint16_t((r.y / 12) * 12);
    r.box[3] = uint16_t((r.y / 12 + 1) * 12 - 1);
  }
  c->m_containerType = r.type;
  // The record's right and bottom edges are inclusive while the CRect's are exclusive, hence the +
  // 1. Widening to int32_t first keeps an edge of 65535 from wrapping to 0.
  c->m_bounds = CRect(r.box[0], r.box[1], int32_t(r.box[2]) + 1, int32_t(r.box[3]) + 1);
  std::memcpy(c->m_name, r.name, 32);
  c->m_scriptName = CString(std::string(reinterpret_cast<const char*>(r.name), strnlen(reinterpret_cast<const char*>(r.name), 32)).c_str());
  c->m_objectSpec.m_name = c->m_scriptName;
  c->m_location = CPoint(r.x, r.y);
  c->m_nLockDifficulty = r.lockDifficulty;
  c->m_flags = r.flags;
  c->m_trap[0] = r.trapDetect;
  c->m_trap[1] = r.trapRemove;
  c->m_trap[2] = r.trapped;
  c->m_trap[3] = r.detected;
  c->m_launch = CPoint(r.launchX, r.launchY);
  c->m_trapScript = CResRef(r.script);
  // Slot 0 holds the trap script, and is filled only if the record names one.
  if (c->m_trapScript.IsValid()) c->m_scripts[0] = new CScript(c->m_trapScript, false);
  c->m_value56 = r.value56;
  std::memcpy(c->m_text58, r.text58, 32);
  c->m_keyItem = CResRef(r.key);
  c->m_value80 = r.value80;
  c->m_nLockpickString = r.value84;

  // Outline, simplified as it is read.
  if (vertices != nullptr && RangeInside(r.firstVertex, r.vertexCount, vertexCount)) {
    // Each vertex is two little-endian 16-bit values, x then y. The size_t arithmetic keeps the
    // byte offset from overflowing.
    for (uint32_t i = 0; i < r.vertexCount; ++i) {
      const uint8_t* v = vertices + (size_t(r.firstVertex) + i) * 4;
      c->m_outline.push_back(CPoint(uint16_t(v[0] | (v[1] << 8)), uint16_t(v[2] | (v[3] << 8))));
    }
  }
  // SimplifyOutline works in place and returns how many points remain; the resize cuts off the
  // leftovers.
  c->m_outline.resize(SimplifyOutline(c->m_outline.data(), c->m_outline.size()));

  // Items; a "T2" name is a treasure table.
  bool changed = false;
  if (items != nullptr && RangeInside(r.firstItem, r.itemCount, itemCount)) {
    for (uint32_t i = 0; i < r.itemCount; ++i) {
      ItemFileRecord item;
      if (!item.Read(items + (size_t(r.firstItem) + i) * ItemFileRecord::kSize, ItemFileRecord::kSize)) continue;
      if (item.name[0] == 'T' && item.name[1] == '2') {
        C2DATable t;
        vortan::Load2DA(t, CResRef(item.name));
        // Rows without a usable item are skipped, so a table may yield fewer items than it has
        // rows, or none.
        for (int16_t row = 0; row < t.m_nSizeY; ++row) {
          std::unique_ptr<CItemInstance> made(RowItem(t, row));
          if (made && made->GetItemName().IsValid()) c->m_items.push_back(std::move(made));
        }
        continue;
      }
      if (item.name[0] == 0) continue;
      // An item whose file is missing keeps its name (its holder saves it
      // as it was read); one left with no name at all is dropped.
      auto made = std::make_unique<CItemInstance>(item);
      if (!made->GetItemName().IsValid()) continue;
      // The constructed item can end up under another name than the record gave. Noting that here
      // lets the session host queue the container for sending once it has an id.
      if (!(made->GetItemName() == CResRef(item.name))) changed = true;
      c->m_items.push_back(std::move(made));
    }
  }

  // A pile stands at the middle of its box, other containers at their recorded point. The - 1
  // turns the exclusive edge back into the inclusive one: 96 and 112 give (96 + 112 - 1) / 2 =
  // 103.
  c->m_pos = pile ? CPoint((c->m_bounds.left + c->m_bounds.right - 1) / 2, (c->m_bounds.top + c->m_bounds.bottom - 1) / 2)
                  : c->m_location;
  // The icons come from the item list, so this has to follow the item loop.
  if (pile) c->UpdateGroundIcon();
  if (!Register(c, area)) return nullptr;
  // Set after Register so that these values hold whatever placing the object did to the flags. A
  // container from the file is not new, unlike a run-time pile.
  c->m_bDelete = 0;
  c->m_bNew = 0;
  if (changed && area != nullptr && SessionHost(CurrentGameServices())) area->m_containersToSend.AddTail(c->m_id);
  EnterName(area, r.name, c->m_id);
  return c;
}

// The pile has no items, name or script, so no script variable is entered for it. m_bNew stays set
// until the first Update or AdvanceTime. Null means registration failed and the pile is gone.
CGameContainer* CreateGroundPile(CGameArea* area, const CRect& rect) {
  auto* c = new CGameContainer();
  c->m_containerType = CGameContainer::kGroundPile;
  c->m_bounds = rect;
  c->m_pos = CPoint((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
  c->m_location = c->m_pos;
  // AddEffect reads this value, like 0, as having no lockpick text of its own.
  c->m_nLockpickString = 0xFFFFFFFF;
  if (!Register(c, area)) return nullptr;
  c->m_bDelete = 0;
  c->m_bNew = 1;
  return c;
}

// Keeps the order of the remaining items but shifts their indices down. It neither refreshes icons
// nor notifies anyone; the member function of the same name adds that.
void CompactItems(CGameContainer& container) {
  auto& items = container.m_items;
  items.erase(std::remove(items.begin(), items.end(), nullptr), items.end());
}

}  // namespace vortan

CGameContainer::~CGameContainer() = default;

// Containers belong to their area alone: the registry entry and the object
// go together. The caller must not touch the object afterwards.
void CGameContainer::RemoveFromArea() {
  CAreaObject::RemoveFromArea();
  // m_id has to be read before the object is deleted.
  CObjectRegistry::Remove(m_id);
  delete this;
}

// A container never blocks saving, so the text reference is set to none.
bool CGameContainer::CanSaveGame(uint32_t& outStrref, uint8_t forRest, uint8_t checkBattles) {
  (void)forRest, (void)checkBattles;
  outStrref = 0xFFFFFFFF;
  return true;
}

// --- Items.

CItemInstance* CGameContainer::GetItem(int16_t index) {
  if (index < 0 || size_t(index) >= m_items.size()) return nullptr;
  CItemInstance* item = m_items[size_t(index)].get();
  if (item == nullptr) return nullptr;
  const uint16_t expiry = item->GetWear();
  // Wear 0 means the item doesn't expire. At game time 45000 the limit is 45000 / 4500 + 255 =
  // 265, so an item with wear 265 has expired and one with 266 has not.
  if (expiry != 0 && expiry <= GameTime() / 4500 + 255) {
    CResRef replacement;
    item->GetReplacementItem(replacement);
    if (replacement.IsValid()) {
      ItemFileRecord rec;
      item->GetFileRecord(rec);
      // The replacement inherits charges and flags but gets wear 0, so it does not expire in turn.
      m_items[size_t(index)].reset(
          new CItemInstance(replacement, rec.usage[0], rec.usage[1], rec.usage[2], 0, rec.flags));
      return m_items[size_t(index)].get();
    }
    m_items.erase(m_items.begin() + index);
    return nullptr;
  }
  return item;
}

int16_t CGameContainer::FindItemByResRef(const CResRef& name) const {
  // The bound keeps the index within int16_t, since -1 is reserved for not found.
  for (size_t i = 0; i < m_items.size() && i < 0x7FFF; ++i)
    if (m_items[i] && m_items[i]->GetResRef() == name) return int16_t(i);
  return -1;
}

// A stackable item counts with its quantity and any other as one: a stack of 20 plus a single
// unstackable item of that name would give 21.
int16_t CGameContainer::CountItemsByResRef(const CResRef& name) const {
  int32_t total = 0;
  for (const auto& item : m_items) {
    if (!item || !(item->GetResRef() == name)) continue;
    total += item->GetMaxStackable() > 1 ? Quantity(*item) : 1;
  }
  return int16_t(total);
}

int32_t CGameContainer::GetItemCount() const {
  return int32_t(std::count_if(m_items.begin(), m_items.end(), [](const auto& item) { return item != nullptr; }));
}

bool CGameContainer::HasItemOfType(uint16_t type) const {
  return std::any_of(m_items.begin(), m_items.end(), [type](const auto& item) { return item && item->GetItemType() == type; });
}

// An item must carry all bits of mask, not just one. With skipFlagged nonzero, items with bit 0x1
// are passed over; AdvanceTime treats that same bit as critical.
bool CGameContainer::HasItemWithFlags(uint32_t mask, uint32_t skipFlagged) const {
  for (const auto& item : m_items) {
    if (!item) continue;
    const uint32_t flags = item->GetItemFlags();
    if (skipFlagged != 0 && (flags & 0x1) != 0) continue;
    if ((flags & mask) == mask) return true;
  }
  return false;
}

// Takes ownership of item on both paths. With send 0 it joins the end of the list and slot and
// flag are ignored. Otherwise its data goes out in a message, the object is deleted, and this list
// is left as it was.
bool CGameContainer::AddItem(CItemInstance* item, int32_t flag, int32_t slot, uint32_t send) {
  if (item == nullptr) return true;
  if (send == 0) {
    m_items.emplace_back(item);
    m_bItemsChanged = 1;
    return true;
  }
  ItemFileRecord rec;
  item->GetFileRecord(rec);
  delete item;
  Services().SendContainerSetItem(m_id, CResRef(rec.name), rec.usage, rec.wear, rec.flags, int16_t(slot),
                                  uint8_t(flag));
  return true;
}

void CGameContainer::AddItem(const ItemRecord& item, int32_t count, int32_t limit, int32_t flag) {
  (void)count, (void)limit;
  ItemFileRecord rec;
  if (!rec.Read(item.data(), uint32_t(item.size())) || rec.name[0] == 0) return;
  // The flag argument becomes send here: 0 adds the item directly, any other value goes by
  // message.
  AddItem(new CItemInstance(rec), 1, 0x7FFF, uint32_t(flag));
}

// Takes ownership of item and destroys the one it replaces. A null item leaves an empty entry, so
// other indices stay valid until CompactItems runs. An index outside the list appends.
void CGameContainer::SetItem(int16_t index, CItemInstance* item) {
  if (index >= 0 && size_t(index) < m_items.size())
    m_items[size_t(index)].reset(item);
  else
    m_items.emplace_back(item);
  UpdateGroundIcon();
  Services().NotifyContainerChanged(m_id, index, false);
  // In a session only the side that controls the container sends its state.
  if (InSession() && IsControlledHere()) Services().SendContainerUpdate(m_id);
}

int32_t CGameContainer::TakeGold() {
  int32_t total = 0;
  for (auto it = m_items.begin(); it != m_items.end();) {
    if (*it && (*it)->GetResRef() == kGold) {
      total += Quantity(**it);
      // erase returns the following entry, so the iterator advances only in the other branch.
      it = m_items.erase(it);
    } else {
      ++it;
    }
  }
  UpdateGroundIcon();
  return total;
}

// Splits the amount into stacks of at most kGoldStack, one message each; two and a half stacks'
// worth sends two full ones and a half. Zero or a negative amount sends nothing.
void CGameContainer::SpawnGoldItem(int32_t amount) {
  while (amount > 0) {
    const int32_t quantity = std::min<int32_t>(amount, int32_t(kGoldStack));
    const uint16_t charges[3] = {uint16_t(quantity), 0, 0};
    Services().SendContainerSetItem(m_id, kGold, charges, 0, 0, 0x7FFF, 1);
    amount -= quantity;
  }
}

// Shows the first three items present, skipping empty entries, so the list need not be compacted
// first. Call it after a pile's items change, or the icons keep showing the old ones.
void CGameContainer::UpdateGroundIcon() {
  if (m_containerType != kGroundPile) return;
  m_nGroundIcons = 0;
  for (const auto& item : m_items) {
    if (m_nGroundIcons >= 3) break;
    if (!item) continue;
    CResRef icon;
    item->GetGroundIcon(icon);
    CVidCell& cell = m_groundIcons[m_nGroundIcons++];
    cell.SetResRef(icon);
    cell.SequenceSet(0);
    cell.FrameSet(0);
  }
}

void CGameContainer::CompactItems() {
  // In a session a container controlled elsewhere is left alone, so indices don't shift on one
  // side only.
  if (InSession() && !IsControlledHere()) return;
  vortan::CompactItems(*this);
  UpdateGroundIcon();
  Services().NotifyContainerChanged(m_id, -1, true);
  if (InSession()) Services().SendContainerUpdate(m_id);
}

// --- State and trap.

void CGameContainer::SetHighlightTimer(int16_t value) {
  // The comparison must come before the assignment. A value that arrived by message is stored
  // without being sent again, which would otherwise bounce between players.
  if (value != m_nHighlightCountdown && !Services().ApplyingReceivedMessage()) Services().SendHighlightTimer(m_id, value);
  m_nHighlightCountdown = value;
}

void CGameContainer::FireTrap(const CScriptObjectSpec& opener) {
  if (m_trap[2] == 0) return;
  // The trigger is added while the trap is still set. A trap without the reset flag is then
  // disarmed, and the new state is sent.
  Services().AddTrigger(m_id, kTriggerOpened, opener);
  if ((m_flags & kFlagTrapResets) == 0) {
    m_trap[2] = 0;
    Services().SendContainerState(m_id, m_flags, m_trap[2], m_trap[3]);
  }
}

// --- Upkeep.

void CGameContainer::Update() {
  // Rebuilds the container by writing its current state as an area record and creating a fresh one
  // from it. The new object gets its own id and takes over the script name, while this one is
  // marked for deletion just below.
  if (m_bRebuild) {
    m_bRebuild = 0;
    CAreaRecordBlocks blocks;
    WriteAreaRecord(blocks);
    const uint32_t items = uint32_t(blocks.blocks[0].size() / kItemRecordSize);
    const uint16_t vertices = uint16_t(std::min<size_t>(blocks.blocks[1].size() / 4, 0xFFFF));
    vortan::CreateContainer(m_pArea, blocks.record.data(), blocks.blocks[1].empty() ? nullptr : blocks.blocks[1].data(),
                            vertices, blocks.blocks[0].empty() ? nullptr : blocks.blocks[0].data(), items);
    m_bDelete = 1;
  }
  if (m_bDelete || m_bDeleteRequested) {
    RemoveFromArea();  // leaves the area, the registry, and deletes this
    return;
  }
  m_bNew = 0;
  m_bItemsChanged = 0;
  if (Services().ExpireTrapHighlights() && m_nHighlightCountdown > 0) --m_nHighlightCountdown;
  AIUpdate();
}

bool CGameContainer::AdvanceTime(uint32_t ticks) {
  m_bNew = 0;
  if (Services().ExpireTrapHighlights())
    m_nHighlightCountdown = int16_t(std::max<int64_t>(0, int64_t(m_nHighlightCountdown) - int64_t(ticks)));
  // Only ground piles left for more than a day decay, unless flagged against it. Bags and critical
  // items stay; the rest are destroyed with the old list.
  if (ticks > CGameArea::kTicksPerDay && m_containerType == kGroundPile && (m_flags & kFlagNoDecay) == 0) {
    // The loop below dereferences each entry without a null test, so empty ones have to go first.
    vortan::CompactItems(*this);
    ItemList kept;
    for (auto& item : m_items) {
      if (item->GetItemType() == kBagItemType) {
        // The bag stays; of its own store only the critical items survive,
        // and they come out into the pile.
        CStoreData store(item->GetResRef());
        if (store.IsValid()) {
          for (int32_t i = 0; i < store.GetSaleCount(); ++i) {
            const StoreSaleEntry* e = store.GetSaleEntry(i);
            if (e == nullptr) continue;
            ItemFileRecord rec;
            // The entry is copied into a record before DecrementSaleItem changes it.
            std::memcpy(rec.name, e->name, 8);
            rec.wear = e->wear;
            std::copy(e->usage, e->usage + 3, rec.usage);
            rec.flags = e->flags;
            auto inner = std::make_unique<CItemInstance>(rec);
            if ((inner->GetItemFlags() & 1) != 0) kept.push_back(std::move(inner));
            store.DecrementSaleItem(i, true);
          }
          // Emptied entries are cleared only after the loop, so that index i keeps its meaning
          // while it runs.
          store.RemoveEmptyEntries();
          store.Write();
        }
        kept.push_back(std::move(item));
      } else if ((item->GetItemFlags() & 1) != 0) {
        kept.push_back(std::move(item));
      }
    }
    m_items.swap(kept);
    UpdateGroundIcon();
    // The empty pile is only marked; the next Update deletes it, so the caller can still use it
    // after this returns.
    if (m_items.empty()) m_bDelete = 1;
  }
  return true;
}

// --- Effects aimed at the container.

void CGameContainer::AddEffect(CActiveEffect* effect, int nesting) {
  if (effect == nullptr) return;
  IAreaObjectServices& s = Services();
  switch (effect->m_opcode) {
    case 177:
      if (CActiveEffect* inner = vortan::LoadNestedEffect(s, *effect, nesting)) AddEffect(inner, nesting + 1);
      break;
    case 125:
      // Any lock difficulty but 100 simply opens. At 100 the lock opens only if no key item is
      // set; with a key it stays shut and the container's own text, or the default one, is shown.
      if (m_nLockDifficulty != 100) {
        m_flags &= ~kFlagLocked;
        s.SendContainerState(m_id, m_flags, m_trap[2], m_trap[3]);
      } else if (!m_keyItem.IsValid()) {
        if (!IsLocked()) s.DisplayTextRef(kNotLockedText, 0xD7C8A0);
        s.SendObjectFlags(m_id, m_flags & ~kFlagLocked);
        m_flags &= ~kFlagLocked;
      } else {
        const bool none = m_nLockpickString == 0 || m_nLockpickString == 0xFFFFFFFF;
        s.DisplayTextRef(none ? kUnlockFailText : m_nLockpickString, 0xD7C8A0);
      }
      break;
    case 150: {
      if (m_trap[2] == 0) break;
      bool found = false;
      // A trap is found only if not yet detected and its detection value is below 100; 100 or more
      // stays hidden.
      if (m_trap[3] == 0 && m_trap[0] < 100) {
        if (vortan::ResolveObject(effect->m_sourceId) != nullptr)
          s.AddTrigger(m_id, kTriggerTrapFound, SpecOf(effect->m_sourceId));
        m_trap[3] = 1;
        found = true;
        if (s.EffectTextLevel() & 0x10) s.DisplayTextRef(kTrapFoundText, 0xD7C8A0);
        if (s.AutoPauseState() & 0x400) s.RequestPause(kTrapPauseText, m_id);
        s.SendContainerState(m_id, m_flags, m_trap[2], m_trap[3]);
      }
      // This also runs for a trap detected earlier, so a repeated effect restarts its highlight.
      if (m_trap[3] != 0) SetHighlightTimer(kHighlightTicks);
      if (found) s.SendContainerState(m_id, m_flags, m_trap[2], m_trap[3]);
      break;
    }
    case 146:
      // A nonzero m_param2 casts at once through a message; 0 queues a spell action on the
      // container instead. The point version below makes the same choice.
      if (effect->m_param2 != 0)
        s.CastSpellMessage(effect->m_sourceId, effect->m_resource, m_id);
      else
        s.QueueSpellAction(m_id, 113, effect->m_resource, m_id, CPoint(-1, -1));
      break;
    case 148:
      if (effect->m_param2 != 0)
        s.CastSpellAtPoint(m_id, effect->m_resource, effect->m_sourcePoint, effect->m_targetPoint);
      else
        s.QueueSpellAction(m_id, 114, effect->m_resource, -1, effect->m_targetPoint);
      break;
    case 67: s.CreateCreatureAt(*effect, *this, effect->m_targetPoint); break;
    case 127: s.SummonCreaturesFromTable(*effect, *this); break;
    case 273:
      if (m_pArea != nullptr) s.SendAreaEffectMessage(m_pArea->m_resRef, effect->m_resource);
      break;
    default: break;
  }
  delete effect;
}
