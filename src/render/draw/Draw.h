// The draw interface: the calls of it that the video object and the frame step make.
#pragma once

#include <cstdint>

struct SDL_Window;

// Back ends: 1 is Direct3D 9, every other value OpenGL. Only OpenGL exists
// on this platform, so selecting 1 falls back to it.
void DrawSelectBackend(int32_t backend);
int32_t DrawGetBackend();
// Binds the interface to the window whose GL context is current.
bool DrawInit(SDL_Window* window);
// The window's size in pixels and whether it is full screen.
void DrawSetScreenSize(int32_t width, int32_t height, bool fullScreen);
// The drawing area inside the drawable (origin top-left) for the next frames.
void DrawSetViewport(int32_t x, int32_t y, int32_t width, int32_t height);
// Starts a frame: the whole drawable cleared to the clear colour.
void DrawBeginFrame();
void DrawSetClearColor(float r, float g, float b);
void DrawSwapBuffers();
// Scissor in window pixels with a bottom-left origin.
void DrawSetScissor(int32_t x, int32_t y, int32_t width, int32_t height);
// Reads RGBA bytes of a rectangle (bottom-left origin) into `out`, which
// holds width * height * 4 bytes; rows run bottom-up.
void DrawReadPixels(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t* out);
// Selects the plain white texture for what follows ("texture" disabled).
void DrawDisableTexture();
int32_t DrawGetTextureCount();
// Marks a texture slot for deletion after the next buffer swap.
void DrawDeleteTexture(int32_t slot);
void DrawReleaseResources();
