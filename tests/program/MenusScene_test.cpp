// The demo scene "menus": the fade to the second menu, the moved panel over the background menu and the way back, on the X server's screen.
#include <gtest/gtest.h>

#include <string>

#include "ProgramPictures.h"
#include "support/Fixtures.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"
#include "support/XScreen.h"

namespace vortan::testing {
namespace {

TEST(MenusScene, FadesMovesThePanelOverTheBackgroundAndComesBack) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  XServer x;
  ASSERT_TRUE(x.Start(1024, 768)) << "Xvfb could not be started";
  TempDir scenes, install, home;
  ASSERT_EQ(RunFixtureGen({"scenes", scenes.str()}), 0);
  ASSERT_EQ(RunFixtureGen({"install", install.str(), "--menus", "--name", "MenusScene", "--user-folder",
                           home.str() + "/Documents/MenusScene", "--option", "Program Options/Cucumber/1",
                           "--cucumber-file", scenes.str() + "/scenes/menus/cucumber.lua"}),
            0);
  ProgramRun run;
  ASSERT_TRUE(run.Start(ProgramOnServer(x, install, home)));
  const unsigned long window = x.FindWindow("MenusScene - ", 120000);
  ASSERT_NE(window, 0u) << run.log();
  ASSERT_TRUE(run.WaitForLog("LPRINT: menus scene: START_MORE at 180, 120 over START_MORE", 120000)) << run.log();
  // The pictures are awaited until the frames after each line show them.
  ScreenPicture shown;
  run.WaitUntil(
      [&] {
        return x.Capture(window, shown) && shown.width >= 1024 && shown.height >= 768 &&
               (shown.At(10, 10) & 0xFFFFFF) != 0x00FF00u && (shown.At(300, 300) & 0xFFFFFF) == 0x00FF00u &&
               (shown.At(512, 384) & 0xFFFFFF) != 0u;
      },
      60000, "the second menu moved over the start menu");
  ASSERT_GE(shown.width, 1024) << run.log();
  // The second menu's green fill has left the top left corner for its new
  // place; the start menu, now the background menu, still shows its panel
  // in the middle of the screen.
  EXPECT_NE(shown.At(10, 10) & 0xFFFFFF, 0x00FF00u);
  EXPECT_EQ(shown.At(300, 300) & 0xFFFFFF, 0x00FF00u);
  EXPECT_NE(shown.At(512, 384) & 0xFFFFFF, 0u);
  ASSERT_TRUE(run.WaitForLog("LPRINT: menus scene: round 1 on START", 60000)) << run.log();
  ScreenPicture back;
  run.WaitUntil(
      [&] {
        return x.Capture(window, back) && back.width >= 1024 && back.height >= 768 &&
               (back.At(300, 300) & 0xFFFFFF) != 0x00FF00u && back.At(512, 384) == shown.At(512, 384);
      },
      60000, "the start menu alone again");
  ASSERT_GE(back.width, 1024) << run.log();
  EXPECT_NE(back.At(300, 300) & 0xFFFFFF, 0x00FF00u);
  EXPECT_EQ(back.At(512, 384), shown.At(512, 384));
}

}  // namespace
}  // namespace vortan::testing
