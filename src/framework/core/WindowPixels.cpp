// The window's real pixel size: the X server's geometry under X11, SDL's drawable size elsewhere.
#include "framework/core/WindowPixels.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xutil.h>
#endif

namespace vortan {

bool WindowPixelSize(SDL_Window* window, int32_t& width, int32_t& height) {
  width = height = 0;
  if (!window) return false;
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  // SDL reads this version to know which struct layout the caller was built with; left unset, the
  // query below can fail.
  SDL_VERSION(&info.version);
  // A build with X11 support can still run on another video driver, so the subsystem is checked
  // before the x11 member of the union is read.
  if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11 && info.info.x11.display) {
    XWindowAttributes attributes;
    // Zero means the server gave no answer; control then falls through to SDL's own size.
    if (XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes) != 0) {
      width = attributes.width;
      height = attributes.height;
      return width > 0 && height > 0;
    }
  }
#endif
  int w = 0, h = 0;
  // Both calls count pixels, not screen units: an 800x600 window at scale 2 gives 1600x1200.
  if (SDL_GetWindowFlags(window) & SDL_WINDOW_OPENGL) SDL_GL_GetDrawableSize(window, &w, &h);
  else SDL_GetWindowSizeInPixels(window, &w, &h);
  width = w;
  height = h;
  return w > 0 && h > 0;
}

bool PutWindowPixels(SDL_Window* window, const uint32_t* pixels, int32_t width, int32_t height) {
  if (!window || !pixels || width <= 0 || height <= 0) return false;
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11 || !info.info.x11.display) return false;
  Display* display = info.info.x11.display;
  XWindowAttributes attributes;
  // The words are sent unconverted, so the visual must keep red, green and blue exactly where they
  // do.
  if (XGetWindowAttributes(display, info.info.x11.window, &attributes) == 0 || attributes.depth != 24 ||
      !attributes.visual || attributes.visual->red_mask != 0xFF0000 || attributes.visual->green_mask != 0xFF00 ||
      attributes.visual->blue_mask != 0xFF)
    return false;
  // The image only borrows the pixels; its data pointer is cleared before
  // it is destroyed.
  XImage* image = XCreateImage(display, attributes.visual, 24, ZPixmap, 0,
                               reinterpret_cast<char*>(const_cast<uint32_t*>(pixels)), unsigned(width),
                               unsigned(height), 32, width * 4);
  if (!image) return false;
  GC gc = XCreateGC(display, info.info.x11.window, 0, nullptr);
  XPutImage(display, info.info.x11.window, gc, image, 0, 0, 0, 0, unsigned(width), unsigned(height));
  XFreeGC(display, gc);
  // XDestroyImage frees the data it still points to, which here belongs to the caller.
  image->data = nullptr;
  XDestroyImage(image);
  // Xlib queues requests; without the flush the picture could wait for a later call.
  XFlush(display);
  return true;
#else
  (void)pixels;
  return false;
#endif
}

}  // namespace vortan
