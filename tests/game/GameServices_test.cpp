// Tests of where the world finds its services: the absent application's answers, the application's source and a test's own services over it.
#include <gtest/gtest.h>

#include "game/GameServices.h"
#include "game/WorldScreenSeam.h"

namespace vortan::testing {
namespace {

GameServices* g_sourced = nullptr;
GameServices Sourced() { return *g_sourced; }

// Without an application the world reads nothing and the screen-side calls
// answer as an absent application: nothing done, false, -1.
TEST(GameServices, WithoutAnApplicationEveryServiceIsAbsentAndTheScreenCallsAnswerAsNone) {
  const GameServices s = CurrentGameServices();
  EXPECT_EQ(s.session, nullptr);
  EXPECT_EQ(s.handler, nullptr);
  EXPECT_EQ(s.queue, nullptr);
  EXPECT_EQ(s.world, nullptr);
  EXPECT_EQ(s.cursor, nullptr);
  EXPECT_EQ(s.game, nullptr);
  EXPECT_EQ(s.progress, nullptr);
  EXPECT_EQ(s.screens, nullptr);
  EXPECT_FALSE(SessionActive(s));
  EXPECT_EQ(LocalPlayerId(s), 0);
  EXPECT_EQ(ApplicationFrameCounter(), 0u);
  GameScreenHooks& hooks = ScreenHooks(s);
  hooks.StartGameAllScreens();
  hooks.EndGameAllScreens();
  hooks.SelectWorldScreen();
  hooks.SwitchToWorldScreen();
  EXPECT_FALSE(hooks.SuspendSound());
  EXPECT_FALSE(hooks.ResumeSound());
  EXPECT_FALSE(hooks.IsCloudSaveEnabled());
  EXPECT_EQ(hooks.CreateCharSpriteId(), -1);
  EXPECT_FALSE(hooks.MultiPlayerStartingGame());
  EXPECT_FALSE(hooks.MoviePlayerActive());
}

// The installed source answers until a test's own services stand over it;
// taking those away gives the source back, taking the source away leaves
// nothing.
TEST(GameServices, ATestsServicesStandOverTheSourceAndGiveItBack) {
  struct Hooks : GameScreenHooks {
    int32_t CreateCharSpriteId() override { return 12; }
  } hooks;
  GameServices sourced;
  sourced.screens = &hooks;
  g_sourced = &sourced;
  SetGameServicesSource(&Sourced);
  EXPECT_EQ(ScreenHooks(CurrentGameServices()).CreateCharSpriteId(), 12);
  GameServices own;
  SetGameServicesForTest(&own);
  EXPECT_EQ(CurrentGameServices().screens, nullptr);
  EXPECT_EQ(ScreenHooks(CurrentGameServices()).CreateCharSpriteId(), -1);
  SetGameServicesForTest(nullptr);
  EXPECT_EQ(CurrentGameServices().screens, &hooks);
  SetGameServicesSource(nullptr);
  EXPECT_EQ(CurrentGameServices().screens, nullptr);
  g_sourced = nullptr;
}

}  // namespace
}  // namespace vortan::testing
