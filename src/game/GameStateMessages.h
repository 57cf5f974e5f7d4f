// The game-state messages: the timed creature, two game words, a player's dialog value and the dream after a rest.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "framework/core/CResRef.h"
#include "net/NetMessages.h"

// The game's timed creature (the target) with its ticks left, on every
// machine; the shown area's tile marks are cleared for a refresh. On the
// wire the target reference (required) and the u32 ticks.
class CNetMessageSetTimedCreature : public CGameMessage<85, 2> {
 public:
  CNetMessageSetTimedCreature() = default;
  CNetMessageSetTimedCreature(uint32_t ticks, int32_t caller, int32_t target)
      : CGameMessage(caller, target), m_nTicks(ticks) {}
  void Marshal(std::vector<uint8_t>& payload) const override;
  bool Unmarshal(std::span<const uint8_t> packet) override;
  void Run() override;
  uint32_t m_nTicks = 0;
};
// The effects' name for it: the time stop, whose run also starts the
// game's freeze (its countdown and the one creature that still acts).
using CNetMessageTimeStop = CNetMessageSetTimedCreature;

// Two game words: a first value of 0 sets the first word to 1 and the
// second to the second value; any other first value clears both. On the
// wire the two u32 values, no reference.
class CNetMessageSetGameStateWords : public CGameMessage<138, 4> {
 public:
  CNetMessageSetGameStateWords() = default;
  CNetMessageSetGameStateWords(uint32_t first, uint32_t second, int32_t caller, int32_t target)
      : CGameMessage(caller, target), m_nFirst(first), m_nSecond(second) {}
  void Marshal(std::vector<uint8_t>& payload) const override;
  bool Unmarshal(std::span<const uint8_t> packet) override;
  void Run() override;
  uint32_t m_nFirst = 0;
  uint32_t m_nSecond = 0;
};
// The familiar's name for it: value 0 and the master's portrait slot mark
// a familiar present, any other value clears both; the run writes the
// game's familiar-present flag and master slot as well.
using CNetMessageBoundCreatureState = CNetMessageSetGameStateWords;

// The dialog value of the player that owns the target (its session slot;
// slot 0 outside a session). On the wire the target reference (required)
// and the u32 value.
class CNetMessageSetPlayerDialogValue : public CGameMessage<95, 2> {
 public:
  CNetMessageSetPlayerDialogValue() = default;
  CNetMessageSetPlayerDialogValue(uint32_t value, int32_t caller, int32_t target)
      : CGameMessage(caller, target), m_nValue(value) {}
  void Marshal(std::vector<uint8_t>& payload) const override;
  bool Unmarshal(std::span<const uint8_t> packet) override;
  void Run() override;
  uint32_t m_nValue = 0;
};

// The chapter screen shows the dream text of that name after a rest. On
// the wire the target reference ((0, -1) when gone; optional) and the name
// as a resource-name text.
class CNetMessageShowDream : public CGameMessage<74, 3> {
 public:
  CNetMessageShowDream() = default;
  CNetMessageShowDream(const CResRef& name, int32_t caller, int32_t target)
      : CGameMessage(caller, target), m_name(name) {}
  void Marshal(std::vector<uint8_t>& payload) const override;
  bool Unmarshal(std::span<const uint8_t> packet) override;
  void Run() override;
  CResRef m_name;
};
