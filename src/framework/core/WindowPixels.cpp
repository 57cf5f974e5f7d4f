// The window's real pixel size: the X server's geometry under X11, SDL's drawable size elsewhere.
#include "framework/core/WindowPixels.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>

namespace vortan {

bool WindowPixelSize(SDL_Window* window, int32_t& width, int32_t& height) {
  width = height = 0;
  if (!window) return false;
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11 && info.info.x11.display) {
    XWindowAttributes attributes;
    if (XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes) != 0) {
      width = attributes.width;
      height = attributes.height;
      return width > 0 && height > 0;
    }
  }
#endif
  int w = 0, h = 0;
  if (SDL_GetWindowFlags(window) & SDL_WINDOW_OPENGL) SDL_GL_GetDrawableSize(window, &w, &h);
  else SDL_GetWindowSizeInPixels(window, &w, &h);
  width = w;
  height = h;
  return w > 0 && h > 0;
}

}  // namespace vortan
