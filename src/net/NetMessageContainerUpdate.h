// CNetMessageContainerUpdate: sends a container's item list to the other machines.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "net/NetMessageSpriteEquipment.h"
#include "net/NetMessages.h"

// A container's whole item list: its slot count and the filled slots (slot
// index, item). Made from a container's ID, it reads that container's items
// when it is written, so the list that leaves is the one the container holds
// as the message is sent; made from entries (or received), it carries its
// own copies, which pass to the container when it runs and are freed with
// the message otherwise. Its runs and layout live with the containers
// (area/objects/AreaObjectMessageRuns.cpp).
class CNetMessageContainerUpdate : public CGameMessage<13, 3> {
 public:
  CNetMessageContainerUpdate() = default;
  explicit CNetMessageContainerUpdate(int32_t container)
      : CGameMessage(container, container), m_target(container), m_caller(container), m_bFromContainer(true) {}
  CNetMessageContainerUpdate(int32_t container, uint16_t slotCount, std::vector<NetItemEntry> entries)
      : CGameMessage(container, container), m_target(container), m_caller(container), m_slotCount(slotCount),
        m_entries(std::move(entries)) {}
  // From an area file's container record (192 bytes) and its saved item
  // records (20 bytes each): a slot and a new item for every record the
  // container record counts, an empty name leaving its slot empty. A short
  // container record gives no slots, and a count beyond the item records
  // given stops at the last whole one; both are logged.
  CNetMessageContainerUpdate(int32_t container, std::span<const uint8_t> record,
                             std::span<const uint8_t> itemRecords);
  // Target reference (gives up when unknown), u16 slot count, u16 filled
  // slots, then per filled slot in slot order its u16 index and item record.
  void Marshal(std::vector<uint8_t>& payload) const override;
  // An entry whose index is not below the slot count is skipped.
  bool Unmarshal(std::span<const uint8_t> packet) override;
  // Every slot below the larger of the two counts takes the message's item
  // (none past the message's count); replaced items go to the game's
  // deferred deletion.
  void Run() override;
  int32_t m_target = 0;
  int32_t m_caller = 0;
  uint16_t m_slotCount = 0;
  std::vector<NetItemEntry> m_entries;  // slot order
  bool m_bFromContainer = false;
};
