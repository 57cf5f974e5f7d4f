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
class CNetMessageOpenStore : public CLandedNetMessage {
 public:
  static constexpr uint8_t kSubtype = 116;
  explicit CNetMessageOpenStore(const CResRef& store)
      : CLandedNetMessage(vortan::netmsg::kGameKind, kSubtype, vortan::netmsg::kRunEverywhere), m_store(store) {}
  void Run() override;
  CResRef m_store;
};

class CNetMessageCloseStore : public CLandedNetMessage {
 public:
  static constexpr uint8_t kSubtype = 96;
  explicit CNetMessageCloseStore(const CResRef& store)
      : CLandedNetMessage(vortan::netmsg::kGameKind, kSubtype, vortan::netmsg::kRunEverywhere), m_store(store) {}
  void Run() override;
  CResRef m_store;
};

// Stock changes sent to the other machines. The machine that makes one
// has changed its stock already, so only a received copy runs (the
// transport sets m_bReceived on the message it rebuilds): on the host it
// changes the open store, on a client it marks the cached store resource
// stale so that the next transaction fetches the host's.
class CNetMessageStoreStock : public CLandedNetMessage {
 public:
  CNetMessageStoreStock(uint8_t subtype, int32_t category, const CResRef& store)
      : CLandedNetMessage(vortan::netmsg::kGameKind, subtype, category), m_store(store) {}
  void Run() override;
  CResRef m_store;
  bool m_bReceived = false;

 protected:
  // The change on the host's open store.
  virtual void ApplyToOpenStore(CStoreData& store) = 0;
};

class CNetMessageStoreAddItem : public CNetMessageStoreStock {
 public:
  static constexpr uint8_t kSubtype = 78;
  CNetMessageStoreAddItem(const CResRef& store, const ItemFileRecord& item, uint32_t flags)
      : CNetMessageStoreStock(kSubtype, vortan::netmsg::kEverywhereButHere, store), m_item(item), m_flags(flags) {}
  ItemFileRecord m_item;
  uint32_t m_flags;

 protected:
  void ApplyToOpenStore(CStoreData& store) override;
};

class CNetMessageStoreTakeItem : public CNetMessageStoreStock {
 public:
  static constexpr uint8_t kSubtype = 79;
  CNetMessageStoreTakeItem(const CResRef& store, const CResRef& item, uint32_t word)
      : CNetMessageStoreStock(kSubtype, vortan::netmsg::kEverywhereButHere, store), m_item(item), m_word(word) {}
  CResRef m_item;
  uint32_t m_word;  // 0 one copy; else the whole entry

 protected:
  void ApplyToOpenStore(CStoreData& store) override;
};

class CNetMessageStoreReplaceItem : public CNetMessageStoreStock {
 public:
  static constexpr uint8_t kSubtype = 131;
  CNetMessageStoreReplaceItem(const CResRef& store, const CResRef& from, const CResRef& to)
      : CNetMessageStoreStock(kSubtype, vortan::netmsg::kEverywhereButHere, store), m_from(from), m_to(to) {}
  CResRef m_from, m_to;

 protected:
  void ApplyToOpenStore(CStoreData& store) override;
};

// New markups; runs on every machine, the sender's included (setting the
// same two words twice changes nothing).
class CNetMessageStoreMarkup : public CNetMessageStoreStock {
 public:
  static constexpr uint8_t kSubtype = 134;
  CNetMessageStoreMarkup(const CResRef& store, uint32_t sell, uint32_t buy)
      : CNetMessageStoreStock(kSubtype, vortan::netmsg::kRunEverywhere, store), m_sell(sell), m_buy(buy) {
    m_bReceived = true;
  }
  uint32_t m_sell, m_buy;

 protected:
  void ApplyToOpenStore(CStoreData& store) override;
};

namespace vortan {
// Makes the game's tint chooser the one the item menus use.
void InstallGameItemTint();
// Takes it away again when it is the installed one (the game object's end).
void RemoveGameItemTint();
}  // namespace vortan
