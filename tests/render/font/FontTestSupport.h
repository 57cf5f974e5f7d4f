// Shared helpers of the font tests: the generated fonts as resources, captured log lines and a real window.
#pragma once

#include <SDL.h>
#include <lua.hpp>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/core/ScreenMetrics.h"
#include "framework/core/Options.h"
#include "framework/resources/CResource.h"
#include "framework/resources/KeyFile.h"
#include "render/draw/Draw.h"
#include "render/draw/DrawInterface.h"
#include "render/draw/GLBackend.h"
#include "render/font/FontManager.h"
#include "render/font/TextLayout.h"
#include "support/CoreLuaState.h"
#include "support/Fixtures.h"
#include "support/LogCapture.h"
#include "support/ResourceFixtures.h"
#include "support/TempDir.h"

namespace vortan::testing {

inline const TempDir& FontFixtureDir() { return GeneratedFixtureDir("fonts"); }
inline Bytes FontFixture(const std::string& file) { return GeneratedFixture("fonts", file); }

// The process context, an empty resource table with the font hooks in
// place, and every log line the test writes.
class FontTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProcessContext();
    OpenCoreLuaState();
    dimmResetResourceTable();
    InstallFontHooks();
    log_.emplace();
  }
  void TearDown() override {
    log_.reset();
    dimmResetResourceTable();
    ResetProcessContext();
  }
  // The lines logged since SetUp.
  std::vector<std::string>& Logs() { return log_->lines; }
  // True when one line is exactly `text`.
  bool Logged(const std::string& text) { return std::find(Logs().begin(), Logs().end(), text) != Logs().end(); }
  // DejaVu Sans as the TrueType resource `name`; its font object.
  CFontObject* Dejavu(const char* name = "DEJAVU") {
    CResource* r = RegisterResource(name, 1034, FontFixture("dejavu.ttf"));
    return r ? static_cast<CFontObject*>(const_cast<void*>(r->GetBody())) : nullptr;
  }
  static void RunLua(const char* code) { ASSERT_EQ(luaL_dostring(LuaState(), code), 0) << code; }

  std::optional<LogCapture> log_;
};

// A window of 640 x 480 with the draw interface on it, 1:1 virtual, in the
// shader path or (with `shaders` false) the fixed-function path.
class FontScreenTest : public FontTest {
 protected:
  static constexpr int kW = 640, kH = 480;

  void SetUp() override {
    FontTest::SetUp();
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "no display";
    const char* src = std::getenv("VORTAN_SOURCE_DIR");
    SetShaderFolder(src ? std::string(src) + "/data/shaders"
                        : (std::filesystem::path(__FILE__).parent_path() / "../../../data/shaders").string());
    SetShaderTextSource(ShaderTextFromFolder);
    g_nVirtualWidth = kW;
    g_nVirtualHeight = kH;
  }
  void TearDown() override {
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    SetShaderTextSource(nullptr);
    FontTest::TearDown();
  }
  void Open(bool shaders = true) {
    SetOptionString("Graphics", "Shaders", shaders ? "1" : "0");
    window_ = SDL_CreateWindow("fonts", 0, 0, kW, kH, SDL_WINDOW_OPENGL);
    ASSERT_NE(window_, nullptr) << SDL_GetError();
    context_ = SDL_GL_CreateContext(window_);
    ASSERT_NE(context_, nullptr) << SDL_GetError();
    ASSERT_TRUE(drawapi::Init(window_));
    drawapi::SetScreenSize(kW, kH, false);
    DrawViewport(0, 0, kW, kH);
    DrawOrtho(0, float(kW), float(kH), 0, 0);
    drawapi::BeginFrame();
  }
  // Window pixels, top row first, as R | G << 8 | B << 16.
  std::vector<uint32_t> Read() {
    std::vector<uint32_t> bottomUp(kW * kH), out(kW * kH);
    drawapi::ReadPixels(0, 0, kW, kH, bottomUp.data());
    for (int y = 0; y < kH; ++y) std::copy_n(&bottomUp[size_t(kH - 1 - y) * kW], kW, &out[size_t(y) * kW]);
    for (uint32_t& p : out) p &= 0xFFFFFF;
    return out;
  }
  // Columns (or rows) of a region holding any pixel brighter than `min` in
  // the channel at `shift`.
  static std::vector<int> InkColumns(const std::vector<uint32_t>& px, int x0, int y0, int x1, int y1, int shift = 0,
                                     uint32_t min = 100) {
    std::vector<int> cols;
    for (int x = x0; x < x1; ++x) {
      for (int y = y0; y < y1; ++y) {
        if ((px[size_t(y) * kW + size_t(x)] >> shift & 0xFF) > min) {
          cols.push_back(x);
          break;
        }
      }
    }
    return cols;
  }
  static uint32_t At(const std::vector<uint32_t>& px, int x, int y) { return px[size_t(y) * kW + size_t(x)]; }

  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
};

}  // namespace vortan::testing
