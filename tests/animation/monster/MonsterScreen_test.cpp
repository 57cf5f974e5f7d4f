// A monster with a weapon and a glow layer, mirrored at direction 12 about its hotspot, on both back ends, judged on what the X server shows.
#include <gtest/gtest.h>

#include <SDL.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <string>

#include "MonsterTestSupport.h"
#include "animation/monster/CreatureAnimationMonster.h"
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

class MonsterScreen : public ::testing::TestWithParam<bool> {  // true: Direct3D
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
    RegisterMonsterFixtures();
    SetShaderFolder(*s_install / "override");
    SetShaderTextSource(ShaderTextFromFolder);
    SetEffectTextSource(ShaderTextFromFolder);
    g_nVirtualWidth = kW;
    g_nVirtualHeight = kH;
    title_ = GetParam() ? "animmon-d3d" : "animmon-gl";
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

  // Draws the monster with the world's view origin at (20, 10), presents the
  // frame and captures what the server shows of the window.
  ScreenPicture Draw(CCreatureAnimation& fx, CPoint world) {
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

TEST_P(MonsterScreen, WeaponAndGlowMirroredAboutTheHotspot) {
  // 0x7F3B facing 12 draws stored direction 4 mirrored. Frame 0 of the glow
  // (8 x 5, centre (2, 3)) covers the body (6 x 5, same centre); the weapon
  // (6 x 5, centre (6, 7)) is drawn last. Mirrored about the hotspot, a
  // frame of width w and centre x spans [p - (w - cx), p + cx) with its left
  // column at the right. World (120, 110) is view (100, 100).
  auto m = Make<CCreatureAnimationMonster>(0x7F3B, 12);
  ASSERT_NE(m, nullptr);
  m->SetWeaponCode(CString("SW"), nullptr, 0, std::array<uint16_t, 6>{});
  ASSERT_TRUE(m->IsMirrored());
  ScreenPicture s = Draw(*m, CPoint(120, 110));
  ASSERT_GE(s.width, kW);
  const int glowLeft = 100 - (8 - 2), glowTop = 100 - 3;
  for (int y = glowTop + 1; y < glowTop + 5; ++y)
    for (int x = glowLeft; x < glowLeft + 8; ++x)
      ASSERT_EQ(s.At(x, y), BamColor(x == glowLeft + 7 ? 20 : 9)) << x << "," << y;
  const int weaponLeft = 100 - (6 - 6), weaponTop = 100 - 7;
  for (int y = weaponTop; y < weaponTop + 5; ++y)
    for (int x = weaponLeft; x < weaponLeft + 6; ++x)
      ASSERT_EQ(s.At(x, y), BamColor(x == weaponLeft + 5 ? 20 : 13)) << x << "," << y;
  EXPECT_EQ(s.At(glowLeft - 1, glowTop + 2), 0u);
  EXPECT_EQ(s.At(weaponLeft + 6, weaponTop), 0u);
  EXPECT_EQ(s.At(weaponLeft - 1, weaponTop), 0u);
}

INSTANTIATE_TEST_SUITE_P(BothBackEnds, MonsterScreen, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "Direct3D" : "OpenGL"; });

}  // namespace
}  // namespace vortan::testing
