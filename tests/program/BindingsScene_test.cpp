// The demo scene "bindings": the panel whose texts come through the binding module, on the X server's screen, and one walk through the screens' bound methods ending in exit code 0.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <utility>

#include "ProgramPictures.h"
#include "support/Fixtures.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"
#include "support/XScreen.h"

namespace vortan::testing {
namespace {

// The scene as the demo carries it, ended once the panel has been looked at.
constexpr char kQuitLater[] = R"(
local sceneTick = tick_cucumber
local frames = 0
function tick_cucumber()
  sceneTick()
  frames = frames + 1
  if frames == 600 then TestHook_Quit() end
end
)";

// Pixels of a row that are not the panel's fill: the text drawn there.
int TextPixels(const ScreenPicture& shown, int top, uint32_t fill) {
  int count = 0;
  for (int y = top; y < top + 30; ++y)
    for (int x = 10; x < 270; ++x)
      if ((shown.At(x, y) & 0xFFFFFF) != fill) ++count;
  return count;
}

TEST(BindingsScene, ThePanelShowsTheBoundTextsAndTheWalkEndsCleanly) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  XServer x;
  ASSERT_TRUE(x.Start(1024, 768)) << "Xvfb could not be started";
  TempDir scenes, install, home;
  ASSERT_EQ(RunFixtureGen({"scenes", scenes.str()}), 0);
  std::ifstream scene(scenes.str() + "/scenes/bindings/cucumber.lua");
  ASSERT_TRUE(scene) << "no scene \"bindings\"";
  std::stringstream text;
  text << scene.rdbuf() << kQuitLater;
  const std::string script = scenes.str() + "/bindings.lua";
  std::ofstream(script) << text.str();
  ASSERT_EQ(RunFixtureGen({"install", install.str(), "--menus", "--name", "BindingsScene", "--user-folder",
                           home.str() + "/Documents/BindingsScene", "--option", "Program Options/Cucumber/1",
                           "--cucumber-file", script}),
            0);
  ProgramRun run;
  ASSERT_TRUE(run.Start(ProgramOnServer(x, install, home)));
  const unsigned long window = x.FindWindow("BindingsScene - ", 120000);
  ASSERT_NE(window, 0u) << run.log();
  ASSERT_TRUE(run.WaitForLog("LPRINT: bindings scene: panel STORE_ROOMS | Pause :  | Hour ", 120000)) << run.log();
  EXPECT_NE(run.log().find("LPRINT: bindings scene: walked 24 calls, 0 failed"), std::string::npos) << run.log();
  // The panel's fill (its corner, where no text goes) and a text in each of
  // its three rows; the gap between the rows holds none. The picture is
  // awaited until it shows that (the scene quits some frames later).
  ScreenPicture shown;
  const auto panelShown = [&](const ScreenPicture& p) {
    const uint32_t fill = p.At(275, 145) & 0xFFFFFF;
    return fill != (p.At(600, 700) & 0xFFFFFF) && TextPixels(p, 10, fill) > 20 && TextPixels(p, 50, fill) > 20 &&
           TextPixels(p, 90, fill) > 20 && TextPixels(p, 120, fill) == 0;
  };
  run.WaitUntil(
      [&] {
        ScreenPicture now;
        if (!x.Capture(window, now) || now.width < 1024 || now.height < 768) return false;
        shown = std::move(now);
        return panelShown(shown);
      },
      60000, "the bindings panel on the screen");
  ASSERT_GT(shown.width, 0) << "no picture of the window\n" << run.log();
  const uint32_t fill = shown.At(275, 145) & 0xFFFFFF;
  EXPECT_NE(fill, shown.At(600, 700) & 0xFFFFFF) << "no panel at the top left";
  for (int top : {10, 50, 90}) EXPECT_GT(TextPixels(shown, top, fill), 20) << "row at " << top;
  EXPECT_EQ(TextPixels(shown, 120, fill), 0);
  EXPECT_TRUE(run.Wait(120000)) << run.log();
  EXPECT_EQ(run.exitCode(), 0) << run.log();
}

}  // namespace
}  // namespace vortan::testing
