// Video object: the real window under Xvfb (size, position, flags), frames through the draw interface on pixels, capture, scaling.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <SDL.h>
#include <lua.hpp>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "screens/Engine.h"
#include "framework/app/Kestra.h"
#include "framework/core/ScreenMetrics.h"
#include "framework/core/Options.h"
#include "framework/app/Startup.h"
#include "render/draw/D3D9Backend.h"
#include "render/draw/Draw.h"
#include "render/draw/DrawInterface.h"
#include "render/draw/GLBackend.h"
#include "render/draw/Shapes.h"
#include "render/draw/Video.h"
#include "support/Fixtures.h"
#include "support/TempDir.h"
#include "support/XScreen.h"
#include "ui/MenuEngine.h"

// Last: the X11 headers (SDL_syswm.h brings them too) define macros that
// clash with the program's names.
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace vortan::testing {
namespace {

class TestKestra : public CKestra {
 public:
  TestKestra() : CKestra(0, nullptr) {}
  TestKestra(int argc, const char* const* argv) : CKestra(argc, argv) {}
  bool Query49(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) override { return false; }
  bool ConfirmQuit() override { return false; }
};

// A fresh process context, the options of a windowed start and SDL video.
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
  // A window whose virtual screen is its own pixels, the viewport applied.
  CVideo& OpenPlainWindow(int w, int h) {
    SetOptionString("Window", "w", std::to_string(w).c_str());
    SetOptionString("Window", "h", std::to_string(h).c_str());
    CVideo& video = OpenWindow();
    g_nVirtualWidth = int16_t(w);
    g_nVirtualHeight = int16_t(h);
    video.ApplyViewport();
    return video;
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

TEST_F(VideoTest, WindowOpensAtTheOptionsSizeWithItsFlagsAndTitle) {
  SetOptionString("Window", "w", "800");
  SetOptionString("Window", "h", "600");
  SetOptionString("Graphics", "Width", "800");
  SetOptionString("Graphics", "Backend", "2");  // anything but 1 is OpenGL
  CVideo& video = OpenWindow();
  ASSERT_NE(video.m_pWindow, nullptr);
  int w = 0, h = 0;
  SDL_GetWindowSize(video.m_pWindow, &w, &h);
  EXPECT_EQ(w, 800);
  EXPECT_EQ(h, 600);
  EXPECT_EQ(video.m_nWidth, 800);
  EXPECT_EQ(video.m_nHeight, 600);
  EXPECT_FLOAT_EQ(video.m_fDpiFactor, 1.0f);
  EXPECT_EQ(g_nVirtualWidth, 800);
  EXPECT_EQ(g_nVirtualHeight, 768);
  uint32_t flags = SDL_GetWindowFlags(video.m_pWindow);
  EXPECT_TRUE(flags & SDL_WINDOW_OPENGL);
  EXPECT_TRUE(flags & SDL_WINDOW_RESIZABLE);
  EXPECT_FALSE(flags & SDL_WINDOW_FULLSCREEN);
  EXPECT_EQ(std::string(SDL_GetWindowTitle(video.m_pWindow)),
            std::string(ApplicationName()) + " - " + kestra->GetVersionString());
  EXPECT_NE(SDL_GL_GetCurrentContext(), nullptr);
  // The menus find the version in a Lua global.
  lua_State* L = LuaState();
  lua_getglobal(L, "versionString");
  EXPECT_EQ(std::string(lua_tostring(L, -1) ? lua_tostring(L, -1) : ""), kestra->GetVersionString());
  lua_pop(L, 1);
  EXPECT_EQ(lua_gettop(L), 0);
}

#ifdef VORTAN_D3D9_LAYER
// "Backend" 1 selects Direct3D: its window has no OpenGL flag and no context
// of the video object's, and a presented frame reaches the window's surface.
// Run in a child process: once SDL has backed other flagless windows with GL
// renderers of its own, it gives later windows the flag itself.
TEST_F(VideoTest, Direct3DWindowInAFreshProcess) {
  if (!std::getenv("VORTAN_VIDEO_D3D_CHILD")) GTEST_SKIP() << "run by Direct3DWindowHasNoOpenGLFlagAndShowsItsFrames";
  TempDir install;
  ASSERT_EQ(RunFixtureGen({"effects", install.str()}), 0);
  SetShaderFolder((install.path() / "override").string());
  SetEffectTextSource(ShaderTextFromFolder);
  SetOptionString("Graphics", "Backend", "1");
  // SDL would otherwise back the window's surface with a GL renderer of its
  // own and add the flag itself.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  CVideo& video = OpenPlainWindow(320, 240);
  ASSERT_NE(video.m_pWindow, nullptr);
  EXPECT_EQ(DrawGetBackend(), 1);
  EXPECT_FALSE(SDL_GetWindowFlags(video.m_pWindow) & SDL_WINDOW_OPENGL);
  EXPECT_EQ(video.m_glContext, nullptr);
  EXPECT_TRUE(DrawIsDeviceReady());
  TheDrawRecorder().BeginFrame();
  DrawFillRect(CRect(10, 20, 30, 40), CRect(0, 0, 320, 240), 0xFF2040E0);
  TheDrawRecorder().SwapBuffers();
  SDL_Surface* surface = SDL_GetWindowSurface(video.m_pWindow);
  ASSERT_NE(surface, nullptr);
  SDL_LockSurface(surface);
  auto pixel = [surface](int x, int y) {
    const uint8_t* row = static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch;
    uint8_t r, g, b;
    SDL_GetRGB(*reinterpret_cast<const uint32_t*>(row + x * 4), surface->format, &r, &g, &b);
    return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16;
  };
  EXPECT_EQ(pixel(15, 25), 0x2040E0u);
  EXPECT_EQ(pixel(15, 45), 0u);
  SDL_UnlockSurface(surface);
  delete kestra->m_pVideo;
  kestra->m_pVideo = nullptr;
  SetEffectTextSource(nullptr);
  SDL_ResetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
  DrawSelectBackend(0);
}

TEST_F(VideoTest, Direct3DWindowHasNoOpenGLFlagAndShowsItsFrames) {
  const std::string cmd = "VORTAN_VIDEO_D3D_CHILD=1 '" + std::filesystem::read_symlink("/proc/self/exe").string() +
                          "' --gtest_filter=VideoTest.Direct3DWindowInAFreshProcess >/dev/null 2>&1";
  EXPECT_EQ(std::system(cmd.c_str()), 0);
}
#endif

TEST_F(VideoTest, WindowTakesTheGraphicsSizeUntilTheUserSizedIt) {
  const char* argv[] = {"vortan", "--SET", "Graphics", "Width", "800"};
  kestra.reset();
  kestra = std::make_unique<TestKestra>(5, argv);
  CVideo& video = OpenWindow();
  int w = 0, h = 0;
  SDL_GetWindowSize(video.m_pWindow, &w, &h);
  EXPECT_EQ(w, 800);
  EXPECT_EQ(h, 768);
}

TEST_F(VideoTest, UnusableWindowSizeFallsBackToTheDefault) {
  SetOptionString("Window", "w", "0");
  SetOptionString("Window", "h", "-5");
  CVideo& video = OpenWindow();
  int w = 0, h = 0;
  SDL_GetWindowSize(video.m_pWindow, &w, &h);
  EXPECT_EQ(w, 1024);
  EXPECT_EQ(h, 768);
}

TEST_F(VideoTest, PositionOffTheDisplayIsCentred) {
  SetOptionString("Window", "x", "5000");
  SetOptionString("Window", "y", "-4000");
  SetOptionString("Window", "w", "640");
  SetOptionString("Window", "h", "480");
  CVideo& video = OpenWindow();
  Settle();
  SDL_Rect bounds;
  ASSERT_EQ(SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(video.m_pWindow), &bounds), 0);
  int x = 0, y = 0;
  SDL_GetWindowPosition(video.m_pWindow, &x, &y);
  EXPECT_EQ(x, (2 * bounds.x + bounds.w) / 2 - 320);
  EXPECT_EQ(y, (2 * bounds.y + bounds.h) / 2 - 240);
}

TEST_F(VideoTest, PositionOnTheDisplayIsKept) {
  SetOptionString("Window", "x", "30");
  SetOptionString("Window", "y", "40");
  SetOptionString("Window", "w", "320");
  SetOptionString("Window", "h", "240");
  CVideo& video = OpenWindow();
  Settle();
  int x = 0, y = 0;
  SDL_GetWindowPosition(video.m_pWindow, &x, &y);
  EXPECT_EQ(x, 30);
  EXPECT_EQ(y, 40);
}

// The window's bottom-right point must lie inside the display too: ending on
// its last pixel keeps the position, reaching one past it centres the window.
TEST_F(VideoTest, PositionEndingOnTheDisplaysLastPixelIsKept) {
  SDL_Rect bounds;
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0);
  ASSERT_EQ(SDL_GetDisplayBounds(0, &bounds), 0);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  const int x = bounds.x + bounds.w - 320 - 1, y = bounds.y + bounds.h - 240 - 1;
  SetOptionString("Window", "x", std::to_string(x).c_str());
  SetOptionString("Window", "y", std::to_string(y).c_str());
  SetOptionString("Window", "w", "320");
  SetOptionString("Window", "h", "240");
  CVideo& video = OpenWindow();
  Settle();
  int px = 0, py = 0;
  SDL_GetWindowPosition(video.m_pWindow, &px, &py);
  EXPECT_EQ(px, x);
  EXPECT_EQ(py, y);
}

TEST_F(VideoTest, PositionReachingPastTheDisplaysEdgeIsCentred) {
  SDL_Rect bounds;
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0);
  ASSERT_EQ(SDL_GetDisplayBounds(0, &bounds), 0);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  SetOptionString("Window", "x", std::to_string(bounds.x + bounds.w - 320).c_str());
  SetOptionString("Window", "y", "40");
  SetOptionString("Window", "w", "320");
  SetOptionString("Window", "h", "240");
  CVideo& video = OpenWindow();
  Settle();
  int px = 0, py = 0;
  SDL_GetWindowPosition(video.m_pWindow, &px, &py);
  EXPECT_EQ(px, (2 * bounds.x + bounds.w) / 2 - 160);
  EXPECT_EQ(py, (2 * bounds.y + bounds.h) / 2 - 120);
}

TEST_F(VideoTest, ColourFormatFollowsTheBgraOption) {
  CVideo video;
  video.InitColorFormat();  // default on
  EXPECT_EQ(video.m_nRedShift, 16u);
  EXPECT_EQ(video.m_nBlueShift, 0u);
  EXPECT_EQ(video.m_nTextureCount, 128);
  SetOptionString("Graphics", "BGRA", "0");
  video.InitColorFormat();
  EXPECT_EQ(video.m_nRedShift, 0u);
  EXPECT_EQ(video.m_nGreenShift, 8u);
  EXPECT_EQ(video.m_nBlueShift, 16u);
  EXPECT_EQ(video.m_nGreenMask, 0xFF00u);
}

uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24;
}

TEST_F(VideoTest, DrawnFrameIsCapturedAsABitmap) {
  CVideo& video = OpenPlainWindow(320, 240);
  video.BeginFrame();
  // The last column of a 101-pixel rectangle blue: with scale 2 the last
  // block is three pixels wide and averages two red and one blue.
  DrawFillRect(CRect(0, 0, 320, 240), CRect(0, 0, 320, 240), 0xFF0000FF);
  DrawFillRect(CRect(110, 0, 111, 240), CRect(0, 0, 320, 240), 0xFFFF0000);

  std::vector<uint8_t> bmp;
  uint32_t size = 0;
  ASSERT_TRUE(video.CaptureScreen(bmp, CRect(10, 20, 111, 40), size, 2));
  const int W = 50, H = 10, pad = 2;
  ASSERT_EQ(size, uint32_t((3 * W + pad) * H + 54));
  ASSERT_EQ(bmp.size(), size);
  EXPECT_EQ(bmp[0], 'B');
  EXPECT_EQ(bmp[1], 'M');
  EXPECT_EQ(U32(bmp, 2), size);
  EXPECT_EQ(U32(bmp, 10), 54u);
  EXPECT_EQ(U32(bmp, 14), 40u);
  EXPECT_EQ(U32(bmp, 18), uint32_t(W));
  EXPECT_EQ(U32(bmp, 22), uint32_t(H));
  EXPECT_EQ(bmp[26] | bmp[27] << 8, 1);
  EXPECT_EQ(bmp[28] | bmp[29] << 8, 24);
  EXPECT_EQ(U32(bmp, 46), 16777216u);
  for (int row = 0; row < H; ++row) {
    const uint8_t* p = bmp.data() + 54 + row * (3 * W + pad);
    for (int col = 0; col < W - 1; ++col) {
      ASSERT_EQ(p[col * 3 + 0], 0) << row << "," << col;    // blue
      ASSERT_EQ(p[col * 3 + 2], 255) << row << "," << col;  // red
    }
    EXPECT_NEAR(p[(W - 1) * 3 + 0], 85, 1);
    EXPECT_NEAR(p[(W - 1) * 3 + 2], 170, 1);
  }
  video.FinishFrame();

  // A frame that is all white is a frame like any other.
  video.BeginFrame();
  DrawFillRect(CRect(0, 0, 320, 240), CRect(0, 0, 320, 240), 0xFFFFFFFF);
  ASSERT_TRUE(video.CaptureScreen(bmp, CRect(0, 0, 4, 4), size, 1));
  EXPECT_EQ(bmp[54], 255);
  EXPECT_EQ(bmp[54 + 3 * 3 + 2], 255);
  video.FinishFrame();

  CVideo windowless;
  EXPECT_FALSE(windowless.CaptureScreen(bmp, CRect(0, 0, 10, 10), size, 1));
  EXPECT_TRUE(bmp.empty());
  EXPECT_FALSE(video.CaptureScreen(bmp, CRect(0, 0, 10, 10), size, 0));
}

// RGBA of one window pixel (bottom-left origin).
uint32_t PixelAt(int x, int y) {
  uint8_t px[4] = {0, 0, 0, 0};
  DrawReadPixels(x, y, 1, 1, px);
  return px[0] | px[1] << 8 | px[2] << 16;
}

TEST_F(VideoTest, EachFrameClearsToBlackAndSwaps) {
  CVideo& video = OpenPlainWindow(64, 48);
  for (bool fill : {true, false, true}) {
    video.BeginFrame();
    if (fill) DrawFillRect(CRect(0, 0, 64, 48), CRect(0, 0, 64, 48), 0xFF00FF00);
    EXPECT_EQ(PixelAt(32, 24), fill ? 0x00FF00u : 0u);
    video.FinishFrame();
  }
}

TEST_F(VideoTest, ViewportCountsRowsFromTheTopAndScissorClips) {
  CVideo& video = OpenPlainWindow(64, 48);
  // A 64 x 48 picture moved 10 rows down and 6 columns right: its top-left
  // virtual pixel lands at window row 10 from the top, i.e. row 37 from the
  // bottom, column 6.
  video.m_nViewportTop = 10;
  video.m_nViewportLeft = 6;
  video.ApplyViewport();
  video.BeginFrame();
  DrawFillRect(CRect(0, 0, 2, 2), CRect(0, 0, 64, 48), 0xFFFFFFFF);
  EXPECT_EQ(PixelAt(6, 37), 0xFFFFFFu);
  EXPECT_EQ(PixelAt(5, 37), 0u);
  EXPECT_EQ(PixelAt(6, 38), 0u);
  video.FinishFrame();

  // The scissor of a virtual rectangle clips a fill over the whole picture
  // once the callers' scissor bit is on.
  video.m_nViewportTop = video.m_nViewportLeft = 0;
  video.ApplyViewport();
  video.BeginFrame();
  video.SetScissorRect(CRect(10, 10, 20, 20));
  EnableScissor();
  DrawFillRect(CRect(0, 0, 64, 48), CRect(0, 0, 64, 48), 0xFFFFFFFF);
  DisableScissor();
  EXPECT_EQ(PixelAt(15, 48 - 15), 0xFFFFFFu);
  EXPECT_EQ(PixelAt(9, 48 - 15), 0u);
  EXPECT_EQ(PixelAt(20, 48 - 15), 0u);
  EXPECT_EQ(PixelAt(15, 48 - 9), 0u);
  video.FinishFrame();
}

// What the X server shows at a window pixel (top-left origin), 0xRRGGBB;
// ~0 when it cannot be read.
uint32_t ShownPixel(SDL_Window* window, int x, int y) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return ~0u;
  Display* display = info.info.x11.display;
  XSync(display, False);
  XImage* image = XGetImage(display, info.info.x11.window, x, y, 1, 1, AllPlanes, ZPixmap);
  if (!image) return ~0u;
  const uint32_t pixel = uint32_t(XGetPixel(image, 0, 0)) & 0xFFFFFF;
  XDestroyImage(image);
  return pixel;
}

// Reading what the X server shows of a window needs that no other window
// covers it: run alone (as the test runner runs each test), the test opens
// its window on an X server of its own; run with others in one process,
// video is already up on the shared display.
class VideoOwnScreenTest : public VideoTest {
 protected:
  void SetUp() override {
    if (!SDL_WasInit(SDL_INIT_VIDEO) && ::testing::UnitTest::GetInstance()->test_to_run_count() == 1 &&
        server.Start(320, 240))
      setenv("DISPLAY", server.display().c_str(), 1);
    VideoTest::SetUp();
  }
  XServer server;
};

// A picture lifted above an on-screen keyboard (a negative top offset):
// the scissor of a virtual rectangle must clip where that rectangle is
// drawn, in the read-back and on the screen.
TEST_F(VideoOwnScreenTest, ScissorFollowsALiftedPicture) {
  CVideo& video = OpenPlainWindow(64, 48);
  ASSERT_EQ(video.m_nDrawableHeight, 48);
  video.m_nViewportTop = -10;  // virtual row 10 shows at window row 0
  video.ApplyViewport();
  EXPECT_EQ(video.ScissorOfVirtualRect(CRect(10, 10, 20, 20)), CRect(10, 38, 20, 48));
  auto draw = [&] {
    video.BeginFrame();
    video.SetScissorRect(CRect(10, 10, 20, 20));
    EnableScissor();
    DrawFillRect(CRect(0, 0, 64, 48), CRect(0, 0, 64, 48), 0xFFFFFFFF);
    DisableScissor();
  };
  // The clip shows at window rows 0..9 from the top, columns 10..19. What
  // the X server shows of a presented frame:
  draw();
  video.FinishFrame();
  struct Probe {
    int x, y;
    uint32_t shown;
  } probes[] = {{15, 5, 0xFFFFFF}, {15, 0, 0xFFFFFF}, {15, 9, 0xFFFFFF}, {15, 10, 0},
                {15, 25, 0},       {9, 5, 0},          {20, 5, 0}};
  for (const Probe& p : probes) EXPECT_EQ(ShownPixel(video.m_pWindow, p.x, p.y), p.shown) << p.x << "," << p.y;
  // The program's read-back (rows from the bottom; a read clears the
  // frame, so one read a frame).
  for (const Probe& p : probes) {
    draw();
    EXPECT_EQ(PixelAt(p.x, 47 - p.y), p.shown) << p.x << "," << p.y;
    video.FinishFrame();
  }

  // A drawable taller than the picture, which is lifted: its bottom edge
  // lies the drawable less the offset and the picture above the bottom.
  CVideo sized;
  sized.m_nWidth = 1280;
  sized.m_nHeight = 1536;
  sized.m_nDrawableHeight = 1600;
  sized.m_nViewportTop = -40;
  g_nVirtualWidth = 640;
  g_nVirtualHeight = 768;
  EXPECT_EQ(sized.ScissorOfVirtualRect(CRect(10, 700, 110, 768)), CRect(20, 104, 220, 240));
}

TEST_F(VideoTest, Scaling) {
  CVideo video;
  video.m_nWidth = 1280;
  video.m_nHeight = 1536;
  g_nVirtualWidth = 640;
  g_nVirtualHeight = 768;
  EXPECT_FLOAT_EQ(video.GetHeightRatio(), 2.0f);
  EXPECT_FLOAT_EQ(video.ScreenToVirtualX(100), 50);
  EXPECT_FLOAT_EQ(video.VirtualToScreenY(10), 20);
  EXPECT_EQ(video.VirtualToScreenRect(CRect(1, 3, 5, 7)), CRect(2, 6, 10, 14));
  video.m_nViewportLeft = 4;
  video.m_nViewportTop = 6;
  // Bottom-left origin: a rectangle ending at the virtual bottom starts at
  // the viewport's top offset.
  EXPECT_EQ(video.ScissorOfVirtualRect(CRect(10, 700, 110, 768)), CRect(24, 6, 224, 142));
  EXPECT_EQ(video.ScissorOfVirtualRect(CRect(0, 0, 640, 100)), CRect(4, 1342, 1284, 1542));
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
