// The rest's screens as the world screen answers them: installed with the seams, the pause, the pending rest and the movies.
#include <gtest/gtest.h>

#include "game/RestScreensSeam.h"
#include "WorldTestSupport.h"

namespace vortan::testing {
namespace {

TEST(WorldRestScreens, TheWorldScreenAnswersTheRestWhileItsSeamsAreInstalled) {
  WorldFixture f;
  IRestScreens& standIn = RestScreens();
  f.world.InstallSeams();
  IRestScreens& screens = RestScreens();
  EXPECT_NE(&screens, &standIn);
  f.world.m_bPaused = true;
  EXPECT_TRUE(screens.IsPaused());
  // A rest that must wait is the world update's to start.
  screens.SetPendingRest(0xFF, 8, true, false, 20);
  EXPECT_EQ(f.world.m_bPendingRest, 1);
  EXPECT_EQ(f.world.m_pendingRestA, 8u);
  EXPECT_EQ(f.world.m_pendingRestB, 1);
  EXPECT_EQ(f.world.m_pendingRestC, 0);
  EXPECT_EQ(f.world.m_pendingRestD, 20u);
  // The rest's movie plays through the world screen.
  screens.PlayMovie("RESTDUNG");
  EXPECT_EQ(f.world.m_movies, (std::vector<std::string>{"RESTDUNG"}));
  f.world.m_bHardPaused = 1;
  EXPECT_TRUE(screens.IsBusy());
  f.world.m_bHardPaused = 0;
  f.world.RemoveSeams();
  EXPECT_EQ(&RestScreens(), &standIn);
}

}  // namespace
}  // namespace vortan::testing
