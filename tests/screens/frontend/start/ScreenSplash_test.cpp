// The splash screen: its sequence of pictures and times, the skipping rule and where it ends.
#include <gtest/gtest.h>

#include "StartTestSupport.h"
#include "framework/resources/ResourceManager.h"
#include "screens/frontend/start/ScreenSplash.h"
#include "support/ResourceFixtures.h"

namespace vortan::testing {
namespace {

struct Splash : FrontDoor {
  Splash() {
    host.active = &screen;
    links = GetScreenBaseLinks();
  }
  // Runs ticks until the row changes or the limit; answers the ticks run.
  int32_t TicksToNextRow(int32_t limit) {
    const int16_t row = screen.m_nCurrentRow;
    for (int32_t n = 1; n <= limit; ++n) {
      screen.UpdateLogic();
      screen.Draw();
      if (screen.m_nCurrentRow != row) return n;
    }
    return -1;
  }
  CScreenSplash screen;
  ScreenBaseLinks links;
};

TEST(ScreenSplash, TheFirstPictureIgnoresSkipsWhileMoreThan500TicksRemain) {
  Splash s;
  s.screen.m_table.LoadText("2DA V1.0\n*\n   RES TIME\n0  NOPIC1 600\n1  NOPIC2 900\n");
  s.screen.UpdateLogic();
  ASSERT_EQ(s.screen.m_nCurrentRow, 0);
  EXPECT_EQ(s.screen.m_nRemaining, 599);  // the starting tick counts too
  s.screen.OnKeyDown(0);
  s.screen.GetPressedKeyBuffer()[0] = 32;
  s.screen.OnKeyDown(1);
  EXPECT_EQ(s.screen.m_nRemaining, 599);
  for (int i = 0; i < 99; ++i) s.screen.UpdateLogic();
  s.screen.OnKeyDown(1);
  EXPECT_EQ(s.screen.m_nRemaining, 500);  // 500 is not below 500
  s.screen.UpdateLogic();
  s.screen.OnLeftButtonDown(0, 0);
  EXPECT_EQ(s.screen.m_nRemaining, 0);
  EXPECT_TRUE(s.cursor.m_bPressed);
  EXPECT_EQ(s.TicksToNextRow(5), 1);
  EXPECT_EQ(s.screen.m_nCurrentRow, 1);
  // Later pictures skip at once, with any of the three keys.
  ASSERT_EQ(s.screen.m_nRemaining, 900);
  s.screen.UpdateLogic();
  s.screen.GetPressedKeyBuffer()[0] = 27;
  s.screen.OnKeyDown(1);
  EXPECT_EQ(s.screen.m_nRemaining, 0);
}

// A "*END" table ends the program after its last row; another table hands
// back to the start screen and the next visit shows "SPLASHSC2".
TEST(ScreenSplash, ThePastTheLastRowEndsTheProgramOrGoesBackToTheStart) {
  {
    Splash s;
    s.screen.m_table.LoadText("2DA V1.0\n*END\n   RES TIME\n0  NOPIC1 2\n");
    EXPECT_EQ(s.TicksToNextRow(10), 1);
    EXPECT_EQ(s.TicksToNextRow(10), 2);
    EXPECT_EQ(s.screen.m_bQuitRequest, 1);
    EXPECT_EQ(s.app.requests.front(), "exit");
  }
  Splash s;
  s.screen.m_table.LoadText("2DA V1.0\nNONE\n   RES TIME\n0  NOPIC1 2\n");
  EXPECT_EQ(s.TicksToNextRow(10), 1);
  EXPECT_EQ(s.TicksToNextRow(10), 2);
  EXPECT_EQ(s.screen.m_nCurrentRow, -1);
  EXPECT_EQ(s.host.active, &s.start);
  EXPECT_EQ(s.screen.m_bQuitRequest, 0);
  // No "SPLASHSC2" here: the table is empty, and its default ends nothing.
  EXPECT_EQ(s.screen.m_table.m_nSizeY, 0);
}

// A row whose picture does not exist keeps the last picture on screen.
TEST(ScreenSplash, AMissingPictureKeepsTheLastOne) {
  Splash s;
  RegisterResource("SPLASH1", 1, GeneratedFixture("images", "mpalette.bmp"));
  s.screen.m_table.LoadText("2DA V1.0\n*\n   RES TIME\n0  SPLASH1 3\n1  NOPIC 3\n");
  s.screen.UpdateLogic();
  EXPECT_EQ(s.screen.m_bitmapName, CResRef("SPLASH1"));
  EXPECT_EQ(s.screen.m_nRedraws, 2);
  // Its time counts on while both buffers get it.
  EXPECT_EQ(s.TicksToNextRow(20), 3);
  EXPECT_EQ(s.screen.m_nCurrentRow, 1);
  EXPECT_EQ(s.screen.m_bitmapName, CResRef("SPLASH1"));
  EXPECT_EQ(s.screen.m_nRedraws, 0);
}

}  // namespace
}  // namespace vortan::testing
