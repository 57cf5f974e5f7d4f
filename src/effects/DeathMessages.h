// The message of a death on the other machines.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "net/messages/NetMessage.h"

// A creature died on the machine that controls it: the death body runs for
// the creature here with the same kind (a temporary death effect applied
// and destroyed). The payload is the creature and the death kind.
class CNetMessageReplayDeath : public CGameMessage<54, 3> {
 public:
  CNetMessageReplayDeath() = default;
  CNetMessageReplayDeath(uint32_t kind, int32_t caller, int32_t target)
      : CGameMessage(caller, target), m_nKind(kind) {}
  void Marshal(std::vector<uint8_t>& payload) const override;
  bool Unmarshal(std::span<const uint8_t> packet) override;
  void Run() override;
  uint32_t m_nKind = 0;
};
// The effects' name for it.
using CNetMessageSpriteDeath = CNetMessageReplayDeath;

// A removal on the machine that controls the creature: a temporary effect
// of opcode 134 (selector 1) or 43 (any other) is applied here and
// destroyed.
class CNetMessageReplayRemoval : public CGameMessage<56, 3> {
 public:
  CNetMessageReplayRemoval() = default;
  CNetMessageReplayRemoval(uint8_t selector, int32_t caller, int32_t target)
      : CGameMessage(caller, target), m_nSelector(selector) {}
  void Marshal(std::vector<uint8_t>& payload) const override;
  bool Unmarshal(std::span<const uint8_t> packet) override;
  void Run() override;
  uint8_t m_nSelector = 0;
};
// The stone message: value 1 turns the creature to stone here, 0 back.
using CNetMessageStoneState = CNetMessageReplayRemoval;
