// The framework object over a real window: Alt+Return's full-screen toggle, and events reaching the menus and the active screen in virtual coordinates.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "screens/Engine.h"
#include "framework/app/Kestra.h"
#include "framework/app/Startup.h"
#include "framework/core/Options.h"
#include "framework/core/ProcessContext.h"
#include "framework/core/ScreenMetrics.h"
#include "render/draw/GLBackend.h"
#include "render/draw/Video.h"
#include "support/TempDir.h"
#include "ui/MenuEngine.h"

namespace vortan::testing {
namespace {

class TestKestra : public CKestra {
 public:
  TestKestra() : CKestra(0, nullptr) {}
  TestKestra(int argc, const char* const* argv) : CKestra(argc, argv) {}
  bool Query49(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) override { return false; }
  bool ConfirmQuit() override { return false; }
};

// A fresh process context, the options of a windowed start, SDL video and
// a framework object that keeps the video object it makes.
class VideoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProcessContext();
    LuaStartup();
    // Without its program texts the renderer ends the program.
    const char* source = std::getenv("VORTAN_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    SetShaderFolder(std::string(source) + "/data/shaders");
    SetOptionString("Window", "Full Screen", "0");
    // Video stays up for the whole run: closing it unloads the GL driver,
    // whose start-up allocations would then show as leaks of no module.
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
      ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS), 0) << SDL_GetError();
    }
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    kestra = std::make_unique<TestKestra>();
  }
  void TearDown() override {
    if (kestra) {
      delete kestra->m_pVideo;
      kestra->m_pVideo = nullptr;
    }
    kestra.reset();
    ResetProcessContext();
  }
  CVideo& OpenWindow() {
    CVideo* video = CreateVideoObject();
    EXPECT_EQ(kestra->m_pVideo, video);
    EXPECT_TRUE(video->CreateMainWindow());
    return *video;
  }
  // Lets the X server's answers (configure, expose) reach SDL.
  static void Settle() {
    for (int i = 0; i < 20; ++i) {
      SDL_PumpEvents();
      SDL_Delay(5);
    }
  }

  ScopedHome home;
  std::unique_ptr<TestKestra> kestra;
};

// A "--set" on the command line reaches the options before the window
// opens, so the first window takes its "Graphics" size.
TEST_F(VideoTest, CommandLineGraphicsSizeShapesTheFirstWindow) {
  const char* argv[] = {"vortan", "--SET", "Graphics", "Width", "800"};
  kestra.reset();
  kestra = std::make_unique<TestKestra>(5, argv);
  CVideo& video = OpenWindow();
  int w = 0, h = 0;
  SDL_GetWindowSize(video.m_pWindow, &w, &h);
  EXPECT_EQ(w, 800);
  EXPECT_EQ(h, 768);
}

TEST_F(VideoTest, AltReturnTogglesFullScreenAndStoresIt) {
  SetOptionString("Window", "w", "640");
  SetOptionString("Window", "h", "480");
  CVideo& video = OpenWindow();
  CVortanEngine screen;
  kestra->SelectEngine(&screen);
  for (const char* expected : {"1", "0"}) {
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_KEYDOWN;
    e.key.windowID = SDL_GetWindowID(video.m_pWindow);
    e.key.keysym.sym = SDLK_RETURN;
    e.key.keysym.mod = KMOD_RALT;
    SDL_PushEvent(&e);
    kestra->ProcessFrame();
    Settle();
    EXPECT_STREQ(GetOptionRaw("Window", "Full Screen"), expected);
    EXPECT_EQ(video.IsFullScreen(), expected[0] == '1');
    EXPECT_EQ(IsWindowFullscreen(kestra.get()), expected[0] == '1');
  }
  EXPECT_FALSE(IsWindowFullscreen(nullptr));
  kestra->m_pActiveEngine = nullptr;
}

// A screen that writes what reaches it.
class Recorder : public CVortanEngine {
 public:
  bool WantsLeftButton() override { return true; }
  void OnLeftButtonDown(int32_t x, int32_t y) override { seen.push_back("down " + std::to_string(x) + "," + std::to_string(y)); }
  std::vector<std::string> seen;
};

class MenuRecorder : public NullMenuEngine {
 public:
  bool DispatchMouseToMenus(const SDL_Event& e, const CRect&) override {
    if (e.type == SDL_MOUSEBUTTONDOWN) ++buttonEvents;
    return false;
  }
  int buttonEvents = 0;
};

TEST_F(VideoTest, EventsInTheRealWindowReachMenusThenTheScreenInVirtualCoordinates) {
  SetOptionString("Window", "w", "1280");
  SetOptionString("Window", "h", "720");
  SetOptionString("Graphics", "Width", "1280");
  SetOptionString("Graphics", "Height", "720");
  CVideo& video = OpenWindow();
  kestra->SetWindowSize(video.m_nWidth, video.m_nHeight);
  ASSERT_EQ(g_nVirtualWidth, 1365);
  Recorder screen;
  MenuRecorder menus;
  SetMenuEngine(&menus);
  kestra->SelectEngine(&screen);
  Settle();
  kestra->ProcessFrame();  // what the window system said at creation

  SDL_Event e;
  SDL_zero(e);
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.windowID = SDL_GetWindowID(video.m_pWindow);
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = 640;
  e.button.y = 360;
  SDL_PushEvent(&e);
  kestra->ProcessFrame();
  SetMenuEngine(nullptr);
  EXPECT_EQ(menus.buttonEvents, 1);
  EXPECT_EQ(screen.seen, std::vector<std::string>({"down 682,384"}));

  // A move of the real (windowed, not maximised) window is written into the
  // "Window" options. SDL reports only moves that it did not make itself, so
  // the window system's event is posted as it would arrive.
  SDL_zero(e);
  e.type = SDL_WINDOWEVENT;
  e.window.windowID = SDL_GetWindowID(video.m_pWindow);
  e.window.event = SDL_WINDOWEVENT_MOVED;
  e.window.data1 = 60;
  e.window.data2 = 70;
  SDL_PushEvent(&e);
  kestra->ProcessFrame();
  EXPECT_STREQ(GetOptionRaw("Window", "x"), "60");
  EXPECT_STREQ(GetOptionRaw("Window", "y"), "70");
  kestra->SelectEngine(nullptr);
  kestra->m_pActiveEngine = nullptr;
}

}  // namespace
}  // namespace vortan::testing
