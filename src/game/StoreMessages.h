// The store messages between machines: open and close a store, add, take and replace stock, and new markups.
#pragma once

#include <cstdint>

#include "framework/core/CResRef.h"
#include "game/FeedbackMessages.h"
#include "rules/records/CItemInstance.h"

// The host holds a store open for a client between these two; running
// them on the host opens (flush 0) or releases the store, on a client
// nothing.
class CNetMessageOpenStore : public CNetMessage {
 public:
  static constexpr uint8_t kSubtype = 116;
  explicit CNetMessageOpenStore(const CResRef& store)
      : CNetMessage(vortan::netmsg::kGameKind, kSubtype, vortan::netmsg::kRunEverywhere), m_store(store) {}
  void Run() override;
  CResRef m_store;
};

class CNetMessageCloseStore : public CNetMessage {
 public:
  static constexpr uint8_t kSubtype = 96;
  explicit CNetMessageCloseStore(const CResRef& store)
      : CNetMessage(vortan::netmsg::kGameKind, kSubtype, vortan::netmsg::kRunEverywhere), m_store(store) {}
  void Run() override;
  CResRef m_store;
};

// Stock changes sent to the other machines (not run where they are made).
// Their runs on the receiving machine arrive with the transport; until then
// the queue keeps them as records.
class CNetMessageStoreAddItem : public CNetMessage {
 public:
  static constexpr uint8_t kSubtype = 78;
  CNetMessageStoreAddItem(const CResRef& store, const ItemFileRecord& item, uint32_t flags)
      : CNetMessage(vortan::netmsg::kGameKind, kSubtype, vortan::netmsg::kEverywhereButHere), m_store(store),
        m_item(item), m_flags(flags) {}
  CResRef m_store;
  ItemFileRecord m_item;
  uint32_t m_flags;
};

class CNetMessageStoreTakeItem : public CNetMessage {
 public:
  static constexpr uint8_t kSubtype = 79;
  CNetMessageStoreTakeItem(const CResRef& store, const CResRef& item, uint32_t word)
      : CNetMessage(vortan::netmsg::kGameKind, kSubtype, vortan::netmsg::kEverywhereButHere), m_store(store),
        m_item(item), m_word(word) {}
  CResRef m_store, m_item;
  uint32_t m_word;  // 0 one copy; else the whole entry
};

class CNetMessageStoreReplaceItem : public CNetMessage {
 public:
  static constexpr uint8_t kSubtype = 131;
  CNetMessageStoreReplaceItem(const CResRef& store, const CResRef& from, const CResRef& to)
      : CNetMessage(vortan::netmsg::kGameKind, kSubtype, vortan::netmsg::kEverywhereButHere), m_store(store),
        m_from(from), m_to(to) {}
  CResRef m_store, m_from, m_to;
};

class CNetMessageStoreMarkup : public CNetMessage {
 public:
  static constexpr uint8_t kSubtype = 134;
  CNetMessageStoreMarkup(const CResRef& store, uint32_t sell, uint32_t buy)
      : CNetMessage(vortan::netmsg::kGameKind, kSubtype, vortan::netmsg::kRunEverywhere), m_store(store),
        m_sell(sell), m_buy(buy) {}
  CResRef m_store;
  uint32_t m_sell, m_buy;
};

namespace vortan {
// Makes the game's tint chooser the one the item menus use.
void InstallGameItemTint();
}  // namespace vortan
