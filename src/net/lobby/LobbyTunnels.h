// The lobby's tunnels: one reliable ICE stream per peer, with signalling of our own over the chat connection.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "net/lobby/LobbySettings.h"

class CLobbyClient;
struct _xmpp_stanza_t;
struct _GMainContext;

namespace vortan::lobby {
// The namespace of the signalling element: <tunnel xmlns=... sid=N
// action="offer|answer"> holding one side's session description.
constexpr const char* kTunnelNs = "urn:vortan:lobby:tunnel";
}  // namespace vortan::lobby

// Makes and accepts the tunnels of one lobby client, on its lobby thread:
// each tunnel is a reliable stream over ICE (host candidates, STUN and the
// TURN relay of the settings) whose session descriptions travel as IQs to
// the other side's occupant JID. Open is the component's READY, a write
// event its reliable transport turning writable, close its FAILED.
class CLobbyTunnels {
 public:
  explicit CLobbyTunnels(CLobbyClient& client);
  ~CLobbyTunnels();
  CLobbyTunnels(const CLobbyTunnels&) = delete;
  CLobbyTunnels& operator=(const CLobbyTunnels&) = delete;

  void Configure(const vortan::lobby::LobbySettings& settings);
  // Runs what the tunnels' main context has ready, without waiting.
  void Iterate();
  // A client's tunnel to the host's occupant JID.
  void CreateTunnel(const std::string& jid);
  // A signalling IQ (get or set) from the chat connection.
  void OnSignal(_xmpp_stanza_t* stanza);

  class Tunnel;

 private:
  friend class Tunnel;
  Tunnel* Make(const std::string& jid, bool controlling, uint32_t sid);
  void SendSignal(const std::string& to, uint32_t sid, const char* action, const std::string& sdp);

  CLobbyClient& m_client;
  vortan::lobby::LobbySettings m_settings;
  _GMainContext* m_pContext = nullptr;
  uint32_t m_nNextStream = 1;
  // Signalling session (peer JID, sid) → our stream number.
  std::map<std::pair<std::string, uint32_t>, uint32_t> m_sessions;
  std::map<uint32_t, Tunnel*> m_tunnels;  // owned by the client's stream map
};
