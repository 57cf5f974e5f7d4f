// The store messages between machines: open and close a store, add, take and replace stock, and new markups.
#pragma once

#include <cstdint>

#include "framework/core/CResRef.h"
#include "game/FeedbackMessages.h"
#include "game/MessagePayload.h"
#include "ai/ScriptObjectSpec.h"
#include "rules/records/CItemInstance.h"

class CStoreData;

// The host holds a store open for a client between these two; running
// them on the host opens (flush 0) or releases the store, on a client
// nothing. Each carries the store's eight raw name bytes.
class CNetMessageOpenStore : public CGameMessage<116, 4> {
 public:
  CNetMessageOpenStore() = default;
  explicit CNetMessageOpenStore(const CResRef& store, int32_t caller = -1, int32_t target = -1)
      : CGameMessage(caller, target), m_store(store) {}
  void Marshal(std::vector<uint8_t>& payload) const override;
  bool Unmarshal(std::span<const uint8_t> packet) override;
  void Run() override;
  CResRef m_store;
};

// A store screen opened on the machine of a customer that is not this
// one's: the merchant's and the customer's specifiers and the store's name.
// Its run opens the store there through the world screen without asking
// again (send request 0, shared, permission checked). On the wire the
// target reference ((0, -1) when gone), the name as a resource-name text
// and the two specifier records.
class CNetMessageStartStore : public CGameMessage<23, 5> {
 public:
  CNetMessageStartStore() = default;
  CNetMessageStartStore(const CScriptObjectSpec& merchant, const CScriptObjectSpec& customer, const CResRef& store,
                        int32_t caller, int32_t target)
      : CGameMessage(caller, target), m_merchant(merchant), m_customer(customer), m_store(store) {}
  void Marshal(std::vector<uint8_t>& payload) const override;
  bool Unmarshal(std::span<const uint8_t> packet) override;
  void Run() override;
  CScriptObjectSpec m_merchant;
  CScriptObjectSpec m_customer;
  CResRef m_store;
};

// The store screen left on every machine: the active screen goes back to
// the world screen, which stops its store without telling the others again.
// On the wire the target reference alone ((0, -1) when gone).
class CNetMessageStopStore : public CGameMessage<25, 5> {
 public:
  CNetMessageStopStore() = default;
  CNetMessageStopStore(int32_t caller, int32_t target) : CGameMessage(caller, target) {}
  void Marshal(std::vector<uint8_t>& payload) const override;
  bool Unmarshal(std::span<const uint8_t> packet) override;
  void Run() override;
};

class CNetMessageCloseStore : public CGameMessage<96, 4> {
 public:
  CNetMessageCloseStore() = default;
  explicit CNetMessageCloseStore(const CResRef& store, int32_t caller = -1, int32_t target = -1)
      : CGameMessage(caller, target), m_store(store) {}
  void Marshal(std::vector<uint8_t>& payload) const override;
  bool Unmarshal(std::span<const uint8_t> packet) override;
  void Run() override;
  CResRef m_store;
};

// Stock changes sent to the other machines. The machine that makes one
// has changed its stock already, so only a received copy runs (its reader
// sets m_bReceived): on the host it changes the open store of that name;
// on a client in a session it marks the cached store resource stale so
// that the next transaction fetches the host's. Then, on every receiving
// machine, the store screen's copy of that store (the one it buys from,
// else its second store) takes the change and its panel is rebuilt.
class CNetMessageStoreStock : public CNetMessage {
 public:
  CNetMessageStoreStock() = default;
  explicit CNetMessageStoreStock(const CResRef& store) : CNetMessage(-1, -1), m_store(store) {}
  void Run() override;
  CResRef m_store;
  bool m_bReceived = false;

 protected:
  // The change on one store; `host` is the host's open store (a take also
  // drops the entries it emptied there).
  virtual void Apply(CStoreData& store, bool host) = 0;
  // Reads the eight raw bytes of the store's name first.
  bool ReadStoreName(vortan::payload::Reader& in);
};

// 32 bytes: the store's name, the 20-byte item record, u32 add flags.
class CNetMessageStoreAddItem : public CGameMessage<78, 5, CNetMessageStoreStock> {
 public:
  CNetMessageStoreAddItem() = default;
  CNetMessageStoreAddItem(const CResRef& store, const ItemFileRecord& item, uint32_t flags)
      : CGameMessage(store), m_item(item), m_flags(flags) {}
  void Marshal(std::vector<uint8_t>& payload) const override;
  bool Unmarshal(std::span<const uint8_t> packet) override;
  ItemFileRecord m_item;
  uint32_t m_flags = 0;

 protected:
  void Apply(CStoreData& store, bool host) override;
};

// 16 bytes: the store's name, the item's name. The word stays with the
// sender: receivers take one piece.
class CNetMessageStoreTakeItem : public CGameMessage<79, 5, CNetMessageStoreStock> {
 public:
  CNetMessageStoreTakeItem() = default;
  CNetMessageStoreTakeItem(const CResRef& store, const CResRef& item, uint32_t word)
      : CGameMessage(store), m_item(item), m_word(word) {}
  void Marshal(std::vector<uint8_t>& payload) const override;
  bool Unmarshal(std::span<const uint8_t> packet) override;
  CResRef m_item;
  uint32_t m_word = 0;

 protected:
  void Apply(CStoreData& store, bool host) override;
};

// 24 bytes: the store's name, the item's name, the new name.
class CNetMessageStoreReplaceItem : public CGameMessage<131, 5, CNetMessageStoreStock> {
 public:
  CNetMessageStoreReplaceItem() = default;
  CNetMessageStoreReplaceItem(const CResRef& store, const CResRef& from, const CResRef& to)
      : CGameMessage(store), m_from(from), m_to(to) {}
  void Marshal(std::vector<uint8_t>& payload) const override;
  bool Unmarshal(std::span<const uint8_t> packet) override;
  CResRef m_from, m_to;

 protected:
  void Apply(CStoreData& store, bool host) override;
};

// New markups (16 bytes: the store's name, u32 sell, u32 buy); runs on
// every machine, the sender's included (setting the same two words twice
// changes nothing). The store screen rebuilds both panels.
class CNetMessageStoreMarkups : public CGameMessage<134, 4, CNetMessageStoreStock> {
 public:
  CNetMessageStoreMarkups() = default;
  CNetMessageStoreMarkups(const CResRef& store, uint32_t sell, uint32_t buy)
      : CGameMessage(store), m_sell(sell), m_buy(buy) {
    m_bReceived = true;
  }
  void Marshal(std::vector<uint8_t>& payload) const override;
  bool Unmarshal(std::span<const uint8_t> packet) override;
  uint32_t m_sell = 0, m_buy = 0;

 protected:
  void Apply(CStoreData& store, bool host) override;
};
using CNetMessageStoreMarkup = CNetMessageStoreMarkups;

namespace vortan {
// Makes the game's tint chooser the one the item menus use.
void InstallGameItemTint();
// Takes it away again when it is the installed one (the game object's end).
void RemoveGameItemTint();
}  // namespace vortan
