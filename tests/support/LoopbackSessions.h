// Two sessions of one process joined over ENet on loopback: a host and one client, with a free port and a frame step.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "net/session/MultiplayerSession.h"
#include "net/transport/SessionList.h"
#include "support/FreeUdpPort.h"
#include "support/Progress.h"

namespace vortan::testing {

// Joins `client` to `host` (player "Host" 1, player "Client" 2); both are
// the caller's (one may be the game services' own). Needs the program's
// Lua state for the session list. False when they did not meet within
// 30 s of the processes' progress.
inline bool JoinOverLoopback(CMultiplayerSession& host, CMultiplayerSession& client) {
  for (CMultiplayerSession* s : {&host, &client}) {
    s->EnumerateProviders();
    if (!s->SelectProvider(0)) return false;
  }
  const uint16_t port = FreeLoopbackUdpPort();
  host.m_nHostPort = port;
  host.m_sSessionName = "Game";
  host.m_bNameKnown = 1;
  host.m_sLocalPlayerName = "Host";
  int32_t result = 0;
  if (!host.Join(true) || !host.HostSession()) return false;
  host.m_bCreatePlayerWanted = 1;
  if (!host.CreateLocalPlayer(result)) return false;
  const int32_t entry = 1 + sessions::Length();
  sessions::NewEntry(entry);
  sessions::SetString(entry, "name", "127.0.0.1:" + std::to_string(port));
  sessions::SetString(entry, "password", "");
  client.m_sLocalPlayerName = "Client";
  client.SelectSession(entry, "");
  if (!client.Join(false)) return false;
  int32_t error = 0;
  // Both sessions are serviced between polls.
  auto service = [&](int ms) {
    host.Update();
    client.Update();
    usleep(static_cast<useconds_t>(std::min(ms, 3)) * 1000);
  };
  if (!WaitUntilProgress([&] { return client.ConnectSession(error); }, 30000, service)) return false;
  WaitUntilProgress([&] { return !client.GetHostPlayerName().empty(); }, 30000, service);
  client.m_bCreatePlayerWanted = 1;
  if (!client.CreateLocalPlayer(result)) return false;
  WaitUntilProgress([&] { return host.FindPlayerByName("Client") >= 0 && client.FindPlayerByName("Host") >= 0; }, 30000,
                    service);
  return host.FindPlayerByName("Client") >= 0 && client.FindPlayerByName("Host") >= 0;
}

// Every packet `s` has received from the player named `from` within
// about `ms` milliseconds, in arrival order; each with its 0xFF, type and
// subtype. Both sessions are serviced meanwhile: what a session queued goes
// out at its next service.
inline std::vector<std::vector<uint8_t>> ReceivedFrom(CMultiplayerSession& s, CMultiplayerSession& sender,
                                                      const std::string& from, int ms) {
  std::vector<std::vector<uint8_t>> out;
  for (int waited = 0; waited <= ms; waited += 5) {
    sender.Update();
    s.Update();
    const int32_t slot = s.FindPlayerByName(from);
    if (slot >= 0) {
      auto& q = s.Queue(slot).m_received;
      while (!q.empty()) {
        out.push_back(std::move(q.front().m_bytes));
        q.pop_front();
      }
    }
    usleep(5000);
  }
  return out;
}

}  // namespace vortan::testing
