// The area's game messages: the battle notice (kind 'C', subtype 97) that starts battle music on the other machines.
#pragma once

#include <cstdint>

#include "net/NetMessages.h"

// Names the area script runner of an area that went into battle; sent to
// the other players (category 5). Running it on a receiving machine sets
// the song of the runner's area to battle without a notice of its own.
class CNetMessageStartBattleMusic : public CGameMessage<97, 5> {
 public:
  CNetMessageStartBattleMusic() = default;
  explicit CNetMessageStartBattleMusic(int32_t runner) : CGameMessage(runner, runner), m_nRunner(runner) {}
  // RefOnly: the area's script runner (required).
  void Marshal(std::vector<uint8_t>& payload) const override;
  bool Unmarshal(std::span<const uint8_t> packet) override;
  void Run() override;
  int32_t m_nRunner = -1;
};
using CNetMessageBattleSong = CNetMessageStartBattleMusic;
