// Whole-program test of the start menu on the X server's pixels: the demo's framed panel, title, buttons and slot on each back end, and the mosaic alone without the interface.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <string>

#include "program/ProgramPictures.h"
#include "support/Fixtures.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"
#include "support/XScreen.h"

namespace vortan::testing {
namespace {

// The demo's start menu (vgen/menus.py, pictures from vgen/menuframes.py):
// 400 x 520 (the input items sit under the slot), centred on the 1024 x 768
// screen at (312, 124).
constexpr int kMenuX = 312, kMenuY = 124;
constexpr uint32_t kPanel = 0x182860;      // fill 'panel'
constexpr uint32_t kCorner = 0xFFCF00;     // BOX8 corners (RGB565 0xFE60)
constexpr uint32_t kEdge = 0xC68200;       // BOX8 edges (0xC400)
constexpr uint32_t kButton = 0x285AA0;     // STARTBTN frame 0
constexpr uint32_t kIcon = 0xC83C28;       // STARTICO
constexpr uint32_t kDigitSeven = 0xEEDD77;  // NUMBER frame 7: index 17

class MenuPictureTest : public ::testing::TestWithParam<BackendCase> {
 protected:
  void Start(bool menus) {
    ASSERT_TRUE(x.Start(1024, 768)) << "Xvfb could not be started";
    std::vector<std::string> args = {"install", install.str(), "--name", "Menus", "--user-folder",
                                     home.str() + "/Documents/Menus", "--demo-mosaic", "--option",
                                     "Program Options/Cucumber/1", "--cucumber", "function tick_cucumber() end\n"};
    if (menus) args.push_back("--menus");
    for (const std::string& option : GetParam().options) args.insert(args.end(), {"--option", option});
    ASSERT_EQ(RunFixtureGen(args), 0);
    ProgramRunOptions options;
    options.installFolder = install.str();
    options.home = home.str();
    options.env = {{"CUCUMBER_TEST_ROOT", install.str()}, {"DISPLAY", x.display()}};
    ASSERT_TRUE(run.Start(options));
    window = x.FindWindow("Menus - ", 120000);
    ASSERT_NE(window, 0u) << run.log();
  }
  void TearDown() override {
    run.Signal(SIGKILL);
    run.Wait();
  }
  // Captures until `ready` holds of the picture (the first frames may come
  // before the menus are loaded).
  bool CaptureWhen(const std::function<bool(const ScreenPicture&)>& ready) {
    return run.WaitUntil([&] { return x.Capture(window, shown) && shown.width == 1024 && ready(shown); },
        60000, "the menu's picture");
  }
  uint32_t Menu(int dx, int dy) const { return shown.At(kMenuX + dx, kMenuY + dy); }

  XServer x;
  TempDir install, home;
  ProgramRun run;
  unsigned long window = 0;
  ScreenPicture shown;
};

TEST_P(MenuPictureTest, StartMenuPanelFrameTitleButtonsAndSlot) {
  Start(true);
  // The fill is exact on OpenGL; the other back end goes through its own
  // off-screen buffer and may round by 1.
  const int tolerance = GetParam().options.empty() ? 0 : 1;
  ASSERT_TRUE(CaptureWhen([&](const ScreenPicture&) { return Near(Menu(50, 200), kPanel, tolerance); }))
      << std::hex << Menu(50, 200) << "\n" << run.log();
  EXPECT_TRUE(Near(Menu(33, 33), kPanel, tolerance));
  EXPECT_TRUE(Near(Menu(367, 487), kPanel, tolerance));
  // The frame: its four corners and an edge, the mosaic just outside.
  for (auto [dx, dy] : {std::pair{2, 2}, {397, 2}, {2, 517}, {397, 517}, {20, 20}}) {
    EXPECT_TRUE(Near(Menu(dx, dy), kCorner, tolerance)) << dx << "," << dy << " " << std::hex << Menu(dx, dy);
  }
  EXPECT_TRUE(Near(Menu(200, 4), kEdge, tolerance)) << std::hex << Menu(200, 4);
  EXPECT_TRUE(Near(Menu(4, 150), kEdge, tolerance)) << std::hex << Menu(4, 150);
  EXPECT_TRUE(Near(Menu(-1, 150), MosaicColour(kMenuX - 1, kMenuY + 150), tolerance));
  // The title's ink lies inside its rectangle (0, 36)..(400, 92): none on
  // the panel just above or below it.
  int ink = 0;
  for (int dy = 36; dy < 92; ++dy)
    for (int dx = 32; dx < 368; ++dx) ink += !Near(Menu(dx, dy), kPanel, 8);
  EXPECT_GT(ink, 50);
  int stray = 0;
  for (int dx = 32; dx < 368; ++dx) {
    for (int dy : {32, 33, 34, 35, 92, 94, 96, 98}) stray += !Near(Menu(dx, dy), kPanel, tolerance);
  }
  EXPECT_EQ(stray, 0);
  // The buttons show frame 0 of their picture, their text over it.
  EXPECT_TRUE(Near(Menu(102, 102), kButton, tolerance)) << std::hex << Menu(102, 102);
  EXPECT_TRUE(Near(Menu(297, 197), kButton, tolerance)) << std::hex << Menu(297, 197);
  int buttonInk = 0;
  for (int dy = 100; dy < 140; ++dy)
    for (int dx = 100; dx < 300; ++dx) buttonInk += !Near(Menu(dx, dy), kButton, 8);
  EXPECT_GT(buttonInk, 20);
  // The slot: its icon centred in it and the count 7 at its lower right.
  EXPECT_TRUE(Near(Menu(190, 225), kIcon, tolerance)) << std::hex << Menu(190, 225);
  EXPECT_TRUE(Near(Menu(213, 246), kDigitSeven, tolerance)) << std::hex << Menu(213, 246);
  EXPECT_TRUE(Near(Menu(211, 246), kIcon, tolerance)) << std::hex << Menu(211, 246);
}

TEST_P(MenuPictureTest, WithoutTheInterfaceOnlyTheMosaicShows) {
  Start(false);
  const FrameLayout layout = LayoutFor(1024, 768);
  int wrong = -1;
  std::string first;
  run.WaitUntil(
      [&] {
        if (!x.Capture(window, shown)) return false;
        wrong = CountWrongPixels(shown, layout, MosaicFrame, GetParam().options.empty() ? 0 : 1, &first);
        return wrong == 0;
      }, 60000, "the mosaic alone");
  EXPECT_EQ(wrong, 0) << first << "\n" << run.log();
}

const BackendCase kOpenGL{"OpenGL", {}};
const BackendCase kDirect3D{"Direct3D", {"Graphics/Backend/1"}};

INSTANTIATE_TEST_SUITE_P(Backends, MenuPictureTest, ::testing::Values(kOpenGL, kDirect3D),
                         [](const ::testing::TestParamInfo<BackendCase>& info) { return info.param.name; });

}  // namespace
}  // namespace vortan::testing
