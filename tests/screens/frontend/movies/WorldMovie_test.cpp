// A movie from the game: the world screen hands it to the movie player.
#include <gtest/gtest.h>

#include "MoviesTestSupport.h"
#include "screens/ScreenWorld.h"

namespace vortan::testing {
namespace {

// The world screen plays through the projector the program links: the
// player takes the screen and gives it back to the world when the movie
// ends, the name asked for is recorded as watched, and the cursor comes
// back at once only when nothing took the screen and no cut-scene runs.
TEST(WorldMovie, TheWorldScreenPlaysThroughTheLinkedProjector) {
  struct Case {
    const char* movie;
    int32_t mode;
    bool playerTakesOver;
    bool cursorBack;
  };
  const Case cases[] = {
      {"INTRO", -1, true, false},
      {"NOSUCH", -1, false, true},
      {"NOSUCH", CMerGame::kModeCutscene, false, false},
      {"NOSUCH", CMerGame::kModeCutscene2, false, false},
  };
  for (const Case& c : cases) {
    Movies m;
    CScreenWorld world;
    m.host.active = &world;
    m.AddMovie("INTRO", 2);
    m.game->m_nInteractionMode = c.mode;
    EXPECT_TRUE(world.PlayMovie(c.movie)) << c.movie;
    EXPECT_EQ(m.host.active == &m.projector, c.playerTakesOver) << c.movie << " " << c.mode;
    EXPECT_EQ(m.cursor.m_bVisible, c.cursorBack) << c.movie << " " << c.mode;
    EXPECT_TRUE(world.m_currentMovie.empty());
    EXPECT_EQ(world.m_movies, (std::vector<std::string>{c.movie}));
    if (!c.playerTakesOver) continue;
    EXPECT_EQ(m.app.watched, (std::vector<std::string>{"INTRO"}));
    EXPECT_GT(m.RunUntilLeft(200), 0);
    EXPECT_EQ(m.host.active, &world);
  }
}

}  // namespace
}  // namespace vortan::testing
