// The video object's and the frame step's draw calls, thin forwarders to the draw interface.
#pragma once

#include <cstdint>

struct SDL_Window;

// Back ends: 1 is Direct3D 9, every other value OpenGL.
void DrawSelectBackend(int32_t backend);
int32_t DrawGetBackend();
// Starts the renderer on the window whose GL context is current and points
// movies at it. Ends the program when its programs cannot be built.
bool DrawInit(SDL_Window* window);
// The window's size in pixels and whether it is full screen.
void DrawSetScreenSize(int32_t width, int32_t height, bool fullScreen);
// The drawing area inside the drawable (origin top-left) and the virtual
// screen's projection over it.
void DrawSetViewport(int32_t x, int32_t y, int32_t width, int32_t height);
// Starts a frame: the whole drawable cleared to colour 0.
void DrawBeginFrame();
// No effect: the frame clear is always colour 0.
void DrawSetClearColor(float r, float g, float b);
void DrawSwapBuffers();
// Scissor in window pixels with a bottom-left origin; it clips once the
// caller turns the scissor test on (EnableScissor).
void DrawSetScissor(int32_t x, int32_t y, int32_t width, int32_t height);
// Reads RGBA bytes of a rectangle (bottom-left origin) into `out`, which
// holds width * height * 4 bytes; rows run bottom-up. What was drawn is
// flushed first. False when the device could not read. On OpenGL the frame
// is cleared afterwards; DrawReadFrame leaves it as drawn on every back end.
bool DrawReadPixels(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t* out);
bool DrawReadFrame(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t* out);
// Texturing off for what follows.
void DrawDisableTexture();
int32_t DrawGetTextureCount();
// Marks a texture slot for deletion after the next buffer swap.
void DrawDeleteTexture(int32_t slot);
void DrawReleaseResources();
