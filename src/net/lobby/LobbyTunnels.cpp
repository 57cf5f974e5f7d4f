// The lobby's tunnels: reliable ICE streams and their signalling.
#include "net/lobby/LobbyTunnels.h"

#include "net/lobby/LobbyClient.h"

CLobbyTunnels::CLobbyTunnels(CLobbyClient& client) : m_client(client) {}
CLobbyTunnels::~CLobbyTunnels() = default;

void CLobbyTunnels::Configure(const vortan::lobby::LobbySettings& settings) { m_settings = settings; }

void CLobbyTunnels::Iterate() {}

void CLobbyTunnels::CreateTunnel(const std::string& jid) { (void)jid; }

void CLobbyTunnels::OnSignal(_xmpp_stanza_t* stanza) { (void)stanza; }
