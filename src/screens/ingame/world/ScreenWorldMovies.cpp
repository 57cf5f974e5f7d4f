// The world screen's movies: a movie from the game or an event handed to the application's movie player, the host's start for every player.
#include <memory>
#include <string>

#include "framework/core/Log.h"
#include "framework/screen/ScreenHost.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "net/MultiplayerSession.h"
#include "net/NetMessages.h"
#include "net/messages/NetMessageQueue.h"
#include "screens/EngineLinks.h"
#include "screens/GameCursor.h"
#include "screens/ScreenWorld.h"
#include "screens/frontend/movies/Projector.h"

namespace {
constexpr uint32_t kStrMoviePaused = 0xF0050D;
}  // namespace

bool CScreenWorld::PlayMovie(const char* name, uint8_t fromEvent, uint8_t queue) {
  const std::string movie = name != nullptr ? name : "";
  if (queue != 0) {
    m_queuedMovie = movie;
    return true;
  }
  const vortan::GameServices s = vortan::CurrentGameServices();
  if (vortan::SessionClient(s) && fromEvent == 0) {
    // The host plays it for every player.
    Record("RequestMovie", movie.c_str());
    vortan::LogInfo("world: movie %s asked of the host", movie.c_str());
    if (s.handler != nullptr) s.handler->RequestMovie(movie);
    return true;
  }
  if (vortan::SessionHost(s) && fromEvent == 0) {
    StartMovie(movie.c_str());
    return true;
  }
  if (fromEvent != 0) NoteEventMovie(movie);
  PlayCurrentMovie(movie);
  return true;
}

void CScreenWorld::NoteEventMovie(const std::string& movie) {
  if (movie == "NITEDAY") m_nLightingRequest = 1;
  if (movie == "DAYNITE") m_nLightingRequest = 2;
  if (movie == "DEATHAND") {
    vortan::ScreenHost* host = vortan::GetScreenHost();
    if (host != nullptr && host->ActiveEngine() != this) host->SelectEngine(this);
    m_bDeathMoviePending = 1;
  }
}

void CScreenWorld::StartMovie(const char* name) {
  const CMerGame* game = vortan::GetGame();
  HoldWorld(game != nullptr && game->m_sessionSettings.GetListenToJoin(), kStrMoviePaused);
  // The other players play it with the host.
  Record("SendStartMovie", name);
  const std::string movie = name != nullptr ? name : "";
  const vortan::GameServices s = vortan::CurrentGameServices();
  if (s.handler != nullptr && vortan::SessionHost(s)) s.handler->SendStartMovie(movie);
  if (movie == "NITEDAY") m_nLightingRequest = 1;
  if (movie == "DAYNITE") m_nLightingRequest = 2;
  PlayCurrentMovie(movie);
}

void CScreenWorld::PlayCurrentMovie(const std::string& movie) {
  m_movies.push_back(movie);
  if (!m_bMoviesStart) return;
  const vortan::ScreenBaseLinks& links = vortan::GetScreenBaseLinks();
  m_currentMovie = movie;
  if (links.cursor != nullptr) links.cursor->SetVisible(false);
  if (links.projector != nullptr) links.projector->PlayMovie(m_currentMovie.c_str());
  // The player switched to itself when the movie opened; it shows no cursor
  // and gives the screen back with its own. A cut-scene keeps the cursor
  // hidden for the scene's whole length.
  vortan::ScreenHost* host = vortan::GetScreenHost();
  const bool playerActive =
      links.projector != nullptr && host != nullptr && host->ActiveEngine() == links.projector;
  const CMerGame* game = vortan::GetGame();
  const bool cutscene = game != nullptr && (game->m_nInteractionMode == CMerGame::kModeCutscene ||
                                            game->m_nInteractionMode == CMerGame::kModeCutscene2);
  if (links.cursor != nullptr && !playerActive && !cutscene) links.cursor->SetVisible(true);
  m_currentMovie.clear();
}
