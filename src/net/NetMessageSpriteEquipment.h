// CNetMessageSpriteEquipment and CNetMessageSpriteSoundEvent: a creature's whole inventory as its owner states it, and a sound-set event played on every machine.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "net/NetMessages.h"

// One slot that holds an item, as the equipment message carries it: the
// slot index, the item's 8-byte name and the state that differs between
// two copies of one item (three usage counts, wear, flags).
struct NetItemEntry {
  uint16_t slot = 0;
  uint8_t name[8] = {};
  uint16_t usage[3] = {};
  uint16_t wear = 0;
  uint32_t flags = 0;
};

// The owner's statement of a creature's 39 inventory slots and its selected
// weapon slot and ability, sent after every change of its inventory. The
// items are copied when the message is made, so a message waiting to be
// sent never refers to an item that has left play meanwhile. Both ID fields
// name the creature. Running it makes the creature's slots match: a slot
// whose item equals the stated one keeps its item object.
class CNetMessageSpriteEquipment : public CGameMessage<55, 3> {
 public:
  CNetMessageSpriteEquipment() = default;
  static constexpr int32_t kSlots = 39;
  CNetMessageSpriteEquipment(int32_t creature, std::vector<NetItemEntry> items, uint8_t selectedSlot,
                             uint16_t selectedAbility)
      : CGameMessage(creature, creature), m_target(creature), m_caller(creature), m_items(std::move(items)),
        m_selectedSlot(selectedSlot), m_selectedAbility(selectedAbility) {}
  void Marshal(std::vector<uint8_t>& payload) const override;
  bool Unmarshal(std::span<const uint8_t> packet) override;
  void Run() override;
  int32_t m_target = 0;
  int32_t m_caller = 0;
  std::vector<NetItemEntry> m_items;  // slot order, only slots that hold an item
  uint8_t m_selectedSlot = 10;
  uint16_t m_selectedAbility = 0;
};

// A creature plays a sound-set event (event kind and two flags) on every
// machine, this one included. The run reaches the creature through the
// player the game installs (net does not know creatures); without one it
// does nothing.
class CNetMessageSpriteSoundEvent : public CGameMessage<32, 4> {
 public:
  CNetMessageSpriteSoundEvent() = default;
  using Player = void (*)(int32_t creature, uint8_t event, uint8_t first, uint8_t second);
  CNetMessageSpriteSoundEvent(int32_t creature, uint8_t event, uint8_t first, uint8_t second)
      : CGameMessage(creature, creature), m_target(creature), m_caller(creature), m_event(event),
        m_first(first), m_second(second) {}
  void Marshal(std::vector<uint8_t>& payload) const override;
  bool Unmarshal(std::span<const uint8_t> packet) override;
  void Run() override {
    if (Installed() != nullptr) Installed()(m_target, m_event, m_first, m_second);
  }
  static Player& Installed() {
    static Player player = nullptr;
    return player;
  }
  int32_t m_target = 0;
  int32_t m_caller = 0;
  uint8_t m_event = 0;
  uint8_t m_first = 0, m_second = 0;
};
using CNetMessageSpriteSoundSetEvent = CNetMessageSpriteSoundEvent;
