// The endpoints and accounts of the lobby: settings of the deployment, read from the options.
#pragma once

#include <string>

namespace vortan::lobby {

struct LobbySettings {
  std::string chatDomain = "localhost";       // the chat service's XMPP domain
  std::string serverHost = "127.0.0.1";       // where its client port listens
  std::string mucDomain = "conference.localhost";
  std::string loginAccount = "anonymous@localhost";
  std::string relayUser = "relay@localhost";  // the TURN relay's account
  std::string relayPassword = "relayaa";
  bool requireTls = false;  // refuse a server that offers no TLS
  std::string caFile;       // the certificates TLS is checked against
  bool forceRelay = false;  // tunnels only through the relay
  std::string tunnelAddress;  // the one local address tunnels use; empty: every one
  std::string logPath = "home:/jingle.log";
};

// The settings from the options' "Lobby" section ("Chat Domain", "Server
// Host", "MUC Domain", "Login Account", "Relay User", "Relay Password",
// "Require TLS", "CA File", "Force Relay", "Tunnel Address"), defaults where absent.
LobbySettings ReadLobbySettings();

constexpr int kClientPort = 5222;
constexpr int kRelayPort = 3478;
constexpr const char* kResource = "dpwrapper";

}  // namespace vortan::lobby
