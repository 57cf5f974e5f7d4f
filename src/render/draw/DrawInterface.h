// The draw interface: the free functions every caller draws through, over the one recorder and its back end.
#pragma once

#include <cstdint>

#include "render/draw/DrawRecorder.h"

// Capabilities of DrawEnable/DrawDisable, as the OpenGL values.
inline constexpr uint32_t kDrawBlend = 0x0BE2;
inline constexpr uint32_t kDrawScissorTest = 0x0C11;
inline constexpr uint32_t kDrawTexture2D = 0x0DE1;
inline constexpr int32_t kDrawNearest = 0x2600;
inline constexpr int32_t kDrawLinear = 0x2601;
// Primitives of DrawBegin.
inline constexpr int32_t kDrawPoints = 0, kDrawLines = 1, kDrawTriangles = 2, kDrawTriangleStrip = 3;

bool DrawIsDeviceReady();
bool DrawSupportsBGRA();
bool DrawSupportsNPOTTextures();
uint32_t DrawSetColor(uint32_t color);
uint32_t DrawSetAlpha(uint32_t color);
void DrawBegin(int32_t primitive);
void DrawTexCoord(int32_t u, int32_t v);
void DrawVertex(int32_t x, int32_t y);
void DrawEnd();
void DrawBindTexture(int32_t slot);
void DrawBlendFunc(int32_t src, int32_t dst);
void DrawEnable(uint32_t capability);
void DrawDisable(uint32_t capability);
void DrawSetProgram(int32_t program);
void DrawSetSpriteBlurAmount(float amount);
void DrawSetPointSize(float size);
void DrawPushState();
void DrawPopState();
void DrawOrtho(float left, float right, float bottom, float top, int32_t slot);
void DrawViewport(int32_t x, int32_t y, int32_t w, int32_t h);
void DrawScissor(int32_t x, int32_t y, int32_t w, int32_t h);
void DrawBeginWindowCoords();
void DrawEndWindowCoords();
// `a` and `b` are taken by the magnifying path's callers and not used.
void DrawBeginRenderTarget(int32_t x, int32_t y, int32_t w, int32_t h, int32_t a, int32_t b, int32_t targetW,
                           int32_t targetH);
void DrawEndRenderTarget();
void DrawMarkSortStart();
void DrawSortSinceMark();
int32_t DrawCreateTexture(int32_t filter, bool luminance, int32_t wrap, bool alphaTexture);
void DrawTexImage2D(int32_t width, int32_t height, const void* pixels, bool alpha);
void DrawTexSubImage2D(int32_t x, int32_t y, int32_t w, int32_t h, const void* pixels, bool alpha);
bool DrawCompressedTexImage2D(int32_t width, int32_t height, int32_t format, uint32_t size, const void* data);
// Null when the block cannot fit a streaming texture.
uint8_t* DrawAllocStreamingBlock(int32_t w, int32_t h, int32_t filter);
int32_t DrawGetStreamingPitch();

namespace vortan {

// The program's one recorder.
DrawRecorder& TheDrawRecorder();

// The calls that the window's first draw-interface file also names: the
// real bodies, to which those names forward.
namespace drawapi {
// Keeps 0 (OpenGL); every other value, 1 included until its back end
// exists, selects OpenGL.
void SelectBackend(int32_t backend);
int32_t GetBackend();
// Creates the OpenGL back end on the window whose context is current and
// initialises the recorder over it.
bool Init(SDL_Window* window);
void SetScreenSize(int32_t width, int32_t height, bool fullScreen);
void BeginFrame();
void SwapBuffers();
bool ReadPixels(int32_t x, int32_t y, int32_t w, int32_t h, void* buffer);
bool ReadFrame(int32_t x, int32_t y, int32_t w, int32_t h, void* buffer);
int32_t GetTextureCount();
void DeleteTexture(int32_t slot);
void ReleaseResources();
}  // namespace drawapi

}  // namespace vortan
