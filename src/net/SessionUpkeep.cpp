// The per-step session upkeep: what session callbacks only flag is done here, at a safe point of the loop.
#include <SDL.h>

#include "game/GameServices.h"
#include "game/MerGame.h"
#include "net/MultiplayerSession.h"
#include "net/NetMessages.h"
#include "net/SessionUpkeep.h"
#include "net/messages/NetMessageQueue.h"

namespace {

constexpr int32_t kFromGameMode = 1;

// The host's act on a join or on the multiplayer screen opened from the
// game: brought to that screen (unless a screen that must not be left is
// up), then the settings to everyone and the characters fetched.
void HostPart(CMerGame& game, CNetMessageHandler& handler, ISessionUpkeepScreens* screens, uint8_t lastFromInGame) {
  CSessionSettings& settings = game.m_sessionSettings;
  uint32_t why = 0;
  const bool joined = game.m_bPlayerJoined != 0;
  // A join during a fight or a dialog waits until saving is allowed.
  const bool joinServed = joined && game.CanSaveGame(why, false, false, true);
  if (!joinServed && settings.m_bFromInGame == 0) return;
  if (screens != nullptr) {
    using Active = ISessionUpkeepScreens::Active;
    const Active active = screens->ActiveScreen();
    const bool other = active == Active::Other;
    if ((active == Active::MultiPlayer && screens->MultiPlayerMode() != kFromGameMode) || other) {
      game.UpdateSessionStartArea();
      game.m_nMultiPlayerScreen = 4;
      screens->SetMultiPlayerMode(kFromGameMode);
      screens->PostSessionNotices(1);
      if (other) {
        screens->SwitchToMultiPlayer();
      } else {
        screens->ModifyCharacters();
      }
      settings.SetFromInGame(1);
    }
  }
  if (joinServed) {
    handler.SendSessionSettings(std::string());
    handler.FetchCharacters(true, 0, false, true);
  } else if (lastFromInGame == 0 && settings.m_bFromInGame != 0) {
    handler.FetchCharacters(true, 0, false, true);
  }
  if (joinServed) game.m_bPlayerJoined = 0;
}

}  // namespace

void CNetMessageQueue::UpdateSessionState() {
  const vortan::GameServices s = vortan::CurrentGameServices();
  CMultiplayerSession* session = s.session;
  CNetMessageHandler* handler = s.handler;
  if (handler == nullptr) return;
  CMerGame* game = s.game;
  if (game != nullptr && vortan::SessionHost(s)) HostPart(*game, *handler, m_pUpkeepScreens, m_bLastFromInGame);
  if (game != nullptr) m_bLastFromInGame = game->m_sessionSettings.m_bFromInGame;
  if (handler->m_bLeaveRequested) {
    handler->m_bLeaveRequested = 0;
    if (session != nullptr) session->Leave(true);
  }
  if (handler->m_bSessionClosed) {
    if (game != nullptr && game->m_bGameLoaded != 0) {
      SDL_LogInfo(SDL_LOG_CATEGORY_APPLICATION, "session closed under the game: back to the connection screen");
      if (m_pUpkeepScreens != nullptr) {
        m_pUpkeepScreens->LogoutMultiPlayer();
        m_pUpkeepScreens->SetMultiPlayerMode(0);
        m_pUpkeepScreens->PostSessionNotices(0);
        m_pUpkeepScreens->ShowConnectionError();
      }
      if (vortan::SessionHost(s)) game->SaveGame(0, 0, 1, 0);
      game->DestroyGameWorld();
    }
    if (vortan::SessionActive(s)) session->Leave(true);
    handler->m_bSessionClosed = 0;
  }
}
