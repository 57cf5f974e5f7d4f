// Whole program: the drag and party scenes draw the party area with the demo area's tiles through the area's own draw pass; the held drag rectangle shows on the X server in pure green; the party scene's ground click reaches the creatures as add-action messages.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdio>
#include <sstream>
#include <string>

#include "ProgramPictures.h"
#include "support/Fixtures.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"
#include "support/XScreen.h"

namespace vortan::testing {
namespace {

constexpr uint32_t kGreen = 0x00FF00;

// Starts the demo installation's scene `scene` in an installation of its
// own named `name`, with the demo area, its window on `x`.
bool StartScene(const XServer& x, const std::string& scene, const std::string& name, const TempDir& install,
                const TempDir& home, ProgramRun& run) {
  TempDir scenes;
  if (RunFixtureGen({"scenes", scenes.str()}) != 0) return false;
  if (RunFixtureGen({"install", install.str(), "--name", name, "--user-folder", home.str() + "/Documents/" + name,
                     "--demo-area", "--option", "Program Options/Cucumber/1", "--cucumber-file",
                     scenes.str() + "/scenes/" + scene + "/cucumber.lua"}) != 0)
    return false;
  ProgramRunOptions options;
  options.installFolder = install.str();
  options.home = home.str();
  options.env = {{"CUCUMBER_TEST_ROOT", install.str()}, {"DISPLAY", x.display()}};
  return run.Start(options);
}

TEST(AreaDragSceneProgram, TheHeldDragRectangleShowsOverTheDemoArea) {
  XServer x;
  // 1024 x 768 full screen: window pixels are virtual pixels and the view
  // shows world (0, 0) at the window's top left.
  ASSERT_TRUE(x.Start(1024, 768)) << "Xvfb could not be started";
  TempDir install, home;
  ProgramRun run;
  ASSERT_TRUE(StartScene(x, "drag", "DragScene", install, home, run));
  ASSERT_TRUE(run.WaitForLog("LPRINT: drag scene: dragging", 120000)) << run.log();
  EXPECT_NE(run.log().find("LPRINT: drag scene: shown true"), std::string::npos) << run.log();
  const unsigned long window = x.FindWindow("DragScene - ", 60000);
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
  const bool seen =
      run.WaitUntil([&] { return edgesShown(top, bottom, left, right); }, 60000, "the drag rectangle's edges");
  EXPECT_TRUE(seen) << "green on the edges: top " << top << ", bottom " << bottom << ", left " << left
                    << ", right " << right << " (want 153, 153, 73, 73) while the scene held its drag\n"
                    << run.log();
  ASSERT_TRUE(shown.width >= 1024 && shown.height >= 768) << "no whole picture of the window";
  // Inside the party area (640 x 480, every vision cell explored and seen)
  // every pixel off the rectangle's edges and the 16-pixel fades along the
  // area's top, left and bottom edges is the demo area's own tile colour,
  // unshaded; the tiles wholly beyond the area's vision map (x from 704,
  // y from 512) are unknown ground in the fog colour, off the screen's
  // top and left fades. The green shows nowhere else.
  const ScreenPicture tiles = DemoAreaView(0, 0);
  ASSERT_EQ(tiles.width, 1024);
  constexpr uint32_t kFog = 0x030103;
  int inside = 0, outside = 0, wrongTiles = 0, wrongFog = 0;
  std::string firstWrong;
  for (int py = 0; py < 768; ++py)
    for (int px = 0; px < 1024; ++px) {
      const bool onEdge = (px >= 98 && px <= 262 && py >= 378 && py <= 462) &&
                          !(px > 102 && px < 258 && py > 382 && py < 458);
      const uint32_t c = shown.At(px, py) & 0xFFFFFF;
      if (onEdge) continue;
      if (c == kGreen) ++(px > 102 && px < 258 && py > 382 && py < 458 ? inside : outside);
      const bool inArea = px >= 16 && px < 640 && py >= 16 && py < 464;
      const bool beyond = (px >= 704 || py >= 512) && px >= 16 && py >= 16;
      if (!inArea && !beyond) continue;
      const uint32_t want = inArea ? tiles.At(px, py) : kFog;
      if (c == want) continue;
      ++(inArea ? wrongTiles : wrongFog);
      if (firstWrong.empty()) {
        char text[96];
        snprintf(text, sizeof text, "(%d, %d) shows %06X, wants %06X", px, py, unsigned(c), unsigned(want));
        firstWrong = text;
      }
    }
  EXPECT_EQ(inside, 0);
  EXPECT_EQ(outside, 0);
  EXPECT_EQ(wrongTiles, 0) << "the party area's tiles: first " << firstWrong;
  EXPECT_EQ(wrongFog, 0) << "beyond the party area: first " << firstWrong;
  run.Signal(SIGKILL);
  run.Wait();
}

TEST(AreaDragSceneProgram, ThePartySceneShowsItsAreaWhileItOrdersTheParty) {
  XServer x;
  ASSERT_TRUE(x.Start(1024, 768)) << "Xvfb could not be started";
  TempDir install, home;
  ProgramRun run;
  ASSERT_TRUE(StartScene(x, "party", "PartyScene", install, home, run));
  ASSERT_TRUE(run.WaitForLog("LPRINT: party scene: ordered", 120000)) << run.log();
  EXPECT_NE(run.log().find("LPRINT: party scene: shown true"), std::string::npos) << run.log();
  const unsigned long window = x.FindWindow("PartyScene - ", 60000);
  ASSERT_NE(window, 0u) << run.log();
  // A band of the area's top that the creatures neither stand on nor walk
  // to shows the demo area's tiles, not a black window.
  const ScreenPicture tiles = DemoAreaView(0, 0);
  ASSERT_EQ(tiles.width, 1024);
  ScreenPicture shown;
  int wrong = -1;
  run.WaitUntil(
      [&] {
        if (!x.Capture(window, shown) || shown.width < 1024 || shown.height < 768) return false;
        wrong = 0;
        for (int py = 16; py < 60; ++py)
          for (int px = 16; px < 250; ++px) wrong += (shown.At(px, py) & 0xFFFFFF) != tiles.At(px, py);
        return wrong == 0;
      },
      60000, "the area's tiles in the window");
  EXPECT_EQ(wrong, 0) << "pixels off the tiles once the party was ordered (-1: no whole picture)\n" << run.log();
  run.Signal(SIGKILL);
  run.Wait();
}

TEST(AreaDragSceneProgram, ThePartyScenesGroundClickReachesTheCreaturesAsAddActionMessages) {
  XServer x;
  ASSERT_TRUE(x.Start(1024, 768)) << "Xvfb could not be started";
  TempDir install, home;
  ProgramRun run;
  ASSERT_TRUE(StartScene(x, "party", "PartyOrders", install, home, run));
  ASSERT_TRUE(run.WaitForLog("LPRINT: party scene: ordered", 120000)) << run.log();
  std::string log = run.log();
  // The click posted add-action messages (subtype 0) and nothing else.
  const size_t posted = log.find("LPRINT: party scene: posted messages ");
  ASSERT_NE(posted, std::string::npos) << log;
  std::istringstream subtypes(log.substr(posted + 37, log.find('\n', posted) - posted - 37));
  int subtype = -1, count = 0;
  while (subtypes >> subtype) {
    EXPECT_EQ(subtype, 0);
    ++count;
  }
  EXPECT_GE(count, 2) << log;
  // The next logic step ran them into the queues: each holds its move.
  EXPECT_NE(log.find("Party queue "), std::string::npos) << log;
  for (size_t at = log.find("Party queue "); at != std::string::npos; at = log.find("Party queue ", at + 1))
    EXPECT_NE(log.substr(at, log.find('\n', at) - at).find(" 23("), std::string::npos) << log.substr(at, 80);
  // And they walk: the second member, whose formation point lies on open
  // ground, stands at it in the end. (The clicked point itself is outside
  // the built area's walkable cells: the leader's searches fail and it
  // gives up after its retries.)
  ASSERT_TRUE(run.WaitForLog("LPRINT: party scene: walked to ", 120000)) << run.log();
  log = run.log();
  const size_t second = log.find("Party queue ", log.find("Party queue ") + 1);
  ASSERT_NE(second, std::string::npos) << log;
  int goalX = 0, goalY = 0;
  ASSERT_EQ(std::sscanf(log.c_str() + log.find(" 23(", second) + 4, "%d,%d", &goalX, &goalY), 2) << log;
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  ASSERT_EQ(std::sscanf(log.c_str() + log.find("LPRINT: party scene: at ") + 24, "%*d,%*d %d,%d", &x0, &y0), 2) << log;
  ASSERT_EQ(std::sscanf(log.c_str() + log.find("LPRINT: party scene: walked to ") + 31, "%*d,%*d %d,%d", &x1, &y1), 2)
      << log;
  EXPECT_GT((x0 - goalX) * (x0 - goalX) + (y0 - goalY) * (y0 - goalY), 100 * 100) << log;
  EXPECT_EQ(x1 / 16, goalX / 16) << log;
  EXPECT_EQ(y1 / 12, goalY / 12) << log;
  run.Signal(SIGKILL);
  run.Wait();
}

}  // namespace
}  // namespace vortan::testing
