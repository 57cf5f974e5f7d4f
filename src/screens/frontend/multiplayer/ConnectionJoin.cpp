// The connection screen's join: the chosen session with its password, the attempt frame by frame, its outcome and the player's registration.
#include "framework/core/Log.h"
#include "framework/core/Options.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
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

// Frames a connected join waits for the host's player list before the
// player is registered: the name check needs the others' names.
constexpr int32_t kHostListFrames = 1800;
constexpr int32_t kPasswordFlag = 2;

const vortan::ScreenBaseLinks& Links() { return vortan::GetScreenBaseLinks(); }

}  // namespace

void CScreenConnection::OnJoinGameButtonClick() {
  Record("OnJoinGameButtonClick");
  ++m_nJoinPresses;
  m_bRefusalShown = 0;
  if (CMerGame* game = Links().game) game->m_bExpansion = 0;
  CMultiplayerSession* session = Session();
  const int32_t chosen = m_nChosenSession;
  if (session != nullptr) session->SelectSession(chosen, std::string());
  if (CGameCursor* cursor = Links().cursor) cursor->SetVisible(true);
  int32_t flags = 0;
  const bool protectedSession = vortan::sessions::GetInt(chosen, "flags", flags) && (flags & kPasswordFlag) != 0;
  // A password belongs to one session: the menu asks for each protected
  // one, and the command line's is spent on the first join.
  std::string password;
  if (protectedSession) {
    if (!m_sCommandLinePassword.empty()) {
      password = m_sCommandLinePassword;
      m_sCommandLinePassword.clear();
    } else if (m_nPasswordMenuSession >= 0 && m_nPasswordMenuSession == chosen) {
      password = Trim(vortan::world::GetGlobalString("connectionPasswordPasswordEdit"));
      // Read once: the menus keep no copy.
      vortan::world::SetGlobalString("connectionPasswordPasswordEdit", "");
    } else {
      m_nPasswordMenuSession = chosen;
      vortan::world::SetGlobalString("connectionPasswordPasswordEdit", "");
      PushMenuByName("CONNECTION_PASSWORD");
      return;
    }
  }
  m_nPasswordMenuSession = -1;
  PopMenuByName("CONNECTION_PASSWORD");
  std::string sessionName;
  vortan::sessions::GetString(chosen, "name", sessionName);
  const std::string player = Trim(vortan::world::GetGlobalString("connectionPlayerNameEdit"));
  SetOptionString("Multiplayer", "Player Name", player.c_str());
  SetOptionString("Multiplayer", "Session Name", Trim(sessionName).c_str());
  // The transport reads the entry's password when it asks the host; it is
  // cleared again when the attempt ends.
  vortan::sessions::SetString(chosen, "password", password);
  if (session != nullptr) {
    session->m_sSessionPassword = password;
    session->m_sLocalPlayerName = player;
    // Over the lobby the join enters the chosen game's room; over TCP/IP
    // the address's join has run already.
    if (m_nProtocol == 1 && !session->Join(false)) vortan::LogWarn("connection screen: the lobby cannot join a game");
  }
  m_bJoinPending = 1;
  m_bJoinFinished = 0;
  m_bJoinSucceeded = 0;
  m_nJoinKind = protectedSession ? 9 : 8;
  m_nJoinResult = 0;
  m_nJoinWaitFrames = 0;
  PushMenuByName("CONNECTION_WAITING_FOR_SERVER");
}

void CScreenConnection::StepJoinAttempt() {
  if (m_bJoinPending == 0 || m_bJoinFinished != 0) return;
  CMultiplayerSession* session = Session();
  if (session == nullptr) {
    m_nJoinResult = CMultiplayerSession::kConnectFailed;
    m_bJoinFinished = 1;
    return;
  }
  if (m_bJoinSucceeded != 0) {
    // Connected: the registration waits for the host's list of players.
    if (!session->GetHostPlayerName().empty() || ++m_nJoinWaitFrames > kHostListFrames) m_bJoinFinished = 1;
    if (session->m_bSessionActive == 0) {
      m_bJoinSucceeded = 0;
      m_nJoinResult = CMultiplayerSession::kConnectFailed;
      m_bJoinFinished = 1;
    }
    return;
  }
  int32_t code = 0;
  if (session->ConnectSession(code)) {
    m_bJoinSucceeded = 1;
    m_nJoinResult = 0;
    return;
  }
  if (code == kJoinStillConnecting) return;
  m_nJoinResult = code;
  m_bJoinFinished = 1;
}

void CScreenConnection::ForgetJoinPassword() {
  if (m_nChosenSession >= 0 && vortan::sessions::HasField(m_nChosenSession, "password"))
    vortan::sessions::SetString(m_nChosenSession, "password", "");
  vortan::world::SetGlobalString("connectionPasswordPasswordEdit", "");
  if (CMultiplayerSession* session = Session()) session->m_sSessionPassword.clear();
  m_nPasswordMenuSession = -1;
}

void CScreenConnection::FinishJoin() {
  m_bJoinPending = 0;
  m_bJoinFinished = 0;
  PopMenuByName("CONNECTION_WAITING_FOR_SERVER");
  ForgetJoinPassword();
  CMultiplayerSession* session = Session();
  if (m_bJoinSucceeded != 0) {
    vortan::LogInfo("connection screen: joined \"%s\"", session != nullptr ? session->m_sSessionName.c_str() : "");
    UpdateCurrentPlayers();
    m_nChosenSession = -1;
    // The command line's "+name" is the name this join registers.
    if (!m_sCommandLineName.empty()) vortan::world::SetGlobalString("connectionPlayerNameEdit", m_sCommandLineName);
    m_sCommandLineName.clear();
    SetPlayerName(vortan::world::GetGlobalString("connectionPlayerNameEdit").c_str());
    return;
  }
  m_sCommandLineName.clear();
  const int32_t code = m_nJoinResult;
  vortan::LogWarn("connection screen: the join failed with code %d", int(code));
  if (session != nullptr) session->Leave(true);
  OnActivate();
  if (code == CMultiplayerSession::kConnectWrongPassword) {
    ShowInfo(kJoinWrongPasswordText);
  } else if (code == CMultiplayerSession::kConnectUnavailable && m_nJoinKind == 8) {
    ShowInfo(kJoinUnavailableText);
  } else {
    ShowInfo(kProviderFailedText);
  }
}

void CScreenConnection::SetPlayerName(const char* text) {
  Record("SetPlayerName", text);
  const std::string name = Trim(text != nullptr ? text : "");
  SetOptionString("Multiplayer", "Player Name", name.c_str());
  CMultiplayerSession* session = Session();
  int32_t result = 2;
  if (session != nullptr && session->m_bSessionActive != 0 && !name.empty()) {
    session->m_sLocalPlayerName = name;
    session->m_bNameKnown = 1;
    session->m_bCreatePlayerWanted = 1;
    result = 0;
    if (!session->CreateLocalPlayer(result) && result == 0) result = 2;
  }
  m_nPlayerResult = result;
  if (result == 0) {
    vortan::LogInfo("connection screen: registered as %s, player %d", name.c_str(), int(session->m_nLocalPlayerId));
    CMerGame* game = Links().game;
    if (game != nullptr) {
      game->m_sessionSettings.Reset();
      // Until the lobby has fetched the host's party this client only
      // watches (the join synchronisation clears the mark).
      game->m_sessionSettings.m_bAwaitingSettings = 1;
      // The host keeps the list of players whose machines hold the game;
      // this one asks to be taken off it.
      game->m_sessionSettings.SetPlayerLoaded(session->m_nLocalPlayerId, false, true);
      game->NewGame(1, 0);
    }
    if (CScreenMultiPlayer* lobby = Links().multiPlayer) {
      lobby->m_nMode = 1;
      lobby->PostSessionNotices(1);
      SwitchToEngine(lobby);
    }
    return;
  }
  vortan::LogWarn("connection screen: the player \"%s\" was not made (code %d)", name.c_str(), int(result));
  switch (result) {
    case 1:
      // The name menu comes back with the error over it.
      PushMenuByName("CONNECTION_PLAYERNAME");
      ShowError(kNameTakenText);
      break;
    case 3:
      OnActivate();
      ShowError(kProviderFailedText);
      break;
    default:
      ShowError(kPlayerRefusedText);
      break;
  }
}
