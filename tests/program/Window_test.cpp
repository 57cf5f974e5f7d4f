// Whole-program window tests: each back end on screens of three sizes, bare and under a window manager, through resizes and full-screen switches, judged on the X server's pixels.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <tuple>

#include "program/ProgramPictures.h"
#include "support/Fixtures.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"
#include "support/XScreen.h"

namespace vortan::testing {
namespace {

struct ScreenCase {
  int width, height;
};
void PrintTo(const ScreenCase& c, std::ostream* os) { *os << c.width << "x" << c.height; }

const BackendCase kOpenGL{"OpenGL", {}};
const BackendCase kDirect3D{"Direct3D", {"Graphics/Backend/1"}};

// One case: a back end, a screen size, whether the program starts full
// screen (the default) or in a window, and whether a window manager runs.
using WindowCase = std::tuple<BackendCase, ScreenCase, bool, bool>;

// The player's screenshot key (Shift+Print Screen) calls the scripts'
// loc_screenshot, which asks for one and says so.
const char kScript[] =
    "shots = 0\n"
    "function loc_screenshot() shots = shots + 1; Meridian_TakeScreenshot(); print('shot ' .. shots) end\n"
    "function tick_cucumber() end\n";

class WindowTest : public ::testing::TestWithParam<WindowCase> {
 protected:
  void SetUp() override {
    const auto& [backend, screen, fullScreen, manager] = GetParam();
    ASSERT_TRUE(x.Start(screen.width, screen.height, manager)) << "Xvfb or openbox could not be started";
    std::vector<std::string> args = {"install", install.str(), "--name", "Win", "--user-folder", Folder(),
                                     "--demo-mosaic", "--option", "Program Options/Cucumber/1", "--cucumber", kScript};
    if (!fullScreen) args.insert(args.end(), {"--option", "Window/Full Screen/0"});
    for (const std::string& option : backend.options) args.insert(args.end(), {"--option", option});
    ASSERT_EQ(RunFixtureGen(args), 0);
    ProgramRunOptions options;
    options.installFolder = install.str();
    options.home = home.str();
    options.env = {{"CUCUMBER_TEST_ROOT", install.str()}, {"DISPLAY", x.display()}};
    ASSERT_TRUE(run.Start(options));
    window = x.FindWindow("Win - ", 120000);
    ASSERT_NE(window, 0u) << run.log();
  }
  void TearDown() override {
    run.Signal(SIGKILL);
    run.Wait();
  }
  std::string Folder() const { return home.str() + "/Documents/Win"; }

  // After a step: what the server shows of the window becomes the frame's
  // layout for the window's present size, and a screenshot then taken holds
  // the same pixels at that size.
  void Check(const std::string& step) {
    SCOPED_TRACE(step);
    WindowState state;
    ScreenPicture shown;
    FrameLayout layout;
    int wrong = -1;
    std::string first = "nothing captured";
    XServer::WaitUntil(
        [&] {
          state = x.State(window);
          if (!x.Capture(window, shown)) return false;
          layout = LayoutFor(state.width, state.height);
          // A scaled picture is sampled between the mosaic's pixels.
          const bool exact = layout.width == layout.virtualWidth && layout.height == layout.virtualHeight;
          wrong = CountWrongPixels(shown, layout, MosaicFrame, exact ? 0 : 2, &first);
          return wrong == 0;
        },
        60000);
    EXPECT_EQ(wrong, 0) << "window " << state.width << " x " << state.height << " at " << state.x << "," << state.y
                        << ": " << first << "\n" << run.log();

    const size_t before = Screenshots(Folder() + "/ScrnShot").size();
    ASSERT_TRUE(Press("shift", "Print", "LPRINT: shot ")) << run.log();
    ScreenPicture png;
    ASSERT_TRUE(XServer::WaitUntil(
        [&] {
          const std::vector<std::string> files = Screenshots(Folder() + "/ScrnShot");
          return files.size() > before && ReadPng(files.back(), png);
        },
        60000))
        << run.log();
    EXPECT_EQ(png.width, state.width);
    EXPECT_EQ(png.height, state.height);
    ASSERT_TRUE(x.Capture(window, shown));
    EXPECT_EQ(CountDifferences(shown, png, &first), 0) << first;
  }

  // Presses a key with a modifier held until the log answers `text` (a
  // window manager may still be handing the focus over when the first press
  // comes): true once it did.
  bool Press(const std::string& modifier, const std::string& key, const std::string& text) {
    const size_t from = run.log().size();
    for (int attempt = 0; attempt < 4; ++attempt) {
      if (!x.Key(window, modifier, key)) return false;
      if (run.WaitForLogAfter(from, text, 20000)) return true;
    }
    return false;
  }

  void Resize(int width, int height) {
    const auto& [backend, screen, fullScreen, manager] = GetParam();
    const size_t from = run.log().size();
    ASSERT_TRUE(x.Resize(window, width, height));
    // A window manager keeps a full-screen window as it is; otherwise the
    // window takes the size and the program lays its frame out anew.
    if (manager && full) return;
    EXPECT_TRUE(x.WaitUntil([&] { return x.State(window).width == width && x.State(window).height == height; },
                            60000));
    const std::string drawable = " in " + std::to_string(width) + " x " + std::to_string(height) + " ";
    EXPECT_TRUE(run.WaitForLogAfter(from, drawable, 60000)) << run.log();
  }

  void ToggleFullScreen() {
    const auto& [backend, screen, fullScreen, manager] = GetParam();
    ASSERT_TRUE(Press("alt", "Return", "Window: switched to")) << run.log();
    full = !full;
    // Under a window manager full screen covers the screen.
    if (manager && full) {
      EXPECT_TRUE(x.WaitUntil(
          [&] {
            const WindowState s = x.State(window);
            return s.width == screen.width && s.height == screen.height;
          },
          60000));
    }
  }

  XServer x;
  TempDir install, home;
  ProgramRun run;
  unsigned long window = 0;
  bool full = std::get<2>(GetParam());
};

TEST_P(WindowTest, EveryStepShowsTheWholeLayoutAndTheScreenshotShowsTheSame) {
  Check("start");
  Resize(1280, 720);
  Check("resized to 1280 x 720");
  Resize(1000, 1000);
  Check("resized to 1000 x 1000");
  ToggleFullScreen();
  Check("first full-screen switch");
  ToggleFullScreen();
  Check("second full-screen switch");
}

std::string CaseName(const ::testing::TestParamInfo<WindowCase>& info) {
  const auto& [backend, screen, fullScreen, manager] = info.param;
  return std::string(backend.name) + "_" + std::to_string(screen.width) + "x" + std::to_string(screen.height) + "_" +
         (fullScreen ? "FullScreen" : "Windowed") + "_" + (manager ? "Openbox" : "Bare");
}

INSTANTIATE_TEST_SUITE_P(Matrix, WindowTest,
                         ::testing::Combine(::testing::Values(kOpenGL, kDirect3D),
                                            ::testing::Values(ScreenCase{800, 600}, ScreenCase{1280, 1024},
                                                              ScreenCase{1920, 1080}),
                                            ::testing::Bool(), ::testing::Bool()),
                         CaseName);

}  // namespace
}  // namespace vortan::testing
