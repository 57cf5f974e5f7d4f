// The players of the session tests: Ana (player 1, the host, slot 0), Bo (2, slot 1) and Cy (3, slot 2) of an active session, seen from Ana (host) or Bo (client).
#pragma once

#include "net/MultiplayerSession.h"

namespace vortan::testing {

// The first `players` of the three join; this machine is Ana on the host,
// else Bo.
inline void JoinTestPlayers(CMultiplayerSession& session, bool host, int players = 3) {
  static const char* const names[] = {"Ana", "Bo", "Cy"};
  session.m_bSessionActive = 1;
  session.m_bHosting = host ? 1 : 0;
  session.m_nLocalPlayerId = host ? 1 : 2;
  for (int i = 0; i < players && i < 3; ++i) session.AddPlayer(i + 1, names[i], i == 0, 1);
}

}  // namespace vortan::testing
