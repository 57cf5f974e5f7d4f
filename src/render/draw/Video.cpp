// The video object: window creation, colour format, scaling, scissor and screen capture.
#include "render/draw/Video.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "framework/core/AppHost.h"
#include "framework/core/ScreenMetrics.h"
#include "framework/core/Options.h"
#include "framework/core/ProcessContext.h"
#include "framework/core/CResRef.h"
#include "framework/core/Log.h"
#include "framework/core/WindowPixels.h"
#include "framework/resources/PngResource.h"
#include "render/draw/Draw.h"
#include "render/draw/PixelConvert.h"
#include "render/draw/ProcessVideo.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

uint32_t g_colorConversion[256];
uint8_t g_nFadeLength = 30;

void StepVideoFade(CVideo& video) {
  if (video.m_nFadeDirection != 0) {
    if (video.m_nFadeCounter > 0) --video.m_nFadeCounter;
  } else if (video.m_nFadeCounter < g_nFadeLength) {
    ++video.m_nFadeCounter;
  }
}

namespace {

// SDL's value for "centred on the display" as the options store it.
constexpr int32_t kCentredPosition = 0x2FFF0000;

// The Lua global the menus read the version from. The text is ours (no
// quote can occur in "v%d.%d.%d.%d"), but the statement is still run
// protected so a broken state cannot stop the window.
void PublishVersionString(const std::string& version) {
  lua_State* L = vortan::LuaState();
  if (!L) return;
  std::string statement = "versionString = '" + version + "'";
  if (luaL_loadbufferx(L, statement.data(), statement.size(), "=versionString", "t") == LUA_OK) {
    if (lua_pcall(L, 0, 0, 0) != LUA_OK) lua_pop(L, 1);
  } else {
    lua_pop(L, 1);
  }
}

// SDL falls back to its off-screen driver when no display answers: the
// program would then run on with a window that nobody can see. Unless
// that driver was asked for by name (SDL_VIDEODRIVER), the reason is
// logged and the window counts as not opened.
bool ShowsOnADisplay() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr) {
    vortan::LogError("cannot open the window: no video driver: %s", SDL_GetError());
    return false;
  }
  if (std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0) return true;
  const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  if (asked != nullptr && std::strstr(asked, driver) != nullptr) return true;
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || display[0] == '\0')
    vortan::LogError("cannot open the window: there is no display to show it on (DISPLAY is not set)");
  else
    vortan::LogError("cannot open the window: no X server answers at DISPLAY \"%s\"", display);
  return false;
}

}  // namespace

CVideo::CVideo()
    : m_nCreationTicks(SDL_GetTicks()), m_nFadeCounter(g_nFadeLength) {}

CVideo::~CVideo() {
  if (m_image.cursor) SDL_FreeCursor(m_image.cursor);
  if (m_image.surface) SDL_FreeSurface(m_image.surface);
  DeleteAllTextures();
  if (m_glContext) SDL_GL_DeleteContext(m_glContext);
  if (m_pWindow) SDL_DestroyWindow(m_pWindow);
  DrawReleaseResources();
}

CVideo* CreateVideoObject() {
  CVideo* video = new CVideo();
  // The width becomes the 16-bit virtual width: held to what fits (the
  // window's real size replaces both once it exists).
  video->m_nWidth = std::clamp(GetOptionInt("Graphics", "Width", 1024), 1, 32767);
  video->m_nHeight = std::clamp(GetOptionInt("Graphics", "Height", 768), 1, 32767);
  video->m_bRedrawEntireScreen = GetOptionInt("Graphics", "Redraw Entire Screen", 1) != 0;
  video->m_bHardwareMouseCursor = GetOptionInt("Graphics", "Hardware Mouse Cursor", 1) != 0;
  vortan::KeepProcessVideo(video);
  g_nVirtualWidth = static_cast<int16_t>(video->m_nWidth);
  g_nVirtualHeight = 768;
  return video;
}

bool CVideo::CreateMainWindow() {
  if (!ShowsOnADisplay()) return false;
  DrawSelectBackend(GetOptionInt("Graphics", "Backend", 0));
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);

  std::string version = vortan::GetAppHost().VersionString();
  PublishVersionString(version);

  bool fullScreen = GetOptionInt("Window", "Full Screen", 1) == 1;
  bool maximized = GetOptionInt("Window", "Maximized", 0) == 1;
  int32_t x = GetOptionInt("Window", "x", kCentredPosition);
  int32_t y = GetOptionInt("Window", "y", kCentredPosition);
  // A window never sized by the user opens at the "Graphics" size (itself
  // 1024 x 768 by default), so "--set Graphics Width 800" gives an 800-wide
  // window on a first run.
  int32_t w = GetOptionInt("Window", "w", m_nWidth > 0 ? m_nWidth : 1024);
  int32_t h = GetOptionInt("Window", "h", m_nHeight > 0 ? m_nHeight : 768);
  // A zero or negative size from a damaged options file would fail the
  // window; the default size is what the user would get without it.
  if (w <= 0 || h <= 0) {
    vortan::LogWarn("options: window size %dx%d ignored, using 1024x768", w, h);
    w = 1024;
    h = 768;
  }
  // A size larger than the display (another monitor, or a damaged file)
  // would fail the window or the renderer; the display's size is the most
  // the user can see anyway.
  SDL_Rect display;
  if (SDL_GetDisplayBounds(0, &display) == 0 && display.w > 0 && display.h > 0 && (w > display.w || h > display.h)) {
    vortan::LogWarn("options: window size %dx%d is larger than the display, using at most %dx%d", w, h, display.w,
                    display.h);
    w = std::min(w, display.w);
    h = std::min(h, display.h);
  }

  std::string title = std::string(vortan::ApplicationName()) + " - " + version;
  // Direct3D draws on a context of its own and copies its frames into the
  // window, so only OpenGL's window carries the OpenGL flag and a context.
  const bool openGL = DrawGetBackend() != 1;
  uint32_t flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | (openGL ? SDL_WINDOW_OPENGL : 0);
  if (maximized) flags |= SDL_WINDOW_MAXIMIZED;
  m_pWindow = SDL_CreateWindow(title.c_str(), x, y, w, h, flags);
  if (!m_pWindow) {
    vortan::LogError("cannot create the window: %s", SDL_GetError());
    return false;
  }
  if (openGL) m_glContext = SDL_GL_CreateContext(m_pWindow);
  if (openGL && (!m_glContext || SDL_GL_MakeCurrent(m_pWindow, m_glContext) != 0)) {
    vortan::LogError("cannot create the OpenGL context: %s", SDL_GetError());
    return false;
  }

  if (!DrawInit(m_pWindow)) {
    vortan::LogError("cannot initialise the renderer");
    return false;
  }
  if (fullScreen) vortan::GetAppHost().SetWindowMode();

  // SDL's own window and drawable sizes agree with each other, so their
  // ratio is the high-DPI factor; the pixels the frame is laid out in are
  // the window's real ones, which may differ from SDL's idea of them.
  int sw = 0, sh = 0, sdw = 0, sdh = 0;
  SDL_GetWindowSize(m_pWindow, &sw, &sh);
  if (openGL) SDL_GL_GetDrawableSize(m_pWindow, &sdw, &sdh);
  else SDL_GetWindowSizeInPixels(m_pWindow, &sdw, &sdh);
  m_fDpiFactor = sw > 0 && sdw > 0 ? static_cast<float>(sdw) / static_cast<float>(sw) : 1.0f;
  int32_t dw = sdw, dh = sdh;
  if (!ReadDrawableSize(dw, dh)) {
    dw = sdw;
    dh = sdh;
  }
  m_nWidth = m_nDrawableWidth = dw;
  m_nHeight = m_nDrawableHeight = dh;
  const int ww = static_cast<int>(static_cast<float>(dw) / m_fDpiFactor);
  const int wh = static_cast<int>(static_cast<float>(dh) / m_fDpiFactor);

  if (!IsFullScreen() && !IsMaximized()) {
    SDL_Rect bounds;
    int display = SDL_GetWindowDisplayIndex(m_pWindow);
    if (display >= 0 && SDL_GetDisplayBounds(display, &bounds) == 0) {
      int px = 0, py = 0;
      SDL_GetWindowPosition(m_pWindow, &px, &py);
      CRect area(bounds.x, bounds.y, bounds.x + bounds.w, bounds.y + bounds.h);
      if (!(area.PtInRect(px, py) && area.PtInRect(px + ww, py + wh))) {
        int nx = (area.left + area.right) / 2 - ww / 2;
        int ny = (area.top + area.bottom) / 2 - wh / 2;
        SDL_SetWindowPosition(m_pWindow, nx, ny);
      }
    }
  }

  // The back end's buffers are the drawable's pixels.
  DrawSetScreenSize(dw, dh, IsFullScreen());
  DrawBeginFrame();
  DrawSwapBuffers();
  m_nViewportTop = 0;
  m_nViewportLeft = 0;
  return true;
}

bool CVideo::Initialize() {
  std::fill(std::begin(g_colorConversion), std::end(g_colorConversion), 0xFFFFFFFFu);
  vortan::KeepProcessVideo(this);
  InitColorFormat();
  vortan::GetAppHost().OnVideoInitialized();
  return true;
}

bool CVideo::InitColorFormat() {
  vortan::GetAppHost().Hook40(2);
  m_nGreenShift = 8;
  if (GetOptionInt("Graphics", "BGRA", 1) != 0) {
    m_nRedShift = 16;
    m_nBlueShift = 0;
  } else {
    m_nRedShift = 0;
    m_nBlueShift = 16;
  }
  m_nRedMask = 0xFF;
  m_nGreenMask = 0xFF00;
  m_nBlueMask = 0xFF0000;
  m_nTextureCount = DrawGetTextureCount();
  // PNG pictures decode as red first; with red in the high byte they are
  // swapped as they are parsed so every picture reaches the screen alike.
  vortan::SetPngBlueFirst(m_nRedShift == 16);
  m_selectionCircles.SetResRef(CResRef("circle00"));
  return true;
}

uint32_t CVideo::ApplyBrightnessContrast(uint32_t color) const {
  return vortan::BrightnessContrast(color, m_nBrightness, m_nContrast);
}

bool CVideo::DeleteAllTextures() {
  for (int32_t slot = 0; slot < m_nTextureCount; ++slot) DrawDeleteTexture(slot);
  return true;
}

void CVideo::ApplyViewport() { DrawSetViewport(m_nViewportLeft, m_nViewportTop, m_nWidth, m_nHeight); }

CRect CVideo::ScissorOfVirtualRect(const CRect& r) const {
  int32_t vw = g_nVirtualWidth > 0 ? g_nVirtualWidth : 1;
  int32_t vh = g_nVirtualHeight > 0 ? g_nVirtualHeight : 1;
  // 64-bit products: a large window times a coordinate stays exact.
  int64_t x = int64_t(m_nWidth) * r.left / vw + m_nViewportLeft;
  // The scissor counts rows from the drawable's bottom, the viewport's top
  // offset from its top: the picture's bottom edge lies the drawable's
  // height less the offset and the picture's height above the bottom. (A
  // picture lifted above an on-screen keyboard has a negative offset, and
  // its bottom edge moves up by as much.) Without a known drawable the
  // picture is taken as centred in it.
  const int64_t drawable =
      m_nDrawableHeight > 0 ? m_nDrawableHeight : int64_t(m_nHeight) + 2 * int64_t(m_nViewportTop);
  const int64_t bottom = drawable - m_nViewportTop - m_nHeight;
  int64_t y = int64_t(vh - r.bottom) * m_nHeight / vh + bottom;
  int64_t w = int64_t(r.right - r.left) * m_nWidth / vw;
  int64_t h = int64_t(r.bottom - r.top) * m_nHeight / vh;
  return CRect(int32_t(x), int32_t(y), int32_t(x + w), int32_t(y + h));
}

void CVideo::SetScissorRect(const CRect& virtualRect) {
  CRect s = ScissorOfVirtualRect(virtualRect);
  DrawSetScissor(s.left, s.top, s.right - s.left, s.bottom - s.top);
}

float CVideo::GetHeightRatio() const {
  return 1.0f - (static_cast<float>(g_nVirtualHeight) - static_cast<float>(m_nHeight)) / 768.0f;
}

bool CVideo::CaptureScreen(std::vector<uint8_t>& out, const CRect& rect, uint32_t& outSize, int32_t scale) {
  out.clear();
  outSize = 0;
  int32_t rw = rect.right - rect.left;
  int32_t rh = rect.bottom - rect.top;
  if (!m_pWindow || scale < 1 || rw <= 0 || rh <= 0) return false;
  int32_t W = rw / scale;
  int32_t H = rh / scale;
  if (W <= 0 || H <= 0) return false;
  int32_t pad = (3 * W) % 4 == 0 ? 0 : 4 - (3 * W) % 4;
  uint64_t size = uint64_t(3 * W + pad) * H + 54;
  if (size > 0xFFFFFFFFu) return false;

  std::vector<uint8_t> pixels(size_t(rw) * 4 * rh, 0xFF);
  DrawDisableTexture();
  // The read's own answer decides: a frame that is all white is still a frame.
  // Window rows count from the drawable's top, the read-back's from its bottom.
  const int32_t drawableHeight = m_nDrawableHeight > 0 ? m_nDrawableHeight : m_nHeight;
  if (!DrawReadPixels(rect.left, drawableHeight - rect.bottom, rw, rh, pixels.data())) return false;

  out.assign(size_t(size), 0);
  auto put16 = [&](size_t at, uint32_t v) {
    out[at] = uint8_t(v);
    out[at + 1] = uint8_t(v >> 8);
  };
  auto put32 = [&](size_t at, uint32_t v) {
    put16(at, v & 0xFFFF);
    put16(at + 2, v >> 16);
  };
  out[0] = 'B';
  out[1] = 'M';
  put32(2, uint32_t(size));
  put32(10, 54);
  put32(14, 40);
  put32(18, uint32_t(W));
  put32(22, uint32_t(H));
  put16(26, 1);
  put16(28, 24);
  put32(46, 16777216);  // colours used, as the screenshots have always said

  size_t at = 54;
  for (int32_t row = 0; row < H; ++row) {
    for (int32_t col = 0; col < W; ++col) {
      int32_t x0 = col * scale;
      int32_t y0 = row * scale;
      // The last column's block takes what remains of the rectangle.
      int32_t bw = col == W - 1 ? rw - x0 : scale;
      uint32_t sum[3] = {0, 0, 0};
      for (int32_t dy = 0; dy < scale; ++dy) {
        const uint8_t* line = pixels.data() + (size_t(y0 + dy) * rw + x0) * 4;
        for (int32_t dx = 0; dx < bw; ++dx) {
          sum[0] += line[dx * 4];
          sum[1] += line[dx * 4 + 1];
          sum[2] += line[dx * 4 + 2];
        }
      }
      uint32_t n = uint32_t(bw * scale);
      out[at++] = uint8_t(sum[2] / n);
      out[at++] = uint8_t(sum[1] / n);
      out[at++] = uint8_t(sum[0] / n);
    }
    at += size_t(pad);
  }
  outSize = uint32_t(size);
  return true;
}

void CVideo::BeginFrame() {
  m_bCursorDone = false;
  DrawBeginFrame();
}

namespace {
vortan::FrameEndWork g_frameEndWork = nullptr;
}  // namespace

vortan::FrameEndWork vortan::SetFrameEndWork(FrameEndWork work) {
  FrameEndWork old = g_frameEndWork;
  g_frameEndWork = work;
  return old;
}

void CVideo::FinishFrame(bool updateCursor) {
  if (g_frameEndWork) g_frameEndWork(*this, updateCursor);
  DrawSwapBuffers();
}

float CVideo::ScreenToVirtualX(float x) const {
  return m_nWidth ? x * static_cast<float>(g_nVirtualWidth) / static_cast<float>(m_nWidth) : x;
}
float CVideo::ScreenToVirtualY(float y) const {
  return m_nHeight ? y * static_cast<float>(g_nVirtualHeight) / static_cast<float>(m_nHeight) : y;
}
float CVideo::VirtualToScreenX(int32_t x) const {
  return g_nVirtualWidth ? static_cast<float>(m_nWidth) * x / static_cast<float>(g_nVirtualWidth) : float(x);
}
float CVideo::VirtualToScreenY(int32_t y) const {
  return g_nVirtualHeight ? static_cast<float>(m_nHeight) * y / static_cast<float>(g_nVirtualHeight) : float(y);
}

CRect CVideo::VirtualToScreenRect(const CRect& r) const {
  int64_t vw = g_nVirtualWidth > 0 ? g_nVirtualWidth : 1;
  int64_t vh = g_nVirtualHeight > 0 ? g_nVirtualHeight : 1;
  return CRect(int32_t(r.left * int64_t(m_nWidth) / vw), int32_t(r.top * int64_t(m_nHeight) / vh),
               int32_t(r.right * int64_t(m_nWidth) / vw), int32_t(r.bottom * int64_t(m_nHeight) / vh));
}

void CVideo::WindowToVirtual(int32_t wx, int32_t wy, int32_t& vx, int32_t& vy) const {
  float px = static_cast<float>(wx) * m_fDpiFactor - static_cast<float>(m_nViewportLeft);
  float py = static_cast<float>(wy) * m_fDpiFactor - static_cast<float>(m_nViewportTop);
  vx = static_cast<int32_t>(ScreenToVirtualX(px));
  vy = static_cast<int32_t>(ScreenToVirtualY(py));
}

bool CVideo::IsFullScreen() const {
  return m_pWindow && (SDL_GetWindowFlags(m_pWindow) & SDL_WINDOW_FULLSCREEN) != 0;
}

bool CVideo::ReadDrawableSize(int32_t& width, int32_t& height) const {
  return vortan::WindowPixelSize(m_pWindow, width, height);
}

bool CVideo::IsMaximized() const {
  return m_pWindow && (SDL_GetWindowFlags(m_pWindow) & SDL_WINDOW_MAXIMIZED) != 0;
}
