// The store messages between machines: open and close a store, add, take and replace stock, and new markups.
#pragma once

#include <cstdint>

#include "framework/core/CResRef.h"
#include "game/FeedbackMessages.h"
#include "rules/records/CItemInstance.h"

class CStoreData;

// The host holds a store open for a client between these two; running
// them on the host opens (flush 0) or releases the store, on a client
// nothing.
class CNetMessageOpenStore : public CGameMessage<116, 4> {
 public:
  CNetMessageOpenStore() = default;
  explicit CNetMessageOpenStore(const CResRef& store)
      : CGameMessage(-1, -1), m_store(store) {}
  void Run() override;
  CResRef m_store;
};

class CNetMessageCloseStore : public CGameMessage<96, 4> {
 public:
  CNetMessageCloseStore() = default;
  explicit CNetMessageCloseStore(const CResRef& store)
      : CGameMessage(-1, -1), m_store(store) {}
  void Run() override;
  CResRef m_store;
};

// Stock changes sent to the other machines. The machine that makes one
// has changed its stock already, so only a received copy runs (the
// transport sets m_bReceived on the message it rebuilds): on the host it
// changes the open store, on a client it marks the cached store resource
// stale so that the next transaction fetches the host's.
class CNetMessageStoreStock : public CNetMessage {
 public:
  CNetMessageStoreStock() = default;
  explicit CNetMessageStoreStock(const CResRef& store) : CNetMessage(-1, -1), m_store(store) {}
  void Run() override;
  CResRef m_store;
  bool m_bReceived = false;

 protected:
  // The change on the host's open store.
  virtual void ApplyToOpenStore(CStoreData& store) = 0;
};

class CNetMessageStoreAddItem : public CGameMessage<78, 5, CNetMessageStoreStock> {
 public:
  CNetMessageStoreAddItem() = default;
  CNetMessageStoreAddItem(const CResRef& store, const ItemFileRecord& item, uint32_t flags)
      : CGameMessage(store), m_item(item), m_flags(flags) {}
  ItemFileRecord m_item;
  uint32_t m_flags;

 protected:
  void ApplyToOpenStore(CStoreData& store) override;
};

class CNetMessageStoreTakeItem : public CGameMessage<79, 5, CNetMessageStoreStock> {
 public:
  CNetMessageStoreTakeItem() = default;
  CNetMessageStoreTakeItem(const CResRef& store, const CResRef& item, uint32_t word)
      : CGameMessage(store), m_item(item), m_word(word) {}
  CResRef m_item;
  uint32_t m_word;  // 0 one copy; else the whole entry

 protected:
  void ApplyToOpenStore(CStoreData& store) override;
};

class CNetMessageStoreReplaceItem : public CGameMessage<131, 5, CNetMessageStoreStock> {
 public:
  CNetMessageStoreReplaceItem() = default;
  CNetMessageStoreReplaceItem(const CResRef& store, const CResRef& from, const CResRef& to)
      : CGameMessage(store), m_from(from), m_to(to) {}
  CResRef m_from, m_to;

 protected:
  void ApplyToOpenStore(CStoreData& store) override;
};

// New markups; runs on every machine, the sender's included (setting the
// same two words twice changes nothing).
class CNetMessageStoreMarkups : public CGameMessage<134, 4, CNetMessageStoreStock> {
 public:
  CNetMessageStoreMarkups() = default;
  CNetMessageStoreMarkups(const CResRef& store, uint32_t sell, uint32_t buy)
      : CGameMessage(store), m_sell(sell), m_buy(buy) {
    m_bReceived = true;
  }
  uint32_t m_sell, m_buy;

 protected:
  void ApplyToOpenStore(CStoreData& store) override;
};
using CNetMessageStoreMarkup = CNetMessageStoreMarkups;

namespace vortan {
// Makes the game's tint chooser the one the item menus use.
void InstallGameItemTint();
// Takes it away again when it is the installed one (the game object's end).
void RemoveGameItemTint();
}  // namespace vortan
