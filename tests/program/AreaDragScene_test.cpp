// Whole program: the drag scene draws the party area with the demo area's tiles through the area's own draw pass, and the held drag rectangle shows on the X server in pure green.
#include <gtest/gtest.h>
#include <signal.h>

#include <unistd.h>

#include <string>

#include "support/Fixtures.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"
#include "support/XScreen.h"

namespace vortan::testing {
namespace {

constexpr uint32_t kGreen = 0x00FF00;

TEST(AreaDragSceneProgram, TheHeldDragRectangleShowsOverTheDemoArea) {
  XServer x;
  // 1024 x 768 full screen: window pixels are virtual pixels and the view
  // shows world (0, 0) at the window's top left.
  ASSERT_TRUE(x.Start(1024, 768)) << "Xvfb could not be started";
  TempDir install, home, scenes;
  ASSERT_EQ(RunFixtureGen({"scenes", scenes.str()}), 0);
  ASSERT_EQ(RunFixtureGen({"install", install.str(), "--name", "DragScene", "--user-folder",
                           home.str() + "/Documents/DragScene", "--demo-area", "--option",
                           "Program Options/Cucumber/1", "--cucumber-file", scenes.str() + "/scenes/drag/cucumber.lua"}),
            0);
  ProgramRunOptions options;
  options.installFolder = install.str();
  options.home = home.str();
  options.env = {{"CUCUMBER_TEST_ROOT", install.str()}, {"DISPLAY", x.display()}};
  ProgramRun run;
  ASSERT_TRUE(run.Start(options));
  ASSERT_TRUE(run.WaitForLog("LPRINT: drag scene: dragging", 60000)) << run.log();
  EXPECT_NE(run.log().find("LPRINT: drag scene: shown true"), std::string::npos) << run.log();
  const unsigned long window = x.FindWindow("DragScene - ", 10000);
  ASSERT_NE(window, 0u) << run.log();
  ScreenPicture shown;
  auto edgesShown = [&](int& top, int& bottom, int& left, int& right) {
    top = bottom = left = right = 0;
    if (!x.Capture(window, shown) || shown.width < 1024 || shown.height < 768) return false;
    auto green = [&](int px, int py) { return (shown.At(px, py) & 0xFFFFFF) == kGreen ? 1 : 0; };
    // Each edge within a pixel of the drag's corners (100, 380)-(260, 460).
    for (int px = 104; px <= 256; ++px) {
      top += green(px, 379) | green(px, 380) | green(px, 381);
      bottom += green(px, 459) | green(px, 460) | green(px, 461);
    }
    for (int py = 384; py <= 456; ++py) {
      left += green(99, py) | green(100, py) | green(101, py);
      right += green(259, py) | green(260, py) | green(261, py);
    }
    return top == 153 && bottom == 153 && left == 73 && right == 73;
  };
  int top = 0, bottom = 0, left = 0, right = 0;
  bool seen = false;
  for (int attempt = 0; attempt < 50 && !seen; ++attempt) {
    seen = edgesShown(top, bottom, left, right);
    if (!seen) usleep(100 * 1000);
  }
  EXPECT_TRUE(seen) << "green on the edges: top " << top << ", bottom " << bottom << ", left " << left
                    << ", right " << right << " (want 153, 153, 73, 73)";
  // The inside and the rest of the screen are the area's own picture.
  int inside = 0, outside = 0, tiles = 0;
  for (int py = 0; py < 768; ++py)
    for (int px = 0; px < 1024; ++px) {
      const bool onEdge = (px >= 98 && px <= 262 && py >= 378 && py <= 462) &&
                          !(px > 102 && px < 258 && py > 382 && py < 458);
      const uint32_t c = shown.At(px, py) & 0xFFFFFF;
      if (c != 0) ++tiles;
      if (onEdge || c != kGreen) continue;
      ++(px > 102 && px < 258 && py > 382 && py < 458 ? inside : outside);
    }
  EXPECT_EQ(inside, 0);
  EXPECT_EQ(outside, 0);
  EXPECT_GT(tiles, 1024 * 768 / 2) << "the demo area's tiles fill the view";
  run.Signal(SIGKILL);
  run.Wait();
}

}  // namespace
}  // namespace vortan::testing
