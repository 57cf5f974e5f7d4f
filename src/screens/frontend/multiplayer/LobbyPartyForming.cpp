// The lobby's side of the host's party-forming announcement: a client away in the game comes back to the pre-game lobby.
#include "framework/screen/ScreenHost.h"
#include "game/MerGame.h"
#include "screens/EngineLinks.h"
#include "screens/ScreenMultiPlayer.h"
#include "screens/frontend/chargen/ScreenCreateChar.h"
#include "screens/frontend/multiplayer/ScreenLobby.h"
#include "screens/frontend/saves/ScreenLoad.h"

void CScreenMultiPlayer::OnFromInGame(uint8_t value) {
  // The settings already hold the value; this is what the screens show of
  // it. Party forming on takes a client out of the running game into the
  // pre-game lobby, unless it is busy in a screen of the front end (a load,
  // character generation, the lobby itself or the connection screen).
  const vortan::ScreenBaseLinks& links = vortan::GetScreenBaseLinks();
  vortan::ScreenHost* host = vortan::GetScreenHost();
  CVortanEngine* active = host != nullptr ? host->ActiveEngine() : nullptr;
  if (value == 1) {
    const bool frontEnd = active != nullptr &&
                          (active == static_cast<CVortanEngine*>(links.load) ||
                           active == static_cast<CVortanEngine*>(links.createChar) || active == this ||
                           active == static_cast<CVortanEngine*>(links.connection));
    if (!frontEnd) {
      // The screens choose the cursor again (a forced kind would follow the
      // player into the lobby).
      if (links.game != nullptr) links.game->m_nCursorOverride = 4;
      m_nMode = 1;
      PostSessionNotices(1);
      SwitchToEngine(this);
    }
  }
  if (host != nullptr && host->ActiveEngine() == this && m_nMode != 1) {
    m_nMode = 1;
    PostSessionNotices(1);
  }
}
