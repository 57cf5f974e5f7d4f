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

}  // namespace vortan
