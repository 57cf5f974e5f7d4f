// The world screen's movies: a movie from the game handed to the application's movie player.
#include "framework/screen/ScreenHost.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "screens/EngineLinks.h"
#include "screens/GameCursor.h"
#include "screens/ScreenWorld.h"
#include "screens/frontend/movies/Projector.h"

bool CScreenWorld::PlayMovie(const char* name) {
  m_movies.emplace_back(name ? name : "");
  if (!m_bMoviesStart) return false;
  const vortan::ScreenBaseLinks& links = vortan::GetScreenBaseLinks();
  m_currentMovie = name ? name : "";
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
  return true;
}
