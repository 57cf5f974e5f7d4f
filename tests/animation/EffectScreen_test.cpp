// An effect drawn at a world point, on both back ends, judged on what the X server shows.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "AnimationTestSupport.h"
#include "animation/AnimationFactory.h"
#include "animation/CreatureAnimationEffect.h"
#include "framework/app/Kestra.h"
#include "framework/app/Startup.h"
#include "render/draw/D3D9Backend.h"
#include "render/draw/DrawInterface.h"
#include "render/draw/GLBackend.h"
#include "support/XScreen.h"

namespace vortan::testing {
namespace {

constexpr int kW = 320, kH = 240;

// Palette entry i of the fixture BAMs as 0xRRGGBB.
constexpr uint32_t BamColor(uint32_t i) { return (i ^ 0x55) << 16 | (255 - i) << 8 | i; }

class EffectScreen : public ::testing::TestWithParam<bool> {  // true: Direct3D
 public:
  static void SetUpTestSuite() {
    s_install = new TempDir();
    RunFixtureGen({"effects", s_install->str()});
    RunFixtureGen({"shaders", s_install->str()});
    s_server = new XServer();
    if (!s_server->Start(640, 480)) return;
    setenv("DISPLAY", s_server->display().c_str(), 1);
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    s_ready = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  }
  static void TearDownTestSuite() {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    delete s_server;
    delete s_install;
  }

 protected:
  void SetUp() override {
    if (!s_ready) GTEST_SKIP() << "no X server";
    ResetProcessContext();
    LuaStartup();
    RegisterAnimationFixtures();
    SetShaderFolder(*s_install / "override");
    SetShaderTextSource(ShaderTextFromFolder);
    SetEffectTextSource(ShaderTextFromFolder);
    g_nVirtualWidth = kW;
    g_nVirtualHeight = kH;
    title_ = GetParam() ? "animfx-d3d" : "animfx-gl";
    window_ = SDL_CreateWindow(title_.c_str(), 0, 0, kW, kH, GetParam() ? 0 : SDL_WINDOW_OPENGL);
    ASSERT_NE(window_, nullptr);
    if (GetParam()) {
      backend_ = std::make_unique<D3D9Backend>();
    } else {
      context_ = SDL_GL_CreateContext(window_);
      backend_ = std::make_unique<GLBackend>();
    }
    TheDrawRecorder().SetBackend(backend_.get());
    ASSERT_TRUE(TheDrawRecorder().Init(window_));
    TheDrawRecorder().SetScreenSize(kW, kH, false);
    DrawViewport(0, 0, kW, kH);
    DrawOrtho(0, float(kW), float(kH), 0, 0);
  }
  void TearDown() override {
    TheDrawRecorder().SetBackend(nullptr);
    backend_.reset();
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    SetShaderTextSource(nullptr);
    SetEffectTextSource(nullptr);
    SetShaderFolder("override");
    ResetProcessContext();
  }

  // Draws the effect with the world's view origin at (20, 10), presents the
  // frame and captures what the server shows of the window.
  ScreenPicture Draw(CCreatureAnimationEffect& fx, CPoint world) {
    for (int i = 0; i < 3; ++i) {
      TheDrawRecorder().BeginFrame();
      CDirectAnimationViewport view(CRect(0, 0, kW, kH), CPoint(20, 10));
      CAnimationRenderArgs args;
      args.position = world;
      args.reference = CPoint(30, 40);
      args.surfaceRect = CRect(0, 0, 64, 64);
      fx.Render(view, 0, args);
      TheDrawRecorder().SwapBuffers();
      SDL_PumpEvents();
    }
    ScreenPicture shown;
    unsigned long w = s_server->FindWindow(title_, 5000);
    EXPECT_NE(w, 0ul);
    XServer::WaitUntil([&] { return s_server->Capture(w, shown) && shown.width >= kW; }, 5000);
    return shown;
  }

  static inline TempDir* s_install = nullptr;
  static inline XServer* s_server = nullptr;
  static inline bool s_ready = false;
  std::string title_;
  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  std::unique_ptr<DrawBackend> backend_;
};

std::unique_ptr<CCreatureAnimationEffect> Effect(uint16_t id, uint16_t direction) {
  auto fx = std::unique_ptr<CCreatureAnimationEffect>(
      static_cast<CCreatureAnimationEffect*>(CreateCreatureAnimation(id, nullptr, direction)));
  fx->m_mainCell.FrameSet(0);
  return fx;
}

TEST_P(EffectScreen, LandsAtPositionMinusCentre) {
  // 0x0B01 facing 3: cycle 3, whose first frame (number 6) is 10 x 9 with
  // centre (6, 12). World (120, 110) is view (100, 100).
  auto fx = Effect(0x0B01, 3);
  ScreenPicture s = Draw(*fx, CPoint(120, 110));
  ASSERT_GE(s.width, kW);
  const int left = 100 - 6, top = 100 - 12;
  for (int y = top; y < top + 9; ++y)
    for (int x = left; x < left + 10; ++x)
      ASSERT_EQ(s.At(x, y), BamColor(x == left ? 20 : 2 + 6 % 7)) << x << "," << y;
  EXPECT_EQ(s.At(left - 1, top), 0u);
  EXPECT_EQ(s.At(left + 10, top), 0u);
  EXPECT_EQ(s.At(left, top - 1), 0u);
  EXPECT_EQ(s.At(left, top + 9), 0u);
}

TEST_P(EffectScreen, DirectionTwelveIsMirrored) {
  // Facing 12: cycle 16 - 12 = 4, first frame number 8: 12 x 11, centre
  // (8, 16), drawn mirrored about its centre: its left column on the right.
  auto fx = Effect(0x0B01, 12);
  ASSERT_TRUE(fx->IsMirrored());
  ScreenPicture s = Draw(*fx, CPoint(120, 110));
  ASSERT_GE(s.width, kW);
  const int left = 100 - (12 - 8), top = 100 - 16;
  for (int y = top; y < top + 11; ++y)
    for (int x = left; x < left + 12; ++x)
      ASSERT_EQ(s.At(x, y), BamColor(x == left + 11 ? 20 : 2 + 8 % 7)) << x << "," << y;
  EXPECT_EQ(s.At(left - 1, top), 0u);
  EXPECT_EQ(s.At(left + 12, top), 0u);
}

INSTANTIATE_TEST_SUITE_P(BothBackEnds, EffectScreen, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "Direct3D" : "OpenGL"; });

}  // namespace
}  // namespace vortan::testing
