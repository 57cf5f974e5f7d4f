// The connection screen's start from the command line: hosting ("+host") or joining ("+connect") without clicks up to the create menu or the join.
#include <cstdlib>

#include "framework/core/AppHost.h"
#include "framework/core/Log.h"
#include "framework/core/Options.h"
#include "game/GameServices.h"
#include "net/session/MultiplayerSession.h"
#include "net/transport/SessionList.h"
#include "screens/EngineLinks.h"
#include "screens/GameCursor.h"
#include "screens/ScreenMultiPlayer.h"
#include "screens/frontend/multiplayer/Connection_local.h"
#include "screens/ingame/world/WorldLua_local.h"
#include "ui/MenuEngine.h"

namespace {

using namespace vortan::connection;

constexpr int32_t kTcpIpProviderType = 8;
constexpr int32_t kPasswordFlag = 2;

// "+name", else nothing when the name edit holds one (from "Player
// Name"); a start without any name takes `fallback`, so that it needs no
// menu to type one.
std::string CommandLinePlayerName(const vortan::CommandLineSessionStart& start, const char* fallback) {
  const std::string name = Trim(start.playerName);
  if (!name.empty()) return name;
  return Trim(vortan::world::GetGlobalString("connectionPlayerNameEdit")).empty() ? fallback : "";
}

}  // namespace

bool CScreenConnection::SelectTcpIpProvider() {
  // The command line names the provider: no wait for another one.
  m_nWantedProvider = 0;
  PopMenuByName("CONNECTION_WAITING_FOR_PROVIDER");
  if (CMultiplayerSession* session = Session()) {
    for (int32_t i = 0; i < session->m_nProviderCount; ++i) {
      int32_t type = 0;
      if (!session->GetProviderType(i, type) || type != kTcpIpProviderType) continue;
      if (!session->SelectProvider(i)) break;
      m_nProtocol = 2;
      SetOptionString("Multiplayer", "Last Protocol Used", "2");
      return true;
    }
  }
  vortan::LogWarn("connection screen: no TCP/IP provider for the command line's session");
  ShowInfo(kNoTcpIpProviderText);
  return false;
}

void CScreenConnection::HostFromCommandLine(vortan::CommandLineSessionStart& start) {
  Record("HostFromCommandLine");
  start.pending = false;
  m_bInputEnabled = 1;
  if (!SelectTcpIpProvider()) return;
  if (start.locationGiven) SetOptionString("GameSpy", "Location", start.location.c_str());
  // The texts go into the create menu's edits as values; the player's
  // choice of a new or a saved game reads them as typed ones.
  vortan::world::SetGlobalString("connectionSessionNameEdit", Trim(start.sessionName));
  const std::string player = CommandLinePlayerName(start, "Host");
  if (!player.empty()) vortan::world::SetGlobalString("connectionPlayerNameEdit", player);
  if (!start.password.empty()) vortan::world::SetGlobalString("connectionSessionPasswordEdit", start.password);
  vortan::world::RunStatement("connectionIsHosting = true");
  vortan::LogInfo("connection screen: hosting \"%s\" from the command line", Trim(start.sessionName).c_str());
  PushMenuByName("CONNECTION_CREATE");
}

void CScreenConnection::ConnectFromCommandLine(vortan::CommandLineSessionStart& start) {
  Record("ConnectFromCommandLine");
  start.pending = false;
  m_bInputEnabled = 1;
  if (!SelectTcpIpProvider()) return;
  const std::string address = Trim(start.address);
  int32_t port = kDefaultPort;
  if (!start.port.empty()) {
    char* end = nullptr;
    const long value = std::strtol(start.port.c_str(), &end, 10);
    if (end == start.port.c_str() || *end != 0 || value < 1 || value > 65535) {
      vortan::LogError("connection screen: \"%s\" is no port; connecting to %d", start.port.c_str(), int(port));
    } else {
      port = int32_t(value);
    }
  }
  vortan::GetAppHost().RequestFrameDraw();
  if (CGameCursor* cursor = vortan::GetScreenBaseLinks().cursor) cursor->SetVisible(false);
  // One made-up session, as a typed address makes, with the port the
  // address carried; a "+password" marks it protected and serves its join.
  const std::string name = start.port.empty() ? address : address + ":" + std::to_string(port);
  vortan::sessions::NewEntry(0);
  vortan::sessions::SetString(0, "name", name);
  vortan::sessions::SetInt(0, "port", port);
  vortan::sessions::SetString(0, "password", "");
  if (!start.password.empty()) {
    vortan::sessions::SetInt(0, "flags", kPasswordFlag);
    m_sCommandLinePassword = start.password;
  }
  m_nChosenSession = 0;
  m_sCommandLineName = CommandLinePlayerName(start, "Player");
  if (CMultiplayerSession* session = Session()) {
    session->SelectSession(0, "");
    if (!session->Join(false)) vortan::LogWarn("connection screen: the session layer cannot join %s", name.c_str());
  }
  SetOptionString("Multiplayer", "TCP/IP Address", address.c_str());
  vortan::LogInfo("connection screen: connecting to %s from the command line", name.c_str());
  ScheduleCommand(kJoinSession, 1);
}
