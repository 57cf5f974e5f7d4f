// The video object's draw calls, forwarded to the draw interface and its recorder.
#include "render/draw/Draw.h"

#include <SDL2/SDL_video.h>

#include "framework/core/ScreenMetrics.h"
#include "framework/core/WindowPixels.h"
#include "framework/resources/MovieDraw.h"
#include "render/draw/DrawInterface.h"
#include "render/draw/MovieDrawAdapter.h"

namespace {

// The window of the last DrawInit: the viewport's row flip needs its drawable height.
SDL_Window* g_window = nullptr;

}  // namespace

void DrawSelectBackend(int32_t backend) { vortan::drawapi::SelectBackend(backend); }
int32_t DrawGetBackend() { return vortan::drawapi::GetBackend(); }

bool DrawInit(SDL_Window* window) {
  if (!vortan::drawapi::Init(window)) return false;
  g_window = window;
  // Movies draw through the renderer from now on instead of into memory.
  vortan::SetMovieDrawTarget(&vortan::TheMovieDrawAdapter());
  return true;
}

void DrawSetScreenSize(int32_t width, int32_t height, bool fullScreen) {
  vortan::drawapi::SetScreenSize(width, height, fullScreen);
}

void DrawSetViewport(int32_t x, int32_t y, int32_t width, int32_t height) {
  // The row flip needs the height the window really has; SDL's may be the
  // full-screen size it asked for and never got.
  int32_t drawW = 0, drawH = 0;
  if (!vortan::WindowPixelSize(g_window, drawW, drawH)) drawH = height + y;
  // Callers count rows from the top, GL from the bottom.
  DrawViewport(x, drawH - y - height, width, height);
  // The viewport also owes slot 0 the virtual screen's projection.
  DrawOrtho(0, static_cast<float>(g_nVirtualWidth), static_cast<float>(g_nVirtualHeight), 0, 0);
}

void DrawBeginFrame() { vortan::drawapi::BeginFrame(); }

// The frame is always cleared to colour 0; the colour is not kept.
void DrawSetClearColor(float, float, float) {}

void DrawSwapBuffers() { vortan::drawapi::SwapBuffers(); }

// The scissor bit itself is the callers' (EnableScissor).
void DrawSetScissor(int32_t x, int32_t y, int32_t width, int32_t height) { DrawScissor(x, y, width, height); }

bool DrawReadFrame(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t* out) {
  return vortan::drawapi::ReadFrame(x, y, width, height, out);
}

bool DrawReadPixels(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t* out) {
  return vortan::drawapi::ReadPixels(x, y, width, height, out);
}

void DrawDisableTexture() { DrawDisable(kDrawTexture2D); }

int32_t DrawGetTextureCount() { return vortan::drawapi::GetTextureCount(); }

void DrawDeleteTexture(int32_t slot) { vortan::drawapi::DeleteTexture(slot); }

void DrawReleaseResources() {
  vortan::drawapi::ReleaseResources();
  // A movie drawn after the renderer went away keeps its frames in memory.
  if (&vortan::TheMovieDrawTarget() == &vortan::TheMovieDrawAdapter()) vortan::SetMovieDrawTarget(nullptr);
  g_window = nullptr;
}
