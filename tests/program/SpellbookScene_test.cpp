// Whole program on the demo installation: in the scene "spellbook" the pointer of a private X server memorises a spell in the mage book; the X server shows the memorisation sparkle, which the book takes down again.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "ScriptedRun.h"
#include "support/Fixtures.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"
#include "support/XScreen.h"

namespace fs = std::filesystem;

namespace vortan::testing {
namespace {

// Virtual points of the demo menu (vgen/spellbookdemo.py): the first spell
// row and the sparkle's square in its colour.
constexpr int kRowX = 60 + 200, kRowY = 120 + 22;
constexpr int kSparkleX = 760, kSparkleY = 120, kSparkleSize = 80;
constexpr uint32_t kSparkleColor = 0xFAE61E;

class SpellbookSceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
    ASSERT_TRUE(x.Start(1024, 768)) << "Xvfb could not be started";
    const std::string demo = work.str() + "/demo";
    ASSERT_EQ(RunFixtureGen({"demo", demo}), 0);
    std::ifstream scene(demo + "/scenes/spellbook/cucumber.lua");
    ASSERT_TRUE(scene) << "the demo has no scene \"spellbook\"";
    std::stringstream text;
    text << scene.rdbuf();
    const std::string scripts = work.str() + "/script";
    fs::create_directories(scripts);
    std::ofstream(scripts + "/cucumber.lua") << text.str();
    ProgramRunOptions o = DemoRunOptions(demo, home.str(), scripts);
    o.env.push_back({"DISPLAY", x.display()});
    ASSERT_TRUE(run.Start(o));
    window = x.FindWindow("Vortan", 120000);
    ASSERT_NE(window, 0u) << run.log();
    ASSERT_TRUE(run.WaitForLog("LPRINT: spellbook scene: shown", 120000)) << run.log();
    const WindowState state = x.State(window);
    layout = LayoutFor(state.width, state.height);
  }
  void TearDown() override {
    run.Signal(SIGKILL);
    run.Wait();
  }
  int WX(int vx) const { return layout.left + vx * layout.width / layout.virtualWidth; }
  int WY(int vy) const { return layout.top + vy * layout.height / layout.virtualHeight; }
  // Pixels of the sparkle's colour inside its square, as the X server shows them.
  int SparklePixels() {
    ScreenPicture shown;
    if (!x.Capture(window, shown)) return -1;
    int n = 0;
    for (int y = WY(kSparkleY); y < WY(kSparkleY + kSparkleSize) && y < shown.height; ++y)
      for (int px = WX(kSparkleX); px < WX(kSparkleX + kSparkleSize) && px < shown.width; ++px)
        n += (shown.At(px, y) & 0xFFFFFF) == kSparkleColor;
    return n;
  }

  XServer x;
  TempDir work, home;
  ProgramRun run;
  unsigned long window = 0;
  FrameLayout layout;
};

TEST_F(SpellbookSceneTest, MemorisingASpellShowsTheSparkleUntilTheBookTakesItDown) {
  EXPECT_NE(run.log().find("LPRINT: spellbook scene: knows 2"), std::string::npos) << run.log();
  EXPECT_NE(run.log().find("enabled true"), std::string::npos) << run.log();
  EXPECT_NE(run.log().find("LPRINT: mage book: refreshed"), std::string::npos) << run.log();
  EXPECT_EQ(SparklePixels(), 0) << "a sparkle before any spell was memorised";

  const size_t from = run.log().size();
  ASSERT_TRUE(x.Click(window, WX(kRowX), WY(kRowY)));
  ASSERT_TRUE(run.WaitForLogAfter(from, "LPRINT: spellbook: memorised SPWI101 sparkle 1", 60000)) << run.log();
  const int square = (WX(kSparkleX + kSparkleSize) - WX(kSparkleX)) * (WY(kSparkleY + kSparkleSize) - WY(kSparkleY));
  EXPECT_TRUE(XServer::WaitUntil([&] { return SparklePixels() > square / 2; }, 60000))
      << "the X server shows no memorisation sparkle";
  // The menus' countdown runs out; the book destroys instance 1.
  ASSERT_TRUE(run.WaitForLogAfter(from, "LPRINT: spellbook: sparkle 1 done", 60000)) << run.log();
  EXPECT_TRUE(XServer::WaitUntil([&] { return SparklePixels() == 0; }, 60000)) << "the sparkle stays";
  EXPECT_EQ(run.log().find("CUCUMBER:"), std::string::npos) << run.log();
  EXPECT_EQ(run.log().find("ERROR"), std::string::npos) << run.log();
}

}  // namespace
}  // namespace vortan::testing
