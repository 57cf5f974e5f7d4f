// The draw interface's free functions over the program's one recorder and the selected back end.
#include "render/draw/DrawInterface.h"

#include <memory>

#include "framework/core/ScreenMetrics.h"
#include "render/draw/D3D9Backend.h"
#include "render/draw/GLBackend.h"
#include "render/draw/ProcessVideo.h"
#include "render/draw/Video.h"

namespace vortan {

namespace {

// Forwards the free draw calls to the single recorder that TheDrawRecorder creates, which batches
// them for the attached back end. SelectBackend stores a choice that takes effect at the next
// Init, where the matching back end is created if needed, handed to the recorder as a plain
// pointer and initialised. The back end objects stay owned here, and a repeated Init reuses them.
// The window-coordinate pair also keeps the video object's zoom factors in step with the
// recorder's.
int32_t g_backendValue = 0;
std::unique_ptr<GLBackend> g_glBackend;
#ifdef VORTAN_D3D9_LAYER
std::unique_ptr<D3D9Backend> g_d3d9Backend;
#endif

DrawRecorder& R() { return TheDrawRecorder(); }

}  // namespace

// Created at the first call and not deleted, so code that runs during program exit can still reach
// it.
DrawRecorder& TheDrawRecorder() {
  static DrawRecorder* recorder = new DrawRecorder();  // lives for the whole run
  return *recorder;
}

namespace drawapi {

// Direct3D 9 accepts 1 where its device layer is built; every other value
// is OpenGL's 0.
void SelectBackend(int32_t value) {
#ifdef VORTAN_D3D9_LAYER
  // Just stores the choice: 1 stays 1, while 2 or -1 becomes 0. A back end that is already
  // attached stays in use until Init reads this value.
  g_backendValue = value == 1 ? 1 : 0;
#else
  (void)value;
  g_backendValue = 0;
#endif
}
int32_t GetBackend() { return g_backendValue; }

// Attaches the back end before initialising the recorder, because the recorder's Init fails when
// it has none. A false result means that the back end did not start or that a streaming texture
// could not be created.
bool Init(SDL_Window* window) {
#ifdef VORTAN_D3D9_LAYER
  if (g_backendValue == 1) {
    if (!g_d3d9Backend) g_d3d9Backend = std::make_unique<D3D9Backend>();
    R().SetBackend(g_d3d9Backend.get());
    return R().Init(window);
  }
#endif
  if (!g_glBackend) g_glBackend = std::make_unique<GLBackend>();
  R().SetBackend(g_glBackend.get());
  return R().Init(window);
}

void SetScreenSize(int32_t width, int32_t height, bool fullScreen) { R().SetScreenSize(width, height, fullScreen); }
void BeginFrame() { R().BeginFrame(); }
void SwapBuffers() { R().SwapBuffers(); }
bool ReadPixels(int32_t x, int32_t y, int32_t w, int32_t h, void* buffer) { return R().ReadPixels(x, y, w, h, buffer); }
bool ReadFrame(int32_t x, int32_t y, int32_t w, int32_t h, void* buffer) { return R().ReadFrame(x, y, w, h, buffer); }
int32_t GetTextureCount() { return 128; }
void DeleteTexture(int32_t slot) { R().DeleteTexture(slot); }
// Before the first Init there is no back end, and the call does nothing.
void ReleaseResources() {
  if (R().Backend()) R().Backend()->ReleaseResources();
}

}  // namespace drawapi

}  // namespace vortan

using vortan::R;

// With no back end attached the device counts as ready, whereas the query for textures of any size
// below answers false in that case.
bool DrawIsDeviceReady() { return !R().Backend() || R().Backend()->IsDeviceReady(); }
bool DrawSupportsBGRA() { return true; }
bool DrawSupportsNPOTTextures() { return R().Backend() && R().Backend()->SupportsNPOT(); }
uint32_t DrawSetColor(uint32_t color) { return R().SetColor(color); }
uint32_t DrawSetAlpha(uint32_t color) { return R().SetAlpha(color); }
void DrawBegin(int32_t primitive) { R().Begin(primitive); }
void DrawTexCoord(int32_t u, int32_t v) { R().TexCoord(u, v); }
void DrawVertex(int32_t x, int32_t y) { R().Vertex(x, y); }
void DrawEnd() { R().End(); }
void DrawBindTexture(int32_t slot) { R().BindTexture(slot); }
void DrawBlendFunc(int32_t src, int32_t dst) { R().BlendFunc(src, dst); }
void DrawEnable(uint32_t capability) { R().Enable(capability); }
void DrawDisable(uint32_t capability) { R().Disable(capability); }
void DrawSetProgram(int32_t program) { R().SetProgram(program); }
void DrawSetSpriteBlurAmount(float amount) { R().SetSpriteBlurAmount(amount); }
// The size is ignored; the function exists so that callers can keep calling it.
void DrawSetPointSize(float) {}
void DrawPushState() { R().PushState(); }
void DrawPopState() { R().PopState(); }
void DrawOrtho(float left, float right, float bottom, float top, int32_t slot) {
  R().Ortho(left, right, bottom, top, slot);
}
void DrawViewport(int32_t x, int32_t y, int32_t w, int32_t h) { R().Viewport(x, y, w, h); }
void DrawScissor(int32_t x, int32_t y, int32_t w, int32_t h) { R().Scissor(x, y, w, h); }

void DrawBeginWindowCoords() {
  CVideo* video = vortan::ProcessVideo();
  // Without a video object the virtual size stands in for the drawing size, so outside a render
  // target both zoom factors come out as 1. A video of 1600 x 1200 over a virtual 800 x 600 gives
  // 2 and 2.
  const int32_t w = video ? video->m_nWidth : g_nVirtualWidth, h = video ? video->m_nHeight : g_nVirtualHeight;
  R().BeginWindowCoords(w, h, g_nVirtualWidth, g_nVirtualHeight);
  // The video object's zoom scaling reads the same factors.
  if (video) {
    // Must follow BeginWindowCoords, which computes the factors being copied.
    video->m_fZoomX = R().ZoomX();
    video->m_fZoomY = R().ZoomY();
  }
}

void DrawEndWindowCoords() {
  R().EndWindowCoords();
  // The recorder's own factors went back to 1 in the call above; the video object's copies have to
  // follow.
  if (CVideo* video = vortan::ProcessVideo()) video->m_fZoomX = video->m_fZoomY = 1.0f;
}

void DrawBeginRenderTarget(int32_t, int32_t, int32_t w, int32_t h, int32_t, int32_t, int32_t targetW,
                           int32_t targetH) {
  // Position and the two extra values are dropped: the recorder needs just the source and target
  // sizes, whose ratio becomes the scale.
  R().BeginRenderTarget(w, h, targetW, targetH);
}
void DrawEndRenderTarget() { R().EndRenderTarget(); }
void DrawMarkSortStart() { R().MarkSortStart(); }
void DrawSortSinceMark() { R().SortSinceMark(); }
int32_t DrawCreateTexture(int32_t filter, bool luminance, int32_t wrap, bool alphaTexture) {
  return R().CreateTexture(filter, luminance, wrap, alphaTexture);
}
void DrawTexImage2D(int32_t width, int32_t height, const void* pixels, bool alpha) {
  R().TexImage2D(width, height, pixels, alpha);
}
void DrawTexSubImage2D(int32_t x, int32_t y, int32_t w, int32_t h, const void* pixels, bool alpha) {
  R().TexSubImage2D(x, y, w, h, pixels, alpha);
}
bool DrawCompressedTexImage2D(int32_t width, int32_t height, int32_t format, uint32_t size, const void* data) {
  return R().CompressedTexImage2D(width, height, format, size, data);
}
uint8_t* DrawAllocStreamingBlock(int32_t w, int32_t h, int32_t filter) {
  return R().AllocStreamingBlock(w, h, filter);
}
int32_t DrawGetStreamingPitch() { return R().GetStreamingPitch(); }
