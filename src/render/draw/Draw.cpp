// The first calls of the draw interface over OpenGL 1.1.
#include "render/draw/Draw.h"

#include <GL/gl.h>
#include <SDL2/SDL_video.h>

namespace {

struct DrawState {
  SDL_Window* window = nullptr;
  int32_t backend = 0;
  int32_t screenWidth = 0;
  int32_t screenHeight = 0;
  bool fullScreen = false;
  int32_t viewport[4] = {0, 0, 0, 0};
  float clear[3] = {0, 0, 0};
};
DrawState g_draw;

constexpr int32_t kTextureCount = 128;

}  // namespace

void DrawSelectBackend(int32_t backend) { g_draw.backend = backend == 1 ? 0 : backend; }
int32_t DrawGetBackend() { return g_draw.backend; }

bool DrawInit(SDL_Window* window) {
  if (!window || !SDL_GL_GetCurrentContext()) return false;
  g_draw.window = window;
  return true;
}

void DrawSetScreenSize(int32_t width, int32_t height, bool fullScreen) {
  g_draw.screenWidth = width;
  g_draw.screenHeight = height;
  g_draw.fullScreen = fullScreen;
}

void DrawSetViewport(int32_t x, int32_t y, int32_t width, int32_t height) {
  g_draw.viewport[0] = x;
  g_draw.viewport[1] = y;
  g_draw.viewport[2] = width;
  g_draw.viewport[3] = height;
}

void DrawSetClearColor(float r, float g, float b) {
  g_draw.clear[0] = r;
  g_draw.clear[1] = g;
  g_draw.clear[2] = b;
}

void DrawBeginFrame() {
  if (!g_draw.window) return;
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(g_draw.window, &w, &h);
  // The clear covers the whole drawable, borders of a centred picture too.
  glDisable(GL_SCISSOR_TEST);
  glViewport(0, 0, w, h);
  glClearColor(g_draw.clear[0], g_draw.clear[1], g_draw.clear[2], 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (g_draw.viewport[2] > 0 && g_draw.viewport[3] > 0) {
    // GL counts rows from the bottom.
    glViewport(g_draw.viewport[0], h - g_draw.viewport[1] - g_draw.viewport[3], g_draw.viewport[2],
               g_draw.viewport[3]);
  }
}

void DrawSwapBuffers() {
  if (g_draw.window) SDL_GL_SwapWindow(g_draw.window);
}

void DrawSetScissor(int32_t x, int32_t y, int32_t width, int32_t height) {
  if (!g_draw.window) return;
  glEnable(GL_SCISSOR_TEST);
  glScissor(x, y, width < 0 ? 0 : width, height < 0 ? 0 : height);
}

void DrawReadPixels(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t* out) {
  if (!g_draw.window || !out || width <= 0 || height <= 0) return;
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, out);
}

void DrawDisableTexture() {
  if (g_draw.window) glDisable(GL_TEXTURE_2D);
}

int32_t DrawGetTextureCount() { return kTextureCount; }

// No textures exist before the draw interface's texture upload does.
void DrawDeleteTexture(int32_t) {}

void DrawReleaseResources() { g_draw = DrawState(); }
