// The lobby's settings from the options.
#include "net/lobby/LobbySettings.h"

#include <cstdlib>

#include "framework/core/Options.h"

namespace vortan::lobby {
namespace {
// A null answer leaves the value as it was, which is how the initializers of LobbySettings serve
// as defaults.
void Read(const char* key, std::string& value) {
  if (const char* v = GetOptionRaw("Lobby", key)) value = v;
}
}  // namespace

LobbySettings ReadLobbySettings() {
  // Starts from the initializers; logPath has no option here and keeps its own.
  LobbySettings s;
  Read("Chat Domain", s.chatDomain);
  Read("Server Host", s.serverHost);
  Read("MUC Domain", s.mucDomain);
  Read("Login Account", s.loginAccount);
  Read("Relay User", s.relayUser);
  Read("Relay Password", s.relayPassword);
  Read("CA File", s.caFile);
  Read("Tunnel Address", s.tunnelAddress);
  // Any number but 0 switches it on, and the fallback 0 agrees with the struct's false.
  s.requireTls = GetOptionInt("Lobby", "Require TLS", 0) != 0;
  s.forceRelay = GetOptionInt("Lobby", "Force Relay", 0) != 0;
  return s;
}

}  // namespace vortan::lobby
