// CNetMessageTransformItem and CNetMessageMoveItemsBySlot: the item requests that change a creature's or a container's items.
#pragma once

#include <cstdint>

#include "framework/core/CResRef.h"
#include "net/NetMessages.h"

// A script replaces an item of a creature or a container by another that
// keeps the first one's charges and flags (wear starts at 0). It runs
// where the target is controlled; a creature target then states its
// equipment again. The new item's own charges and flags travel only as far
// as this machine: the wire carries the two names.
class CNetMessageTransformItem : public CGameMessage<130, 1> {
 public:
  CNetMessageTransformItem() = default;
  CNetMessageTransformItem(const CResRef& newItem, const CResRef& oldItem, int32_t caller, int32_t target)
      : CGameMessage(caller, target), m_newItem(newItem), m_oldItem(oldItem) {}
  void Marshal(std::vector<uint8_t>& payload) const override;
  bool Unmarshal(std::span<const uint8_t> packet) override;
  void Run() override;
  CResRef m_newItem;
  CResRef m_oldItem;
};

// The items of one slot category of a creature (0 all, 1 the backpack,
// 2 below 18 and from 35, 3 slot 9 and from 35, 4 the quick items; the
// fist never moves) go to the acting container or creature (the caller).
// The caller travels as the sender's own ID: the receiver finds it
// through the remote-object map under the sender's player, and an acting
// object it does not know makes the run do nothing.
class CNetMessageMoveItemsBySlot : public CGameMessage<143, 4> {
 public:
  CNetMessageMoveItemsBySlot() = default;
  CNetMessageMoveItemsBySlot(uint32_t category, int32_t caller, int32_t target)
      : CGameMessage(caller, target), m_nCategory(category) {}
  void Marshal(std::vector<uint8_t>& payload) const override;
  bool Unmarshal(std::span<const uint8_t> packet) override;
  void Run() override;
  // Whether a slot belongs to a category.
  static bool InCategory(uint32_t category, int32_t slot);
  uint32_t m_nCategory = 0;
  int32_t m_nSenderCaller = -1;  // the caller as the sender knows it
  int32_t m_nSenderPlayer = -1;  // who sent it (-1: made here)
};
// The script actions' name for it.
using CNetMessageTransferItems = CNetMessageMoveItemsBySlot;
