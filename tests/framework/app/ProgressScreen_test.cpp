// Tests of what the progress screen shows from the progress record: the bar's fill and the countdown's text.
#include <memory>
#include <string>

#include "AppTestSupport.h"
#include "framework/app/ProgressScreen.h"
#include "framework/app/VortanKestra.h"
#include "game/MerGame.h"

namespace vortan::testing {
namespace {

class ProgressScreenTest : public ProcessTest {
 protected:
  void SetUp() override {
    ProcessTest::SetUp();
    app = std::make_unique<CVortanKestra>(0, nullptr);
  }
  void TearDown() override {
    app.reset();
    ProcessTest::TearDown();
  }
  std::unique_ptr<CVortanKestra> app;
};

// The bar follows done / total, clamped; the countdown shows only while
// the waiting flag is set, never below 0.
TEST_F(ProgressScreenTest, TheBarAndTheCountdownFollowTheRecord) {
  const struct {
    int32_t done, total;
    uint8_t waiting;
    int32_t seconds;
    int32_t permille;
    const char* countdown;
  } cases[] = {
      {0, 0, 0, 255, 0, ""},        // nothing to measure against
      {3, 6, 0, 12, 500, ""},       // seconds without the flag are not a countdown
      {9, 6, 1, 17, 1000, "17"},    // past the total: full
      {-5, 6, 1, -3, 0, "0"},       // below 0: empty, and the count stops at 0
      {6, 6, 1, 0, 1000, "0"},
  };
  for (const auto& c : cases) {
    app->m_progress.m_a = c.done;
    app->m_progress.m_b = c.total;
    app->m_progress.m_e = c.waiting;
    app->m_progress.m_f = c.seconds;
    const ProgressScreenContent shown = CurrentProgressContent(*app);
    EXPECT_EQ(shown.permille, c.permille) << c.done << " of " << c.total;
    EXPECT_EQ(shown.countdown, c.countdown) << c.done << " of " << c.total;
  }
}

// Without a total in the record the game's load target measures the bar
// (the transitions set only that); no window, no frame.
TEST_F(ProgressScreenTest, TheGamesLoadTargetIsTheTotalWhenTheRecordHasNone) {
  CMerGame game;
  app->m_pGame = &game;
  game.m_nLoadProgressTarget = 6000000;
  app->m_progress.m_a = 1500000;
  app->m_progress.m_b = 0;
  EXPECT_EQ(CurrentProgressContent(*app).permille, 250);
  EXPECT_FALSE(DrawProgressScreen(*app, true));
  app->m_pGame = nullptr;
}

}  // namespace
}  // namespace vortan::testing
