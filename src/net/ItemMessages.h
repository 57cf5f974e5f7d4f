// The item messages of the script actions: an item given, and given in place of a named one.
#pragma once

#include <cstdint>

#include "framework/core/CResRef.h"
#include "net/messages/NetMessage.h"

// An item message of one subtype (delivery category 1: it runs on the
// machine that controls the target): the item as its 20-byte record (name,
// wear, three usage counts, flags; never a pointer) and, for the replacing
// kinds, the resource name of the item it replaces. Its run is installed by
// the script actions (net does not know what a creature's slots are);
// without one it does nothing. The wire layout lives with the game's
// payload pieces (game/ItemMessageLayouts.cpp).
// The 20-byte item record the messages carry, field by field as the
// item's own record holds it (the rules' records are above net).
struct CNetItemRecord {
  uint8_t name[8] = {};
  uint16_t wear = 0;
  uint16_t usage[3] = {};
  uint32_t flags = 0;
};

template <uint8_t Subtype>
class CNetMessageItemRecord : public CGameMessage<Subtype, 1> {
 public:
  using Receiver = void (*)(const CNetMessageItemRecord& message);
  CNetMessageItemRecord() = default;
  CNetMessageItemRecord(const CNetItemRecord& item, const CResRef& named, int32_t caller, int32_t target)
      : CGameMessage<Subtype, 1>(caller, target), m_item(item), m_named(named) {}
  // Target reference (gives up when unknown), the item record (u8 name
  // length, the name, three u16 counts, u16 wear, u32 flags); the replacing
  // kind then the eight raw bytes of the replaced item's name.
  void Marshal(std::vector<uint8_t>& payload) const override;
  bool Unmarshal(std::span<const uint8_t> packet) override;
  void Run() override {
    if (Installed() != nullptr) Installed()(*this);
  }
  static Receiver& Installed() {
    static Receiver receiver = nullptr;
    return receiver;
  }
  CNetItemRecord m_item;
  CResRef m_named;
};
extern template class CNetMessageItemRecord<2>;
extern template class CNetMessageItemRecord<99>;

// Into the target's backpack, merged into a stack of the same item when it fits.
class CNetMessageGiveItem : public CNetMessageItemRecord<2> {
 public:
  using CNetMessageItemRecord::CNetMessageItemRecord;
};
// The slot holding the named item emptied, the carried one placed and
// equipped there (the items' own name for it is the give-replacing message).
class CNetMessageReplaceItem : public CNetMessageItemRecord<99> {
 public:
  using CNetMessageItemRecord::CNetMessageItemRecord;
};
using CNetMessageGiveItemReplacing = CNetMessageReplaceItem;
// Subtype 130 (an item transformed in place) and 143 (items moved by slot
// category) are the item requests of net/NetMessageTransformItem.h.
