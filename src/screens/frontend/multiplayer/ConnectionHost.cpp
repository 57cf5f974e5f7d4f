// The connection screen's hosting: a new or a saved game, the session opened and its host made in two deferred steps.
#include "framework/core/AppHost.h"
#include "framework/core/CTalkTable.h"
#include "framework/core/Log.h"
#include "framework/core/Options.h"
#include "framework/core/ProcessContext.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "net/session/MultiplayerSession.h"
#include "screens/EngineLinks.h"
#include "screens/ScreenMultiPlayer.h"
#include "screens/frontend/multiplayer/Connection_local.h"
#include "screens/frontend/saves/ScreenLoad.h"
#include "screens/ingame/world/WorldLua_local.h"

namespace {

using namespace vortan::connection;

// The load screen's list of the multiplayer saves.
constexpr int32_t kLoadMultiplayerMode = 1;

const vortan::ScreenBaseLinks& Links() { return vortan::GetScreenBaseLinks(); }

// Engine variant 2 takes its difficulty from the modes of the game
// options; the others from the menus' choice (-1: left alone).
int32_t HostDifficulty(const CMerGame& game, bool newGameStep) {
  if (vortan::EngineMode() == 2) {
    if (game.m_options.m_bStoryMode != 0) return 1;
    if (game.m_options.m_bNightmareMode != 0) return 7;
    return (newGameStep ? game.m_options.GetDifficulty() : GetOptionInt("Game Options", "Difficulty Level", 3)) + 1;
  }
  if (!newGameStep) return -1;
  return int32_t(vortan::world::GetGlobalNumber("mulitplayerPreexistingDifficulty"));
}

void SetHostDifficulty(CMerGame& game, int32_t level) {
  if (level >= 1 && level <= 7) game.m_options.GetDifficultyLabel(level, true);
}

uint32_t SessionDescription(const CMerGame* game) {
  const bool arena = game != nullptr && game->m_bArenaGame != 0;
  const bool expansion = game != nullptr && game->m_bExpansion != 0;
  switch (vortan::EngineMode()) {
    case 0: return arena ? 0xF00316 : 0xF00210;
    case 1: return expansion ? 0xF00318 : arena ? 0xF00316 : 0xF002FA;
    default: return 0;
  }
}

}  // namespace

bool CScreenConnection::ReadHostingEdits() {
  m_sHostSessionName = Trim(vortan::world::GetGlobalString("connectionSessionNameEdit"));
  m_sHostPassword = Trim(vortan::world::GetGlobalString("connectionSessionPasswordEdit"));
  m_sHostPlayerName = Trim(vortan::world::GetGlobalString("connectionPlayerNameEdit"));
  SetOptionString("Multiplayer", "Player Name", m_sHostPlayerName.c_str());
  SetOptionString("Multiplayer", "Session Name", m_sHostSessionName.c_str());
  return true;
}

void CScreenConnection::OnNewGameButtonClick() {
  Record("OnNewGameButtonClick");
  HostGame(true);
}

void CScreenConnection::OnLoadGameButtonClick() {
  Record("OnLoadGameButtonClick");
  HostGame(false);
}

void CScreenConnection::HostGame(bool newGame) {
  ReadHostingEdits();
  CMultiplayerSession* session = Session();
  CMerGame* game = Links().game;
  if (newGame) {
    if (game != nullptr) SetHostDifficulty(*game, HostDifficulty(*game, false));
    if (session != nullptr) session->Join(true);
  } else if (session != nullptr && session->m_bJoined == 0) {
    session->Join(true);
  }
  // A session that cannot open leaves everything as it was.
  if (session == nullptr || session->m_bJoined == 0) {
    vortan::LogWarn("connection screen: the session cannot be opened for hosting");
    return;
  }
  const uint32_t description = SessionDescription(game);
  session->m_sDescription = description != 0 ? GetStrrefText(description).GetString() : "";
  session->m_sSessionName = m_sHostSessionName;
  session->m_sSessionPassword = m_sHostPassword;
  session->SetMaxPlayers(session->m_nMaxPlayerSetting);
  session->m_bFlagsChanged = 1;
  session->m_sLocalPlayerName = m_sHostPlayerName;
  session->m_bNameKnown = 1;
  ScheduleCommand(newGame ? kHostNewGame : kHostSavedGame, 1);
}

void CScreenConnection::RunHostCommand(bool newGame, int32_t argument) {
  CMultiplayerSession* session = Session();
  if (session == nullptr) return;
  if (argument == 1) {
    if (!session->HostSession()) vortan::LogWarn("connection screen: the session did not open");
    ScheduleCommand(newGame ? kHostNewGame : kHostSavedGame, 2);
    return;
  }
  if (session->m_bHosting == 0) return;
  session->m_bCreatePlayerWanted = 1;
  int32_t result = 0;
  if (!session->CreateLocalPlayer(result)) {
    vortan::LogWarn("connection screen: the host's player could not be made (code %d)", int(result));
    session->Leave(true);
    return;
  }
  vortan::LogInfo("connection screen: hosting \"%s\" as %s, player %d", session->m_sSessionName.c_str(),
                  session->m_sLocalPlayerName.c_str(), int(session->m_nLocalPlayerId));
  CMerGame* game = Links().game;
  if (game == nullptr) return;
  CSessionSettings& settings = game->m_sessionSettings;
  settings.Reset();
  for (int32_t slot = 0; slot < CSessionSettings::kSlots; ++slot) settings.SetCharacterSlotOwner(slot, 0, true, false);
  settings.SetPlayerLoaded(session->m_nLocalPlayerId, true, true);
  if (!newGame) {
    if (CScreenLoad* load = Links().load) {
      load->StartLoad(kLoadMultiplayerMode);
      SwitchToEngine(load);
    }
    game->ReadMultiplayerOptions();
    settings.SetArbitrationState(0);
    settings.SetFromInGame(1);
    vortan::GetAppHost().CheckInterfaceSong();
    return;
  }
  game->NewGame(1, 0);
  SetHostDifficulty(*game, HostDifficulty(*game, true));
  CResRef area;
  CPoint at;
  game->GetModeStartArea(area, at);
  game->m_bTutorial = 0;
  settings.SetStartArea(area.ToString().GetString(), at);
  game->ReadMultiplayerOptions();
  if (CScreenMultiPlayer* lobby = Links().multiPlayer) {
    lobby->m_nMode = 1;
    // A game file may carry party members of its own: they fill their
    // slots as the host's characters, which the lobby can then hand out,
    // delete or mark ready; left as empty slots that hold a character,
    // nothing in the lobby could ever make the start possible.
    lobby->ImportParty();
    lobby->PostSessionNotices(1);
    SwitchToEngine(lobby);
  }
  settings.SetFromInGame(1);
  vortan::GetAppHost().CheckInterfaceSong();
}
