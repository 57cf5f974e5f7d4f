// A kW x kH window on a private X server with either back end behind the draw recorder, for judging what a test draws on the pixels the server shows.
#pragma once

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "framework/core/LuaSandbox.h"
#include "framework/core/ProcessContext.h"
#include "framework/core/ScreenMetrics.h"
#include "render/draw/D3D9Backend.h"
#include "render/draw/DrawInterface.h"
#include "render/draw/GLBackend.h"
#include "support/Fixtures.h"
#include "support/TempDir.h"
#include "support/XScreen.h"

namespace vortan::testing {

// The parameter picks the back end: true is Direct3D, false OpenGL. A
// suite derives from it naming its window title stem and, optionally, the
// fixtures it registers; each test then gets a kW x kH window with the
// generator's shaders and effects loaded. The server and the installation
// are shared by the suite's tests.
class BackendScreen : public ::testing::TestWithParam<bool> {
 public:
  static constexpr int kW = 320, kH = 240;

  static void SetUpTestSuite() {
    s_ready = false;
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
    s_server = nullptr;
    delete s_install;
    s_install = nullptr;
  }

 protected:
  explicit BackendScreen(std::string titleStem, void (*registerFixtures)() = nullptr)
      : titleStem_(std::move(titleStem)), registerFixtures_(registerFixtures) {}

  void SetUp() override {
    if (!s_ready) GTEST_SKIP() << "no X server";
    ResetProcessContext();
    // The data libraries are what drawing's effect texts and menus need; the
    // application's start-up chunks are not part of drawing.
    lua_State* L = NewLuaState();
    ASSERT_NE(L, nullptr);
    OpenDataLibraries(L);
    SetLuaState(L, CloseLuaState);
    if (registerFixtures_) registerFixtures_();
    SetShaderFolder(*s_install / "override");
    SetShaderTextSource(ShaderTextFromFolder);
    SetEffectTextSource(ShaderTextFromFolder);
    oldVirtualWidth_ = g_nVirtualWidth;
    oldVirtualHeight_ = g_nVirtualHeight;
    g_nVirtualWidth = kW;
    g_nVirtualHeight = kH;
    title_ = titleStem_ + (GetParam() ? "-d3d" : "-gl");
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
    g_nVirtualWidth = oldVirtualWidth_;
    g_nVirtualHeight = oldVirtualHeight_;
    ResetProcessContext();
  }

  // Draws three frames with `draw` (between the recorder's BeginFrame and
  // the present, so the back buffers all hold the same picture) and
  // captures what the server shows of the window once it is all there.
  ScreenPicture Present(const std::function<void()>& draw) {
    for (int i = 0; i < 3; ++i) {
      TheDrawRecorder().BeginFrame();
      draw();
      TheDrawRecorder().SwapBuffers();
      SDL_PumpEvents();
    }
    ScreenPicture shown;
    const unsigned long w = s_server->FindWindow(title_, 60000);
    EXPECT_NE(w, 0ul);
    XServer::WaitUntil([&] { return s_server->Capture(w, shown) && shown.width >= kW && shown.height >= kH; }, 60000);
    return shown;
  }

  static inline TempDir* s_install = nullptr;
  static inline XServer* s_server = nullptr;
  static inline bool s_ready = false;
  std::string titleStem_;
  void (*registerFixtures_)();
  std::string title_;
  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  std::unique_ptr<DrawBackend> backend_;
  int16_t oldVirtualWidth_ = 0, oldVirtualHeight_ = 0;
};

}  // namespace vortan::testing
