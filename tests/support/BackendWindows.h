// Windows on the Direct3D-9-shaped back end and on OpenGL behind the draw recorder, for tests that compare the two on the pixels.
#pragma once

#ifdef VORTAN_D3D9_LAYER

#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "framework/core/LuaSandbox.h"
#include "framework/core/ProcessContext.h"
#include "framework/core/ScreenMetrics.h"
#include "render/d3d9/D3D9Testing.h"
#include "render/draw/D3D9Backend.h"
#include "render/draw/DrawInterface.h"
#include "render/draw/GLBackend.h"
#include "support/Fixtures.h"
#include "support/TempDir.h"

namespace vortan::testing {

// A fixture mixes this in beside ::testing::Test: StartBackends from its
// SetUp (under ASSERT_NO_FATAL_FAILURE), StopBackends from its TearDown.
class BackendWindows {
 protected:
  BackendWindows(int width, int height) : width_(width), height_(height) {}

  // A fresh process context with video up, the effect and shader texts of
  // a private installation in use and no Direct3D faults pending.
  void StartBackends() {
    ResetProcessContext();
    // The data libraries are what the menus' scripts and the effect texts
    // need; the application's start-up chunks are not part of drawing.
    lua_State* L = NewLuaState();
    ASSERT_NE(L, nullptr);
    OpenDataLibraries(L);
    SetLuaState(L, CloseLuaState);
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
      ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    }
    ASSERT_EQ(RunFixtureGen({"effects", install.str()}), 0);
    ASSERT_EQ(RunFixtureGen({"shaders", install.str()}), 0);
    SetShaderFolder(install / "override");
    SetShaderTextSource(ShaderTextFromFolder);
    SetEffectTextSource(ShaderTextFromFolder);
    oldVirtualWidth_ = g_nVirtualWidth;
    oldVirtualHeight_ = g_nVirtualHeight;
    g_nVirtualWidth = width_;
    g_nVirtualHeight = height_;
    d3d9::ResetFaults();
  }
  // Takes the back ends off the recorder, closes every window and puts the
  // shader sources back; the process context is the caller's to reset.
  void StopBackends() {
    TheDrawRecorder().SetBackend(nullptr);
    backend.reset();
    gl.reset();
    if (context) SDL_GL_DeleteContext(context);
    context = nullptr;
    for (SDL_Window* w : windows) SDL_DestroyWindow(w);
    windows.clear();
    SetShaderTextSource(nullptr);
    SetEffectTextSource(nullptr);
    SetShaderFolder("override");
    d3d9::ResetFaults();
    if (oldVirtualWidth_ != 0) {
      g_nVirtualWidth = oldVirtualWidth_;
      g_nVirtualHeight = oldVirtualHeight_;
    }
  }

  bool OpenD3D9() {
    SDL_Window* w = SDL_CreateWindow("d3d", 0, 0, width_, height_, 0);
    if (!w) return false;
    windows.push_back(w);
    backend = std::make_unique<D3D9Backend>();
    TheDrawRecorder().SetBackend(backend.get());
    return Layout(w);
  }
  bool OpenGL() {
    SDL_Window* w = SDL_CreateWindow("gl", 0, 0, width_, height_, SDL_WINDOW_OPENGL);
    if (!w) return false;
    windows.push_back(w);
    context = SDL_GL_CreateContext(w);
    gl = std::make_unique<GLBackend>();
    TheDrawRecorder().SetBackend(gl.get());
    return context && Layout(w);
  }
  bool Layout(SDL_Window* w) {
    if (!TheDrawRecorder().Init(w)) return false;
    TheDrawRecorder().SetScreenSize(width_, height_, false);
    DrawViewport(0, 0, width_, height_);
    DrawOrtho(0, float(width_), float(height_), 0, 0);
    return true;
  }

  // The recorder's read-back of the whole screen, top row first.
  std::vector<uint32_t> ReadScreen() {
    const size_t w = size_t(width_), h = size_t(height_);
    std::vector<uint32_t> bottomUp(w * h), out(w * h);
    TheDrawRecorder().ReadPixels(0, 0, width_, height_, bottomUp.data());
    for (size_t y = 0; y < h; ++y) std::copy_n(&bottomUp[(h - 1 - y) * w], w, &out[y * w]);
    return out;
  }

  TempDir install;
  std::unique_ptr<D3D9Backend> backend;
  std::unique_ptr<GLBackend> gl;
  SDL_GLContext context = nullptr;
  std::vector<SDL_Window*> windows;

 private:
  int width_, height_;
  // The virtual screen's size before StartBackends, put back by StopBackends.
  int16_t oldVirtualWidth_ = 0, oldVirtualHeight_ = 0;
};

}  // namespace vortan::testing

#endif  // VORTAN_D3D9_LAYER
