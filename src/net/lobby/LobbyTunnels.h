// The lobby's tunnels: one reliable ICE stream per peer, with signalling of our own over the chat connection.
#pragma once

#include <cstdint>
#include <string>

#include "net/lobby/LobbySettings.h"

class CLobbyClient;
struct _xmpp_stanza_t;

// Makes and accepts the tunnels of one lobby client, on its lobby thread:
// each tunnel is a reliable stream over ICE (host candidates, STUN and the
// TURN relay of the settings) whose session descriptions travel as IQs to
// the other side's occupant JID.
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

 private:
  CLobbyClient& m_client;
  vortan::lobby::LobbySettings m_settings;
};
