// CNetMessageMakeGlobal: tells the other machines that a creature is now kept in the game file.
#pragma once

#include <cstdint>

#include "net/NetMessages.h"

// Names one creature (target and caller). The sender has made it global
// already; the other machines make it global (releasing nothing) when they
// run it. Only the controlling machine announces, so a run never echoes.
class CNetMessageRemoveFromGame : public CGameMessage<126, 3> {
 public:
  CNetMessageRemoveFromGame() = default;
  explicit CNetMessageRemoveFromGame(int32_t creature) : CGameMessage(creature, creature), m_target(creature), m_caller(creature) {}
  void Marshal(std::vector<uint8_t>& payload) const override;
  bool Unmarshal(std::span<const uint8_t> packet) override;
  void Run() override;
  int32_t m_target = 0;
  int32_t m_caller = 0;
};
using CNetMessageMakeGlobal = CNetMessageRemoveFromGame;
