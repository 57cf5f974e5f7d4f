// The connection screen's life: activation, the session data, the frame and logic steps with the deferred commands, the keys and the way back.
#include <lua.hpp>

#include <cstdio>

#include "framework/core/AppHost.h"
#include "framework/core/Clock.h"
#include "framework/core/Log.h"
#include "framework/core/Options.h"
#include "framework/core/ProcessContext.h"
#include "framework/core/Version.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "net/NetMessages.h"
#include "net/session/ApplicationId.h"
#include "net/session/MultiplayerSession.h"
#include "net/transport/SessionList.h"
#include "render/image/VideoHelpers.h"
#include "screens/EngineLinks.h"
#include "screens/GameCursor.h"
#include "screens/ScreenMultiPlayer.h"
#include "screens/frontend/multiplayer/Connection_local.h"
#include "screens/frontend/start/ScreenStart.h"
#include "screens/ingame/world/WorldLua_local.h"
#include "ui/MenuEngine.h"
#include "ui/MenuInput.h"

namespace vortan::connection {

// Runs the connection screen as a state machine shared between Draw and UpdateLogic. Draw counts
// down the start, asks for the providers, steps a join attempt and marks a waiting command as
// drawn. UpdateLogic then makes the startup choice, looks for the wanted provider, finishes a join
// and runs the command. A deferred command therefore runs only after a Draw has followed its
// scheduling. Activation resets this state, and cancelling a join goes through activation again.
CMultiplayerSession* Session() { return CurrentGameServices().session; }

void ShowInfo(int64_t strref) {
  // The text number is stored before the push, so it is already in place when the menu opens. A
  // menu that cannot be pushed only leaves a warning in the log.
  world::SetGlobalNumber("TEXT_popup_info", double(strref));
  if (!PushMenuByName("POPUP_INFO"))
    LogWarn("connection screen: no POPUP_INFO menu for text %lld", static_cast<long long>(strref));
}

void ShowError(uint32_t strref) {
  world::SetGlobalNumber("CONNECTION_ERROR_MESSAGE", double(strref));
  if (!PushMenuByName("CONNECTION_ERROR")) LogWarn("connection screen: no CONNECTION_ERROR menu for text 0x%X", strref);
}

std::string Trim(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t\r\n");
  // Blank or empty text ends here; passing npos on to substr as a start position would throw.
  if (first == std::string::npos) return std::string();
  // For " ab " first is 1 and the last kept character is at 2, so the length is 2 - 1 + 1 = 2.
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// Builds the game type text that PrepareSessionData stores in the session. Variant 0 prefers the
// arena tag, then the active campaign's name, then MAIN; variant 1 tests arena before expansion;
// variant 2 looks at the expansion only. A null game counts as neither arena nor expansion, and an
// unknown variant gives an empty text.
std::string GameTypeText(int32_t engineVariant, const CMerGame* game) {
  char version[32];
  snprintf(version, sizeof version, "v%d.%d.%d", kVersionMajor, kVersionMinor, kVersionPatch);
  const bool arena = game != nullptr && game->m_bArenaGame != 0;
  const bool expansion = game != nullptr && game->m_bExpansion != 0;
  char text[160];
  switch (engineVariant) {
    case 0:
      if (arena) {
        snprintf(text, sizeof text, "VNRC-PX-%s", version);
      } else if (game != nullptr && !game->m_activeCampaignName.empty()) {
        // The campaign name is cut at 100 characters so that the version still fits: 5 + 100 + 1 +
        // at most 31 is 137, within the 160 bytes. A campaign "ABC" gives "VNRC-ABC-" followed by
        // the version.
        snprintf(text, sizeof text, "VNRC-%.100s-%s", game->m_activeCampaignName.c_str(), version);
      } else {
        snprintf(text, sizeof text, "VNRC-MAIN-%s", version);
      }
      return text;
    case 1:
      snprintf(text, sizeof text, arena ? "VN2RC-PX-%s" : expansion ? "VN2RC-CRX-%s" : "VN2RC-MAIN-%s", version);
      return text;
    case 2:
      snprintf(text, sizeof text, expansion ? "KMR-FEN-%s" : "KMR-MAIN-%s", version);
      return text;
    default:
      return std::string();
  }
}

}  // namespace vortan::connection

namespace {

using namespace vortan::connection;

constexpr int32_t kPrintScreenKey = 0x40000046;
constexpr int32_t kEscapeKey = 27;
constexpr int32_t kLobbyProviderType = 1;
constexpr int32_t kTcpIpProviderType = 8;
// The host's entry among the message handler's last-heard times.
constexpr int32_t kHostHeardSlot = 0;

const vortan::ScreenBaseLinks& Links() { return vortan::GetScreenBaseLinks(); }

void SetCursorVisible(bool on) {
  if (CGameCursor* cursor = Links().cursor) cursor->SetVisible(on);
}

}  // namespace

CScreenConnection::CScreenConnection() { BuildBasicKeymap(m_keyTable, m_pressedKeys, kBasicKeymapSize); }

void CScreenConnection::ResetForEntry() {
  Record("ResetForEntry");
  // A command-line start runs without the player until it has begun.
  vortan::CommandLineSessionStart* start = vortan::GetAppHost().CommandLineStart();
  // Input is off only while a host or connect start is pending; HostFromCommandLine and
  // ConnectFromCommandLine turn it on again.
  m_bInputEnabled = start != nullptr && start->pending && (start->host || start->connect) ? 0 : 1;
  m_nProtocol = 0;
  m_nStartupCountdown = 2;
  m_bPlayerNameSeeded = 0;
}

void CScreenConnection::OnActivate() {
  m_nProtocol = 2;
  m_nChosenSession = -1;
  m_nStartupCountdown = 2;
  // Clears what an earlier visit or a cancelled join left behind, so that UpdateLogic neither runs
  // an old command nor finishes an old join.
  m_bCommandPending = m_bCommandDrawn = 0;
  m_bJoinPending = m_bJoinFinished = m_bJoinSucceeded = 0;
  m_nJoinResult = 0;
  m_nPasswordMenuSession = -1;
  m_nWantedProvider = 0;
  m_nProviderWaitSteps = 0;
  m_bPlayerNameSeeded = 0;
  if (CGameCursor* cursor = Links().cursor) cursor->SetCursor(0, false, -1);
  PrepareSessionData();
  if (CMultiplayerSession* session = Session()) {
    session->ClearSessionList();
    session->ResetSelection();
  }
  // From here UpdateLogic looks for the lobby provider on each step until this is set back to 0.
  // The session data is prepared a second time after the session's reset; name edits that already
  // hold text keep it.
  m_nWantedProvider = kLobbyProviderType;
  PrepareSessionData();
  PushMenuByName("CONNECTION");
  PushMenuByName("CONNECTION_WAITING_FOR_PROVIDER");
}

void CScreenConnection::OnDeactivate() {
  vortan::ui::ClearMenuFocus();
  PopMenuByName("CONNECTION");
}

void CScreenConnection::PrepareSessionData() {
  ClearSessions();
  // The flag lets this hide the cursor once per activation; ChooseAtStartup shows it again. Later
  // calls, as from SelectServiceProvider, leave the cursor alone.
  if (m_bPlayerNameSeeded == 0) {
    m_bPlayerNameSeeded = 1;
    SetCursorVisible(false);
  }
  CMultiplayerSession* session = Session();
  // The stored option fills the edit only when it is empty, so a name already typed survives a
  // change of provider or a new activation. The buffer holds 64 characters and the terminator.
  if (vortan::world::GetGlobalString("connectionPlayerNameEdit").empty()) {
    char name[65];
    GetOptionString("Multiplayer", "Player Name", "", name, sizeof name);
    vortan::world::SetGlobalString("connectionPlayerNameEdit", name);
    if (session != nullptr) session->m_sLocalPlayerName = name;
  }
  if (vortan::world::GetGlobalString("connectionSessionNameEdit").empty()) {
    char name[65];
    GetOptionString("Multiplayer", "Session Name", "", name, sizeof name);
    vortan::world::SetGlobalString("connectionSessionNameEdit", name);
  }
  if (session != nullptr) {
    session->SetApplicationId(vortan::kApplicationId.data());
    session->m_sGameType = GameTypeText(vortan::EngineMode(), Links().game);
  }
}

void CScreenConnection::OnLeftButtonDown(int32_t, int32_t) {
  if (m_bInputEnabled == 0) return;
  if (CGameCursor* cursor = Links().cursor) cursor->SetPressed(true);
}

void CScreenConnection::OnLeftButtonUp(int32_t, int32_t) {
  if (m_bInputEnabled == 0) return;
  if (CGameCursor* cursor = Links().cursor) cursor->SetPressed(false);
}

void CScreenConnection::OnKeyDown(int32_t count) {
  // Keys are ignored like the mouse buttons while a command-line start is pending, so Escape
  // cannot leave the screen in the middle of it.
  if (m_bInputEnabled == 0) return;
  for (int32_t i = 0; i < count && i < kBasicKeymapSize; ++i) {
    if (m_pressedKeys[i] == kEscapeKey) {
      OnMainCancelButtonClick();
      return;
    }
    if (m_pressedKeys[i] == kPrintScreenKey) vortan::RequestScreenshot();
  }
}

void CScreenConnection::Draw() {
  if (m_nStartupCountdown > 0) {
    // The countdown starts at 2: the first Draw makes it 1 and asks for the providers, the second
    // makes it 0, and the next UpdateLogic sets it to -1 and makes the startup choice. At -1
    // neither step runs again.
    if (--m_nStartupCountdown == 1) {
      if (CMultiplayerSession* session = Session()) session->EnumerateProviders();
    }
  }
  StepJoinAttempt();
  // RunDeferredCommand needs this mark, so at least one frame is drawn between scheduling a
  // command and running it.
  if (m_bCommandPending != 0) m_bCommandDrawn = 1;
}

void CScreenConnection::UpdateLogic() {
  if (m_nStartupCountdown == 0) {
    m_nStartupCountdown = -1;
    ChooseAtStartup();
  }
  // Runs after the startup choice, which may have changed the wanted provider: a command-line
  // start sets it to 0 and so skips this wait.
  if (m_nWantedProvider != 0) {
    bool ready = false;
    if (CMultiplayerSession* session = Session()) {
      for (int32_t i = 0; i < session->m_nProviderCount && !ready; ++i) {
        int32_t type = 0;
        if (!session->GetProviderType(i, type) || type != m_nWantedProvider) continue;
        // Selecting is not enough, as the backend may need more steps to get ready. Until then the
        // provider is looked up and selected again on each step, and StepProviderWait is told
        // false.
        ready = session->SelectProvider(i) && session->IsBackendReady();
      }
    }
    StepProviderWait(ready);
  }
  if (m_bJoinPending != 0 && m_bJoinFinished != 0) FinishJoin();
  RunDeferredCommand();
  // The base's step before this one has updated the cursor already.
  SetCursorKind(0);
}

bool CScreenConnection::RunDeferredCommand() {
  // Returns false when nothing was due; true means that a command was taken, even one that the
  // switch does not know.
  if (m_bCommandPending == 0 || m_bCommandDrawn == 0) return false;
  // Cleared before the switch because some cases schedule a follow-up command; clearing it
  // afterwards would lose that one.
  m_bCommandPending = 0;
  switch (m_nCommand) {
    case kHostSavedGame:
    case kHostNewGame:
      RunHostCommand(m_nCommand == kHostNewGame, m_nCommandArgument);
      break;
    case kJoinSession:
      // Over the lobby the player picks from the session list: the
      // command waits for that choice.
      if (m_nProtocol == 2) {
        OnJoinGameButtonClick();
      } else {
        // Schedules itself again, which gives one check per drawn frame without blocking the
        // screen.
        ScheduleCommand(kJoinSession, 1);
      }
      break;
    case kWaitForSession: {
      // A connection the transport has already given up (an address that
      // does not resolve) goes on to the join too, whose attempt then ends
      // with the failure popup instead of waiting here for ever.
      CMultiplayerSession* session = Session();
      const bool lost = session != nullptr && session->Transport().m_nState == DPWrapper::kDisconnected;
      // An active session or a lost connection moves on to kJoinSession; otherwise, also without a
      // session object, the wait is scheduled again.
      ScheduleCommand(session != nullptr && (session->m_bSessionActive != 0 || lost) ? kJoinSession : kWaitForSession,
                      1);
      break;
    }
    default:
      break;
  }
  return true;
}

void CScreenConnection::ChooseAtStartup() {
  SetCursorVisible(true);
  vortan::CommandLineSessionStart* start = vortan::GetAppHost().CommandLineStart();
  // Hosting wins when both are asked for. The called function clears `pending`, so a later
  // activation falls through to the last protocol used.
  if (start != nullptr && start->pending && start->host) {
    HostFromCommandLine(*start);
  } else if (start != nullptr && start->pending && start->connect) {
    ConnectFromCommandLine(*start);
  } else {
    ChooseLastProtocol();
  }
}

void CScreenConnection::JoinGame() {
  Record("JoinGame");
  m_nChosenSession = -1;
  if (m_nProtocol == 2) {
    // The Lua expression turns true into 1 and false or nil into 0, so an unset variable counts as
    // not hosting and the address menu opens.
    if (vortan::world::EvaluateNumber("connectionIsHosting and 1 or 0") == 0) PushMenuByName("CONNECTION_IP");
    return;
  }
  CMultiplayerSession* session = Session();
  if (session != nullptr && !session->Join(false)) vortan::LogWarn("connection screen: the lobby cannot list its games");
  ScheduleCommand(kWaitForSession, 1);
  // The application's lobby time-out counts the host's silence from here.
  if (CNetMessageHandler* handler = vortan::CurrentGameServices().handler)
    handler->m_lastHeard[kHostHeardSlot] = vortan::ClockMilliseconds();
}

void CScreenConnection::SelectServiceProvider(int32_t n) {
  Record("SelectServiceProvider", n);
  // The argument is a menu choice, not a provider type: choice 2 means type 8 and sets protocol 2,
  // while choice 3 means type 2 and sets protocol 1. Other values are taken as the type itself.
  // The provider is selected later, by UpdateLogic.
  switch (n) {
    case 1: m_nWantedProvider = kLobbyProviderType; break;
    case 2: m_nWantedProvider = kTcpIpProviderType; break;
    case 3: m_nWantedProvider = 2; break;
    default: m_nWantedProvider = n; break;
  }
  m_nProtocol = m_nWantedProvider == kTcpIpProviderType ? 2 : 1;
  m_nProviderWaitSteps = 0;
  PrepareSessionData();
}

void CScreenConnection::ClearSessions() {
  Record("ClearSessions");
  vortan::world::RunStatement("mp_sessions = {}");
  vortan::world::RunStatement("mp_shownSessions = {}");
  vortan::world::RunStatement("mp_sessions_jid = {}");
  // The menus' rows follow the emptied list at once, so that no row
  // points at a game that is gone.
  vortan::world::CallGlobal("connectionBuildGameList");
}

bool CScreenConnection::HasServiceProvider() {
  Record("HasServiceProvider");
  CMultiplayerSession* session = Session();
  // A selected provider whose backend is not ready yet counts as none.
  return session != nullptr && session->m_bProviderSelected != 0 && session->IsBackendReady();
}

void CScreenConnection::StopConnectingToProvider() {
  Record("StopConnectingToProvider");
  if (CMultiplayerSession* session = Session()) session->ClearSessionList();
  // Zero ends the provider lookup in UpdateLogic.
  m_nWantedProvider = 0;
}

void CScreenConnection::CancelJoinGame() {
  Record("CancelJoinGame");
  UpdateCurrentPlayers();
  m_nChosenSession = -1;
  if (CMultiplayerSession* session = Session()) session->RefreshPlayers(false);
  // With both flags down UpdateLogic does not finish the abandoned attempt. The command line's
  // name and the join password go too, so that they do not carry over into the next join.
  m_bJoinPending = m_bJoinFinished = 0;
  m_sCommandLineName.clear();
  ForgetJoinPassword();
  // Starts the screen over: the countdown is back at 2, so the providers are asked for and the
  // startup choice is made again.
  OnActivate();
}

void CScreenConnection::OnMainCancelButtonClick() {
  Record("OnMainCancelButtonClick");
  if (CMultiplayerSession* session = Session()) {
    session->ResetSelection();
    session->m_sSessionPassword.clear();
    session->ClearSessionList();
  }
  ForgetJoinPassword();
  CVortanEngine* start = Links().start;
  // The state is reset before the switch, and only if the linked engine really is a CScreenStart;
  // any other engine is switched to as it is. With no start screen linked, the session is still
  // cleared but this screen stays.
  if (auto* screen = dynamic_cast<CScreenStart*>(start)) screen->m_nEngineState = 0;
  if (start != nullptr) SwitchToEngine(start);
}
