// Stores held by the game: reference-counted open stores, the transaction frame between machines, the transactions and the item tint.
#include <cstring>
#include <functional>
#include <memory>

#include "creature/GameSprite.h"
#include "creature/ItemCheckSeam.h"
#include "effects/CActiveEffect.h"
#include "framework/core/Log.h"
#include "game/GameMessages_local.h"
#include "game/GameServices.h"
#include "game/ItemStacks_local.h"
#include "rules/tables/ItemWorldSeam.h"
#include "game/MerGame.h"
#include "game/StoreMessages.h"
#include "game/StoreScreenSeam.h"
#include "game/WorldScreenSeam.h"
#include "net/MultiplayerSession.h"
#include "net/NetMessages.h"
#include "rules/records/CItemInstance.h"
#include "rules/tables/CStoreData.h"

namespace {

// Compares the eight name bytes as CopyTo gives them, with no case folding at this point.
bool SameName(const CResRef& a, const CResRef& b) {
  uint8_t na[8], nb[8];
  a.CopyTo(na);
  b.CopyTo(nb);
  return std::memcmp(na, nb, 8) == 0;
}

// A working copy that did not load a current "STOR" "V1.0" image.
bool IsStale(const CStoreData& copy) {
  return std::memcmp(copy.GetSignature(), "STOR", 4) != 0 || std::memcmp(copy.GetVersion(), "V1.0", 4) != 0;
}

}  // namespace

// ---- the open stores ----

void CMerGame::OpenStore(const CResRef& name, uint8_t flush) {
  // The whole table is searched for the name before a free slot is taken. Without that order one
  // store could sit in two slots, each with its own stock and count.
  for (int32_t i = 0; i < kStores; ++i)
    if (m_stores[i] != nullptr && SameName(m_stores[i]->GetResRef(), name)) {
      // Writing the open store back first lets a Load of the same name that follows see its
      // present stock; the host's transactions depend on this.
      if (flush != 0) m_stores[i]->Write();
      ++m_storeRefCounts[i];
      return;
    }
  // When all slots are taken the loop runs out and nothing is opened or counted, so FindOpenStore
  // answers null for that name and a later release finds nothing to do.
  for (int32_t i = 0; i < kStores; ++i) {
    if (m_stores[i] != nullptr) continue;
    auto* store = new CStoreData(name);
    // A store without a valid name after construction is dropped, and the slot stays free.
    if (!store->GetResRef().IsValid()) {
      delete store;
      return;
    }
    store->RemoveEmptyEntries();
    m_stores[i] = store;
    m_storeRefCounts[i] = 1;
    return;
  }
}

void CMerGame::ReleaseStore(const CResRef& name) {
  for (int32_t i = 0; i < kStores; ++i) {
    if (m_stores[i] == nullptr || !SameName(m_stores[i]->GetResRef(), name)) continue;
    // A stray release of a store held without a reference left changes
    // nothing: writing it back and freeing it would pull it from under the
    // screen that shows it.
    if (m_storeRefCounts[i] == 0) return;
    // The last reference writes the stock back before the object is freed, otherwise changes made
    // while it was open would be lost. With a count of 2, say a screen and a client, the first
    // release just lowers it to 1 and the store stays open.
    if (m_storeRefCounts[i] == 1) {
      m_stores[i]->Write();
      delete m_stores[i];
      m_stores[i] = nullptr;
      m_storeRefCounts[i] = 0;
    } else {
      --m_storeRefCounts[i];
    }
    return;
  }
}

// The pointer is borrowed from the table and dies with the last ReleaseStore of that name, so it
// must not be kept beyond the reference that covers it.
CStoreData* CMerGame::FindOpenStore(const CResRef& name) const {
  for (int32_t i = 0; i < kStores; ++i)
    if (m_stores[i] != nullptr && SameName(m_stores[i]->GetResRef(), name)) return m_stores[i];
  return nullptr;
}

// ---- the transaction frame ----

// Runs one transaction on a store name. `step` decides on the working copy
// and changes `target` (the copy alone, or the open store on the host;
// null when the host's table had no room for it) and answers whether the
// store changed; the messages it wants posted go into `messages`. False
// when a client could not fetch the host's store.
bool CMerGame::RunStoreTransaction(const CResRef& name, bool changes, const StoreStep& step) {
  const vortan::GameServices s = vortan::CurrentGameServices();
  std::vector<std::unique_ptr<CNetMessage>> messages;
  CStoreData copy;
  // Outside a session the working copy is also the target. It is written back just when the step
  // reports a change and the caller asked for changes, and the collected messages are dropped
  // unposted.
  if (!vortan::SessionActive(s)) {
    copy.Load(name);
    if (step(copy, &copy, messages) && changes) copy.Write();
    return true;
  }
  if (vortan::SessionHost(s)) {
    // The flush makes an already open store write itself first, so the copy loaded next has its
    // current stock. The step then decides on that copy but changes the open store.
    OpenStore(name, 1);
    copy.Load(name);
    step(copy, FindOpenStore(name), messages);
    for (auto& m : messages) vortan::detail::PostGameMessage(*this, std::move(m));
    // Balances the OpenStore above. A store opened just for this transaction is written back and
    // freed here, while one that was open before returns to its former count.
    ReleaseStore(name);
    return true;
  }
  copy.Load(name);
  bool held = false;
  // The client's cached store is no longer current, so the host's is requested and loaded again.
  // When that fails the client leaves the session, and the step has not run.
  if (IsStale(copy)) {
    if (s.handler == nullptr || !s.handler->RequestResource(name.ToString().GetString(), CStoreData::kResourceType,
                                                            true, true)) {
      vortan::LogWarn("store %s: the host's copy could not be fetched; leaving the session",
                      name.ToString().GetString());
      s.session->Leave(true);
      return false;
    }
    copy.Load(name);
    // From here the store counts as held on the host: no open message is posted for it, but the
    // closing one is, even when the step changes nothing.
    held = true;
  }
  // A client has no target, so the step may touch just its working copy; the real change is made
  // by the messages on the host.
  const bool changed = step(copy, nullptr, messages);
  // A change decided on a cached copy still needs the store open on the host, because a stock
  // message changes nothing in the host's table when the store is not open there.
  if (changed && !held) {
    vortan::detail::PostGameMessage(*this, std::make_unique<CNetMessageOpenStore>(name));
    held = true;
  }
  // The order is open, changes, close. A recharged item, for example, posts open, take, add and
  // close; closing earlier could free the store before its changes arrive.
  for (auto& m : messages) vortan::detail::PostGameMessage(*this, std::move(m));
  // The client's cached store does not contain the change, so it is marked stale and the next
  // transaction fetches the host's.
  if (changed) CStoreData::DemandResource(name);
  if (held) vortan::detail::PostGameMessage(*this, std::make_unique<CNetMessageCloseStore>(name));
  return true;
}

namespace {

namespace pl = vortan::payload;

std::vector<uint8_t> StoreNamePayload(const CResRef& store) {
  pl::Writer w;
  w.RawResName(store);
  return w.Take();
}

bool ReadStoreNameOnly(std::span<const uint8_t> packet, CResRef& store) {
  pl::Reader in(packet);
  // Read into a local first, so a packet that is too short leaves the caller's name as it was.
  CResRef name;
  if (!in.RawResName(name)) return false;
  store = name;
  return true;
}

}  // namespace

void CNetMessageOpenStore::Marshal(std::vector<uint8_t>& payload) const { payload = StoreNamePayload(m_store); }
bool CNetMessageOpenStore::Unmarshal(std::span<const uint8_t> packet) {
  // The wire form holds no object reference, so a received message gets -1 for both.
  m_targetId = m_callerId = -1;
  return ReadStoreNameOnly(packet, m_store);
}
void CNetMessageCloseStore::Marshal(std::vector<uint8_t>& payload) const { payload = StoreNamePayload(m_store); }
bool CNetMessageCloseStore::Unmarshal(std::span<const uint8_t> packet) {
  m_targetId = m_callerId = -1;
  return ReadStoreNameOnly(packet, m_store);
}

void CNetMessageOpenStore::Run() {
  CMerGame* game = vortan::GetGame();
  // Takes one reference for the client, without a flush; CNetMessageCloseStore::Run gives it back.
  // The two must come in pairs, or the store stays open or is released too early.
  if (game != nullptr && vortan::SessionHost(vortan::CurrentGameServices())) game->OpenStore(m_store, 0);
}

void CNetMessageCloseStore::Run() {
  CMerGame* game = vortan::GetGame();
  if (game != nullptr && vortan::SessionHost(vortan::CurrentGameServices())) game->ReleaseStore(m_store);
}

// ---- stock messages on the receiving machine ----

bool CNetMessageStoreStock::ReadStoreName(pl::Reader& in) {
  CResRef name;
  if (!in.RawResName(name)) return false;
  m_store = name;
  m_targetId = m_callerId = -1;
  return true;
}

void CNetMessageStoreStock::Run() {
  const vortan::GameServices s = vortan::CurrentGameServices();
  CMerGame* game = vortan::GetGame();
  // The sender of a stock change has m_bReceived false and stops here, which keeps it from
  // applying its own change twice. Markup messages set the flag in their constructor and so run on
  // the sender too.
  if (!m_bReceived || game == nullptr) return;
  if (vortan::SessionHost(s)) {
    // Not open: the host has nothing to change; the screen below still
    // follows.
    if (CStoreData* open = game->FindOpenStore(m_store)) Apply(*open, true);
  } else if (vortan::SessionActive(s)) {
    // A client's copy is only a cache of the host's: marked stale, the next
    // transaction or store screen fetches the host's current one.
    CStoreData::DemandResource(m_store);
  }
  vortan::IStoreScreen& screen = vortan::StoreScreen();
  const bool markups = GetSubtype() == CNetMessageStoreMarkups::kSubtype;
  CStoreData* shown = screen.GetShownStore();
  CStoreData* group = screen.GetShownGroupStore();
  const bool onShown = shown != nullptr && SameName(shown->GetResRef(), m_store);
  // When both sides of the screen show the same store, a stock change goes to the first copy
  // alone, while new markups go to both.
  const bool onGroup = group != nullptr && SameName(group->GetResRef(), m_store) && (markups || !onShown);
  if (onShown) Apply(*shown, false);
  if (onGroup) Apply(*group, false);
  // The two panels are rebuilt separately: a stock change refreshes the panel whose copy took it,
  // and markups refresh both panels as soon as either side shows the store.
  if (onShown || (markups && onGroup)) {
    screen.UpdateStoreItems();
    screen.UpdateStoreCost();
  }
  if (onGroup || (markups && onShown)) {
    screen.UpdateGroupItems();
    screen.UpdateGroupCost();
  }
}

// The layout is 8 name bytes, 20 record bytes and 4 flag bytes, 32 in all. Unmarshal reads them in
// the same order, so both must change together.
void CNetMessageStoreAddItem::Marshal(std::vector<uint8_t>& payload) const {
  pl::Writer w;
  w.RawResName(m_store);
  uint8_t record[ItemFileRecord::kSize];
  m_item.Write(record);
  w.Bytes(record, sizeof record);
  w.U32(m_flags);
  payload = w.Take();
}

bool CNetMessageStoreAddItem::Unmarshal(std::span<const uint8_t> packet) {
  pl::Reader in(packet);
  uint8_t record[ItemFileRecord::kSize];
  // The reads run in order and stop at the first one that fails. The item is parsed and the
  // message marked as received after all three succeed.
  if (!ReadStoreName(in) || !in.Bytes(record, sizeof record) || !in.U32(m_flags)) return false;
  m_item.Read(record, sizeof record);
  m_bReceived = true;
  return true;
}

void CNetMessageStoreTakeItem::Marshal(std::vector<uint8_t>& payload) const {
  pl::Writer w;
  w.RawResName(m_store);
  w.RawResName(m_item);
  payload = w.Take();
}

bool CNetMessageStoreTakeItem::Unmarshal(std::span<const uint8_t> packet) {
  pl::Reader in(packet);
  if (!ReadStoreName(in) || !in.RawResName(m_item)) return false;
  // The word is not on the wire, so a received message is set to 0 whatever the sender had.
  m_word = 0;
  m_bReceived = true;
  return true;
}

// Three names of 8 bytes make 24; the old name goes before the new one, and swapping them would
// reverse the replacement.
void CNetMessageStoreReplaceItem::Marshal(std::vector<uint8_t>& payload) const {
  pl::Writer w;
  w.RawResName(m_store);
  w.RawResName(m_from);
  w.RawResName(m_to);
  payload = w.Take();
}

bool CNetMessageStoreReplaceItem::Unmarshal(std::span<const uint8_t> packet) {
  pl::Reader in(packet);
  if (!ReadStoreName(in) || !in.RawResName(m_from) || !in.RawResName(m_to)) return false;
  m_bReceived = true;
  return true;
}

void CNetMessageStoreMarkups::Marshal(std::vector<uint8_t>& payload) const {
  pl::Writer w;
  w.RawResName(m_store);
  // Sell goes before buy, the order in which Unmarshal reads them back.
  w.U32(m_sell);
  w.U32(m_buy);
  payload = w.Take();
}

bool CNetMessageStoreMarkups::Unmarshal(std::span<const uint8_t> packet) {
  pl::Reader in(packet);
  if (!ReadStoreName(in) || !in.U32(m_sell) || !in.U32(m_buy)) return false;
  m_bReceived = true;
  return true;
}

// A temporary item from the record, added with the add flags.
void CNetMessageStoreAddItem::Apply(CStoreData& store, bool) {
  // The item is built from the 20-byte record alone, so whatever the record does not hold does not
  // reach the other machines.
  CItemInstance made(m_item);
  store.AddItem(made, m_flags);
}

// One piece with flags 0; the host's open store also drops the finite
// entries it emptied, the screen's copy keeps them at zero.
void CNetMessageStoreTakeItem::Apply(CStoreData& store, bool host) {
  const int32_t at = store.FindSaleItem(m_item, false, false);
  // A store without that item is left alone, so a take that arrives after the stock has gone does
  // no harm.
  if (at == CStoreData::kNoEntry) return;
  store.DecrementSaleItem(at, false);
  if (host) store.RemoveEmptyEntries();
}

void CNetMessageStoreReplaceItem::Apply(CStoreData& store, bool) {
  // Finds one entry by its old name and renames it; without such an entry nothing changes.
  const int32_t at = store.FindSaleItem(m_from, false, false);
  if (at != CStoreData::kNoEntry) store.ReplaceSaleItemResRef(at, m_to);
}

void CNetMessageStoreMarkup::Apply(CStoreData& store, bool) {
  // Sell lies at header offset 0x14 and buy at 0x18, the same two words that ChangeStoreMarkup
  // sets on its target.
  store.SetHeaderWord(0x14, m_sell);
  store.SetHeaderWord(0x18, m_buy);
}

// ---- transactions ----

int32_t CMerGame::AddItemToBag(const CResRef& bag, CItemInstance& item, uint32_t& strref) {
  // All bits set stands for "not refused". The step puts a string reference here when it turns the
  // item down, and the result is 1 or 0 by this value.
  strref = 0xFFFFFFFFu;
  RunStoreTransaction(bag, true, [&](CStoreData& copy, CStoreData* target, Messages& out) {
    // The comma expression stores the reason and then answers false, so the frame sees no change
    // and no message is queued.
    if (!copy.IsBag() || !copy.BuysItemType(item)) return (strref = 0xF00340), false;
    const uint32_t quantity = vortan::detail::IsStackable(item) ? vortan::detail::Quantity(item) : 1;
    // The capacity is the upper half of the header word: 0x000A0000 gives 10. With 8 pieces in
    // stock, a stack of 3 makes 11 and is refused, while 2 still fit. A capacity of 0 means no
    // limit.
    const uint32_t capacity = copy.HeaderWord(0x20) >> 16;
    if (capacity != 0 && copy.CountStock() + quantity > capacity) return (strref = 0xF0033F), false;
    // The gold is paid after both refusals have been passed, at the working copy's buying price.
    AddPartyGold(copy.GetBuyPrice(item));
    if (target != nullptr) target->InsertItem(item);
    ItemFileRecord record;
    item.GetFileRecord(record);
    out.push_back(std::make_unique<CNetMessageStoreAddItem>(bag, record, 0));
    return true;
  });
  return strref == 0xFFFFFFFFu ? 1 : 0;
}

uint32_t CMerGame::CountItemInStore(const CResRef& store, const CResRef& item, uint8_t identifiedOnly) {
  uint32_t total = 0;
  // Passes false for changes and answers false from the step, so counting never writes a store
  // back or queues a stock message. All entries of the name are added up, not just the first.
  RunStoreTransaction(store, false, [&](CStoreData& copy, CStoreData*, Messages&) {
    for (int32_t i = 0; i < copy.GetSaleCount(); ++i) {
      if (!SameName(copy.GetSaleItemResRef(i), item)) continue;
      if (identifiedOnly != 0) {
        // The identified flag is read from an item, so one is made from the entry for the test. An
        // entry that fails it adds nothing to the total.
        CItemInstance made;
        copy.TakeItem(i, made);
        if ((made.GetFlags() & CItemInstance::kIdentified) == 0) continue;
      }
      total += copy.GetSaleItemCount(i);
    }
    return false;
  });
  return total;
}

// The caller owns the returned item and must delete it. Null means that the store had none or that
// its contents could not be fetched.
CItemInstance* CMerGame::TakeItemFromStore(const CResRef& store, const CResRef& item) {
  std::unique_ptr<CItemInstance> taken;
  RunStoreTransaction(store, true, [&](CStoreData& copy, CStoreData* target, Messages& out) {
    const int32_t at = copy.FindSaleItem(item, false, false);
    if (at == CStoreData::kNoEntry) return false;
    taken = std::make_unique<CItemInstance>();
    copy.TakeItem(at, *taken);
    if (target != nullptr) {
      // An index found in the working copy holds for that object alone. The host's open store is a
      // separate object, so the entry is looked up again there.
      const int32_t there = target == &copy ? at : target->FindSaleItem(item, false, false);
      target->DecrementSaleItem(there, false);
      target->RemoveEmptyEntries();
    }
    // One copy: the word 0 on every machine (-1 would empty the whole entry
    // on the host and lose the rest of the stock).
    out.push_back(std::make_unique<CNetMessageStoreTakeItem>(store, item, 0));
    return true;
  });
  return taken.release();
}

int16_t CMerGame::RemoveItemsFromStore(const CResRef& store, const CResRef& item, uint16_t count) {
  int16_t removed = 0;
  const bool host = vortan::SessionHost(vortan::CurrentGameServices());
  const bool client = vortan::SessionClient(vortan::CurrentGameServices());
  RunStoreTransaction(store, true, [&](CStoreData& copy, CStoreData* target, Messages& out) {
    // The host works on its open store, a single machine on the copy that is written back, and a
    // client on its private copy, which just serves to decide how many messages to send.
    CStoreData& d = target != nullptr ? *target : copy;
    bool changed = false;
    uint32_t wanted = count;
    // The index is not advanced in the loop header, because dropping an emptied entry on the host
    // moves the next one into the same place.
    for (int32_t i = 0; i < d.GetSaleCount();) {
      if (!SameName(d.GetSaleItemResRef(i), item)) {
        ++i;
        continue;
      }
      // A count of 0xFFFF means all: each matching entry is emptied whole. The emptied entries
      // stay until the loop has ended, so the indices hold meanwhile. This case adds nothing to
      // the returned number.
      if (count == 0xFFFF) {
        d.DecrementSaleItem(i, true);
        out.push_back(std::make_unique<CNetMessageStoreTakeItem>(store, item, 1));
        changed = true;
        ++i;
        continue;
      }
      if (wanted == 0) break;
      // An entry that is already empty, or that gives no piece, is passed by without using up the
      // wanted count.
      if (d.GetSaleItemCount(i) == 0 || !d.DecrementSaleItem(i, false)) {
        ++i;
        continue;
      }
      // One message for each piece, since receivers take a single piece per message; removing 3
      // posts three.
      out.push_back(std::make_unique<CNetMessageStoreTakeItem>(store, item, 0));
      changed = true;
      --wanted;
      // On a client the pieces are removed by the host later, so the result there stays 0.
      if (!client) ++removed;
      if (host) d.RemoveEmptyEntries();
      // Away from the host an emptied entry stays in the list and has to be stepped over. With
      // entries of 2 and 5 and 3 wanted, the first gives two pieces, is passed, and the second
      // gives the last one.
      if (d.GetSaleItemCount(i) == 0 && !host) ++i;
    }
    if (count == 0xFFFF) d.RemoveEmptyEntries();
    return changed;
  });
  return removed;
}

int32_t CMerGame::ChangeStoreMarkup(const CResRef& store, uint32_t sell, uint32_t buy) {
  return RunStoreTransaction(store, true, [&](CStoreData& copy, CStoreData* target, Messages& out) {
           (void)copy;
           // A client has no target and sets nothing here; its change travels in the message
           // below.
           if (target != nullptr) {
             target->SetHeaderWord(0x14, sell);
             target->SetHeaderWord(0x18, buy);
           }
           out.push_back(std::make_unique<CNetMessageStoreMarkup>(store, sell, buy));
           return true;
         })
             ? 1
             : 0;
}

int32_t CMerGame::UseItemChargesInBag(const CResRef& store, const CResRef& item, uint16_t amount, int32_t ability) {
  return ChangeItemChargesInStore(store, item, ability, [amount](uint16_t current) {
           // The remainder is kept at 1 or more: 5 charges less 2 leave 3, while 5 less 9 would be
           // -4 and becomes 1. An item in a bag is thus never used up by this call.
           const int16_t left = int16_t(int16_t(current) - int16_t(amount));
           return int32_t(left < 1 ? 1 : left);
         })
             ? 1
             : 0;
}

bool CMerGame::ChangeItemChargesInStore(const CResRef& store, const CResRef& item, int32_t ability,
                                        const std::function<int32_t(uint16_t)>& charges) {
  bool found = false;
  RunStoreTransaction(store, true, [&](CStoreData& copy, CStoreData* target, Messages& out) {
    const int32_t at = copy.FindSaleItem(item, false, false);
    if (at == CStoreData::kNoEntry) return false;
    found = true;
    CItemInstance used;
    copy.TakeItem(at, used);
    // The callback gets the present charges of that one ability and answers the new number. This
    // comes before the record is made, so the record carries the new charges.
    used.SetUsageCount(ability, charges(used.GetUsageCount(ability)));
    if (target != nullptr) {
      const int32_t there = target == &copy ? at : target->FindSaleItem(item, false, false);
      // One piece is taken out and put back with its new charges, so other pieces of the same
      // entry keep theirs.
      target->DecrementSaleItem(there, false);
      target->RemoveEmptyEntries();
      target->InsertItem(used);
    }
    ItemFileRecord record;
    used.GetFileRecord(record);
    // The take is queued before the add, so the receivers repeat the same two steps in the same
    // order. The other way round, the take could find the recharged item instead of the old one.
    out.push_back(std::make_unique<CNetMessageStoreTakeItem>(store, item, 0));
    out.push_back(std::make_unique<CNetMessageStoreAddItem>(store, record, 0));
    return true;
  });
  return found;
}

int32_t CMerGame::ReplaceItemInStore(const CResRef& store, const CResRef& from, const CResRef& to) {
  bool found = false;
  RunStoreTransaction(store, true, [&](CStoreData& copy, CStoreData* target, Messages& out) {
    // Without the old item the step ends unchanged, no message is queued and the result is 0.
    if (copy.FindSaleItem(from, false, false) == CStoreData::kNoEntry) return false;
    found = true;
    if (target != nullptr) target->ReplaceSaleItemResRef(target->FindSaleItem(from, false, false), to);
    out.push_back(std::make_unique<CNetMessageStoreReplaceItem>(store, from, to));
    return true;
  });
  return found ? 1 : 0;
}

int32_t CMerGame::AddItemToStore(const CResRef& store, const CResRef& item, uint16_t charges, uint32_t flags) {
  CItemInstance made(item, charges, charges, charges, 0, flags);
  // An item that could not be made ends the call before any store is opened, fetched or written.
  if (!made.IsValid()) return 0;
  // Limited stock (2) with charges, infinite (3) without; the message
  // carries the same flags so every machine keeps the same stock.
  const uint32_t mode = charges != 0 ? 2 : 3;
  return RunStoreTransaction(store, true, [&](CStoreData& copy, CStoreData* target, Messages& out) {
           (void)copy;
           if (target != nullptr) target->AddItem(made, mode);
           ItemFileRecord record;
           made.GetFileRecord(record);
           out.push_back(std::make_unique<CNetMessageStoreAddItem>(store, record, mode));
           return true;
         })
             ? 1
             : 0;
}

// ---- the item tint ----

CResRef& CMerGame::GetItemSlotTint(CResRef& out, CItemInstance* item) {
  out = CResRef();
  if (item == nullptr) return out;
  // The tests go from strongest to weakest: an unidentified item gets its tint whether or not the
  // member could use it, and usability is asked just for identified ones.
  if ((item->GetFlags() & CItemInstance::kIdentified) == 0) return out = CResRef("STORTIN2");
  uint32_t strref = 0;
  if (CanPartyMemberUseItem(m_nTintMember, item, strref) == 0) return out = CResRef("STORTINT");
  // A scroll whose spell the member could learn: the first effect of its
  // second ability is the one that teaches it.
  constexpr uint16_t kItemTypeScroll = 11;
  CGameSprite* member = GetPartyCreature(m_nTintMember);
  if (item->GetItemType() != kItemTypeScroll || m_options.m_bShowLearnableSpells != 1 || member == nullptr)
    return out;
  // The effect is made just to be asked about and is freed on return. When there is none, the tint
  // stays empty.
  std::unique_ptr<CActiveEffect> teaches(item->CreateAbilityEffect(1, 0, member));
  if (teaches != nullptr && vortan::GetItemCheckServices().CanLearnSpellFromEffect(*member, *teaches))
    out = CResRef("STORTIN3");
  return out;
}

namespace {

// The game's tint chooser for the inventory and store menus.
class CGameItemTint : public vortan::ItemTintService {
 public:
  CResRef GetItemTint(const CItemInstance& item, bool identified) override {
    CMerGame* game = vortan::GetGame();
    if (game == nullptr) return vortan::ItemTintService::GetItemTint(item, identified);
    // Works on a copy, because the caller may want the item judged as identified; setting the flag
    // on the real item would identify it for good.
    CItemInstance copy(item);
    if (identified) copy.SetFlags(copy.GetFlags() | CItemInstance::kIdentified);
    CResRef out;
    return game->GetItemSlotTint(out, &copy);
  }
};

}  // namespace

namespace {
// Lives as long as the program, so the installed pointer stays valid until RemoveGameItemTint
// takes it away.
CGameItemTint g_itemTint;
}  // namespace

void vortan::InstallGameItemTint() { SetItemTintService(&g_itemTint); }

void vortan::RemoveGameItemTint() {
  // The address is compared first, so a different service installed in the meantime stays in
  // place.
  if (&GetItemTintService() == &g_itemTint) SetItemTintService(nullptr);
}

// ---- the store screen opened and left on another machine ----

void CNetMessageStartStore::Marshal(std::vector<uint8_t>& payload) const {
  // Target, store name, merchant, customer: Unmarshal reads the same order. The caller is not
  // sent.
  pl::Writer w;
  w.ReferenceOrNone(m_targetId);
  w.ResNameText(m_store);
  w.Specifier(m_merchant);
  w.Specifier(m_customer);
  payload = w.Take();
}

bool CNetMessageStartStore::Unmarshal(std::span<const uint8_t> packet) {
  pl::Reader in(packet);
  int32_t target = -1;
  CResRef store;
  CScriptObjectSpec merchant, customer;
  // Everything is read into locals and copied after the last read succeeds, so a packet cut short
  // leaves the message as it was.
  if (!in.Optional(target) || !in.ResNameText(store) || !in.Specifier(merchant) || !in.Specifier(customer))
    return false;
  m_targetId = target;
  m_callerId = -1;
  m_store = store;
  m_merchant = merchant;
  m_customer = customer;
  return true;
}

void CNetMessageStartStore::Run() {
  // Received: the sender has asked already, so no request goes out again.
  if (vortan::WorldScreenSeam* world = vortan::CurrentGameServices().world)
    world->StartStore(m_merchant.m_Instance, m_customer.m_Instance, m_store, 0, 1, 1);
}

void CNetMessageStopStore::Marshal(std::vector<uint8_t>& payload) const {
  payload = pl::WriteRefOnly(m_targetId, true);
}

bool CNetMessageStopStore::Unmarshal(std::span<const uint8_t> packet) {
  int32_t target = -1;
  if (!pl::ReadRefOnly(packet, pl::TargetRule::kOptional, target)) return false;
  m_targetId = target;
  m_callerId = -1;
  return true;
}

void CNetMessageStopStore::Run() {
  const vortan::GameServices s = vortan::CurrentGameServices();
  // The screen is switched before the world's store is stopped, and the switch happens even when
  // there is no world screen object to stop it on.
  vortan::ScreenHooks(s).SwitchToWorldScreen();
  if (s.world != nullptr) s.world->StopStore(0);
}
