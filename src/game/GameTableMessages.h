// The game object's own tables kept alike on every machine: a name out of one of the 81 resource-name lists (81) and an entry of the object table released (7).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "framework/core/CResRef.h"
#include "net/messages/NetMessage.h"

// A name taken out of the list row × 9 + column of the game's resource-name
// lists (the familiars' lists); the poster has taken it out of its own.
// Raw resource name, u8 row, u8 column; no object reference.
class CNetMessageRemoveGameResRef : public CGameMessage<81, 5> {
 public:
  CNetMessageRemoveGameResRef() = default;
  CNetMessageRemoveGameResRef(const CResRef& name, uint8_t row, uint8_t column, int32_t caller, int32_t target)
      : CGameMessage(caller, target), m_name(name), m_row(row), m_column(column) {}
  void Marshal(std::vector<uint8_t>& payload) const override;
  bool Unmarshal(std::span<const uint8_t> packet) override;
  // Removes the first equal name from that list; a row or column of 9 or
  // more names no list.
  void Run() override;
  CResRef m_name;
  uint8_t m_row = 0;
  uint8_t m_column = 0;
};

// The object held at an index of the game's 100-entry object table is
// deleted and its entry cleared. Only received: u16 index, no reference.
class CNetMessageReleaseGameObject : public CGameMessage<7, 2> {
 public:
  CNetMessageReleaseGameObject() = default;
  CNetMessageReleaseGameObject(uint16_t index, int32_t caller, int32_t target)
      : CGameMessage(caller, target), m_index(index) {}
  void Marshal(std::vector<uint8_t>& payload) const override;
  bool Unmarshal(std::span<const uint8_t> packet) override;
  // An index outside the table, or an empty entry, changes nothing.
  void Run() override;
  uint16_t m_index = 0;
};
