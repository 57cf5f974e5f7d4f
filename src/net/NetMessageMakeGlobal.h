// CNetMessageMakeGlobal: tells the other machines that a creature is now kept in the game file.
#pragma once

#include <cstdint>

#include "net/NetMessages.h"

// Names one creature (target and caller). The sender has made it global
// already; the other machines make it global (releasing nothing) when they
// run it, which needs the transport: run here it has nothing left to do.
class CNetMessageRemoveFromGame : public CGameMessage<126, 3> {
 public:
  CNetMessageRemoveFromGame() = default;
  explicit CNetMessageRemoveFromGame(int32_t creature) : CGameMessage(creature, creature), m_target(creature), m_caller(creature) {}
  int32_t m_target;
  int32_t m_caller;
};
using CNetMessageMakeGlobal = CNetMessageRemoveFromGame;
