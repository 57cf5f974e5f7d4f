// The creature's look and presence messages: turn, shown, mark, active, selectable.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "creature/CreatureMessages.h"

// Each names one object; a target that is gone, or not of the kind the
// class serves, makes the run do nothing.

// Turns the creature toward a direction (0..15).
class CNetMessageSpriteTurn : public CGameMessage<4, 2, CCreatureMessage> {
 public:
  CNetMessageSpriteTurn() = default;
  CNetMessageSpriteTurn(int32_t target, uint16_t direction) : CGameMessage(target), m_nDirection(direction) {}
  void Marshal(std::vector<uint8_t>& payload) const override;
  bool Unmarshal(std::span<const uint8_t> packet) override;
  void Run() override;
  uint16_t m_nDirection = 0;
};

// Shows or hides an object: a creature (after its schedule is checked),
// a static animation (its shown bit, from the low 16 bits of the value)
// or an ambient sound (switched on or off).
class CNetMessageSetObjectShown : public CGameMessage<37, 4, CCreatureMessage> {
 public:
  CNetMessageSetObjectShown() = default;
  CNetMessageSetObjectShown(int32_t target, uint32_t value) : CGameMessage(target), m_nValue(value) {}
  void Marshal(std::vector<uint8_t>& payload) const override;
  bool Unmarshal(std::span<const uint8_t> packet) override;
  void Run() override;
  uint32_t m_nValue = 0;
};

// Sets the creature's leaving mark (`m_bLeavingArea`): the creature walks
// out of the area; its owner clears it when the creature goes on to another
// area and announces that with subtype 82.
class CNetMessageSpriteMark : public CGameMessage<69, 5, CCreatureMessage> {
 public:
  CNetMessageSpriteMark() = default;
  explicit CNetMessageSpriteMark(int32_t target) : CGameMessage(target) {}
  void Marshal(std::vector<uint8_t>& payload) const override;
  bool Unmarshal(std::span<const uint8_t> packet) override;
  void Run() override;
};

// The creature's active flag (`CGameSprite::SetActive`).
class CNetMessageSpriteActive : public CGameMessage<108, 2, CCreatureMessage> {
 public:
  CNetMessageSpriteActive() = default;
  CNetMessageSpriteActive(int32_t target, uint32_t active) : CGameMessage(target), m_nActive(active) {}
  void Marshal(std::vector<uint8_t>& payload) const override;
  bool Unmarshal(std::span<const uint8_t> packet) override;
  void Run() override;
  uint32_t m_nActive = 0;
};
// The name the effects that take a creature out of play use.
using CNetMessageSetActive = CNetMessageSpriteActive;

// The creature's selectable flag.
class CNetMessageSpriteSelectable : public CGameMessage<121, 3, CCreatureMessage> {
 public:
  CNetMessageSpriteSelectable() = default;
  CNetMessageSpriteSelectable(int32_t target, uint8_t selectable) : CGameMessage(target), m_nSelectable(selectable) {}
  void Marshal(std::vector<uint8_t>& payload) const override;
  bool Unmarshal(std::span<const uint8_t> packet) override;
  void Run() override;
  uint8_t m_nSelectable = 0;
};
