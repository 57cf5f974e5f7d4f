// The size in pixels that a window really has on the screen.
#pragma once

#include <cstdint>

struct SDL_Window;

namespace vortan {

// The window's drawable size as the windowing system has it, in pixels.
// SDL keeps the size it asked for when it requests full screen, also where
// nothing carries the request out (an X server without a window manager), so
// under X11 the server itself is asked; elsewhere SDL's drawable size is the
// answer. False (both 0) without a window or an answer.
bool WindowPixelSize(SDL_Window* window, int32_t& width, int32_t& height);

// Puts `width` x `height` pixels (0xAARRGGBB words, rows top-down) at the
// window's top-left, past SDL: for when SDL's window surface has another size
// than the window (its full-screen size, never carried out). X11 with a
// 24-bit true-colour window only; false elsewhere, nothing put.
bool PutWindowPixels(SDL_Window* window, const uint32_t* pixels, int32_t width, int32_t height);

}  // namespace vortan
