// How a peer of the multi-process tests hosts its session or joins the host's over ENet.
#pragma once

#include <unistd.h>

#include <lua.hpp>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "framework/core/ProcessContext.h"

#include "net/session/MultiplayerSession.h"
#include "net/transport/SessionList.h"

namespace vortan::testing {

// What every peer is told first: host|client PORT NAME PLAYERS [SECONDS].
struct PeerArgs {
  bool hosting = false;
  int port = 0;
  std::string name;
  int32_t players = 0;
  int seconds = 20;
};

// False, with the usage line, when the leading arguments are missing or
// out of range (ports 1..65535, 1..6 players, 1..600 seconds).
inline bool ReadPeerArgs(int argc, char** argv, const char* usage, PeerArgs& out) {
  if (argc >= 5) {
    out.hosting = std::strcmp(argv[1], "host") == 0;
    out.port = std::atoi(argv[2]);
    out.name = argv[3];
    out.players = std::atoi(argv[4]);
    out.seconds = argc > 5 ? std::atoi(argv[5]) : 20;
    if (out.port >= 1 && out.port <= 65535 && out.players >= 1 && out.players <= 6 && out.seconds >= 1 &&
        out.seconds <= 600)
      return true;
  }
  std::fprintf(stderr, "usage: %s\n", usage);
  return false;
}

// The one Lua state of the process, with the base library only: the
// session's table of hosted games lives there.
inline void InstallBaseLua() {
  lua_State* L = luaL_newstate();
  luaL_requiref(L, "_G", luaopen_base, 1);
  lua_pop(L, 1);
  vortan::SetLuaState(L, lua_close);
}

// Hosts on `port` (player `name`), or joins the host at address:port and
// makes the local player (unless `makePlayer` is false: the caller's own
// registration does it), before `deadline` (microseconds of `now`). 0 when
// this machine is in the session, else the peer's exit code (a line on
// standard output says why).
inline int HostOrJoin(CMultiplayerSession& session, bool hosting, int port, const std::string& name,
                      const std::string& hostAddress, uint64_t deadline, uint64_t (*now)(), bool makePlayer = true) {
  session.EnumerateProviders();
  if (!session.SelectProvider(0)) return 3;
  session.m_sLocalPlayerName = name;
  int32_t result = 0;
  if (hosting) {
    session.m_nHostPort = port;
    session.m_sSessionName = "Peers";
    session.m_bNameKnown = 1;
    session.m_bCreatePlayerWanted = 1;
    if (!session.Join(true) || !session.HostSession() || !session.CreateLocalPlayer(result)) {
      std::printf("failed to host\n");
      return 4;
    }
    std::printf("hosting %d\n", port);
    return 0;
  }
  vortan::sessions::NewEntry(1);
  vortan::sessions::SetString(1, "name", hostAddress + ":" + std::to_string(port));
  vortan::sessions::SetString(1, "password", "");
  session.SelectSession(1, "");
  if (!session.Join(false)) return 4;
  int32_t error = 0;
  bool connected = false;
  while (!connected && now() < deadline) {
    connected = session.ConnectSession(error);
    if (!connected && error != CMultiplayerSession::kConnectPending) {
      // The host may not listen yet: ask again.
      session.Join(false);
    }
    session.Update();
    usleep(2000);
  }
  while (connected && session.GetHostPlayerName().empty() && now() < deadline) {
    session.Update();
    usleep(2000);
  }
  if (connected && !makePlayer) return 0;
  session.m_bCreatePlayerWanted = 1;
  if (!connected || !session.CreateLocalPlayer(result)) {
    std::printf("failed to join (%d)\n", error);
    return 5;
  }
  return 0;
}

}  // namespace vortan::testing
