// The video object: the one window, its drawable size and the virtual-screen conversions.
#pragma once

#include <cstdint>
#include <vector>

#include "framework/core/Geometry.h"
#include "framework/resources/CResourceHolder.h"

struct SDL_Window;
typedef void* SDL_GLContext;
class CVidCell;
class CPolygonFill;
class CParticle;
struct SDL_Cursor;
struct SDL_Surface;

namespace vortan {
// The video object's screenshot and cursor fields that the image layer's
// helpers use.
struct VideoImageState {
  uint32_t screenshotCounter = 0;
  uint32_t screenshotPending = 0;
  uint32_t cursorFrame = 0;
  uint32_t cursorFlags = 0;  // draw flags of the cursor's palette conversion
  bool systemCursorAllowed = true;
  // The system cursor and what it was built from.
  const CVidCell* cacheCell = nullptr;
  int32_t cacheSequence = -1, cacheFrame = -1, cacheCount = -1;
  const void* cacheData = nullptr;
  uint32_t cacheFlags = 0;
  bool cacheValid = false;
  SDL_Cursor* cursor = nullptr;  // owned, freed with the video object
  SDL_Surface* surface = nullptr;
  // Set by the last BuildHardwareCursor: the hot spot and the picture size.
  CPoint hotSpot;
  CPoint pictureSize;
};
}  // namespace vortan

// The program's one video object. The framework creates it, keeps the only
// pointer and asks it to open the window and the renderer before the main
// loop. It owns the SDL window and GL context, the drawable size, the screen
// colour format and the per-frame cursor state, and converts between window
// pixels and the virtual screen (window width x 768) that every screen and
// menu is laid out on.
class CVideo {
 public:
  CVideo();
  ~CVideo();
  CVideo(const CVideo&) = delete;
  CVideo& operator=(const CVideo&) = delete;

  // Creates the window and the renderer from the "Window" and "Graphics"
  // options; false ends start-up.
  bool CreateMainWindow();
  // After the window exists: colour tables and format, then the
  // application's video hook. Always true.
  bool Initialize();
  bool InitColorFormat();
  bool DeleteAllTextures();
  // Viewport over the drawable at the viewport origin.
  void ApplyViewport();

  // Scissor (window pixels, bottom-left origin) of a virtual rectangle.
  CRect ScissorOfVirtualRect(const CRect& virtualRect) const;
  void SetScissorRect(const CRect& virtualRect);
  float GetHeightRatio() const;
  // A 24-bit BMP of window rectangle `rect` (top-left origin), each s x s
  // block averaged. False with `out` empty when nothing could be read.
  bool CaptureScreen(std::vector<uint8_t>& out, const CRect& rect, uint32_t& outSize, int32_t scale);

  // Start and end of a drawn frame: clear; the installed frame-end work (a
  // pending screenshot, the cursor with `updateCursor`) and the buffer swap.
  void BeginFrame();
  void FinishFrame(bool updateCursor = true);
  // Once per frame: the system colour cursor, or the game's own drawing of
  // the cursor cell when the system cursor cannot show it.
  void UpdateCursor();

  // ---- The image layer's helpers (defined with render/image) ----
  // Colours.
  uint32_t ApplyBrightnessContrast(uint32_t color) const;
  uint32_t ConvertColor(uint32_t color) const;
  uint32_t ConvertRGBToScreen(uint32_t color) const;
  uint32_t GetGlobalColor() const { return m_nGlobalColor; }
  // Clip rectangle, viewport origin and window pixels against the virtual
  // screen (integer arithmetic, no high-DPI factor).
  void SetClipRect(const CRect& rect) { m_rClip = rect; }
  void SetViewportX(int32_t x);
  void SetViewportY(int32_t y);
  CPoint WindowToVirtual(int32_t px, int32_t py) const;
  CPoint VirtualToWindow(int32_t x, int32_t y) const;
  CRect GetWindowRect() const;
  // The whole virtual screen in black after brightness and contrast.
  void ClearScreen();
  int32_t ReservedOperation(int32_t a, int32_t b, int32_t c, int32_t d, int32_t width);
  // Cursor.
  void SetCursor(CVidCell* cell, uint32_t frame);
  bool SetCursorFromResRef(CVidCell* cell, const char* name, uint32_t frame);
  CVidCell* GetCursorCell() const { return m_pCursorCell; }
  bool BuildHardwareCursor(CVidCell* cell, int32_t count);
  void DrawSoftwareCursor(CVidCell* cell, int32_t count, int32_t x, int32_t y, const CRect& clip);
  // Screenshots and the save-game picture.
  void SaveScreenshot();
  bool CaptureScreenForSave(std::vector<uint8_t>& out, const CRect& rect, uint32_t& size, int32_t scale);
  // Pixel blocks and the composition surface.
  CPoint GetMaxSurfaceSize() const;
  bool BeginSurface(const CRect& rect, uint32_t flags);
  bool EndSurface();
  bool BltCell(CVidCell& cell, int32_t x, int32_t y, uint32_t flags, int32_t alpha);
  bool BltCellPrepared(CVidCell& cell, int32_t x, int32_t y, uint32_t flags, int32_t alpha);
  bool BltToSurface(const CRect& source, int32_t x, int32_t y, int32_t centerX, int32_t centerY, const CRect& clip,
                    uint32_t flags);
  // Polygons and particles.
  bool FillPolygon(CPolygonFill& filler, const CRect& clip, uint32_t color, uint32_t flags, CPoint origin,
                   bool convex);
  bool FillRect(uint32_t flags, const CRect& rect, const CRect& clip);
  void DrawEllipseOnSurface(const CPoint& centre, const CPoint& radii, uint32_t color);
  bool DrawPolygonOutline(const CPoint* points, int32_t count, uint32_t color, const CRect& clip);
  void DrawParticle(const CParticle& particle, const CPoint& origin, int32_t style, int32_t size);

  float ScreenToVirtualX(float x) const;
  float ScreenToVirtualY(float y) const;
  float VirtualToScreenX(int32_t x) const;
  float VirtualToScreenY(int32_t y) const;
  CRect VirtualToScreenRect(const CRect& r) const;
  float ZoomScaleX(float v) const { return v * m_fZoomX; }
  float ZoomScaleY(float v) const { return v * m_fZoomY; }
  // A mouse position in window points to virtual screen coordinates: the
  // high-DPI factor, the centred picture's offset, then the virtual scale.
  void WindowToVirtual(int32_t wx, int32_t wy, int32_t& vx, int32_t& vy) const;

  bool IsFullScreen() const;
  bool IsMaximized() const;
  // The window's drawable size in pixels as the windowing system has it now
  // (not SDL's idea of it: SDL keeps the full-screen size it asked for where
  // nobody carries the request out). False without a window.
  bool ReadDrawableSize(int32_t& width, int32_t& height) const;

  SDL_Window* m_pWindow = nullptr;
  SDL_GLContext m_glContext = nullptr;
  // The creatures' selection circles: the holder of the bitmap resource
  // "circle00" (pointed at it by InitColorFormat, made resident on first
  // use). The image layer's bitmap over it draws them; the video object
  // keeps only the holder, so the draw layer needs no image type.
  CResourceHolder<1> m_selectionCircles;
  int32_t m_nWidth = 1024;   // the picture's size in pixels (the drawable, aspect clamped)
  int32_t m_nHeight = 768;
  // The drawable the picture is centred in, as last applied: the frame's
  // layout, the viewport's row flip and the screenshots are this size.
  int32_t m_nDrawableWidth = 0;
  int32_t m_nDrawableHeight = 0;
  uint8_t m_bRedrawEntireScreen = 1;
  uint8_t m_bHardwareMouseCursor = 1;
  CVidCell* m_pCursorCell = nullptr;
  // The tooltip box the game cursor shows beside the pointer (none: null),
  // and the flag the cursor sets when it changed its picture.
  CVidCell* m_pToolTipCell = nullptr;
  uint8_t m_bCursorChanged = 0;
  int32_t m_nCursorCount = 0;
  void* m_pCursorOverlay = nullptr;
  uint32_t m_nCreationTicks = 0;
  uint8_t m_nFadeCounter = 30;
  uint8_t m_nFadeDirection = 0;  // the fade-out flag: 1 steps the counter to 0, 0 back up to the fade length
  float m_fDpiFactor = 1.0f;
  uint32_t m_nGlobalColor = 0xFFFFFF;
  uint8_t m_nBrightness = 0;
  uint8_t m_nContrast = 0;
  int32_t m_nViewportTop = 0;
  int32_t m_nViewportLeft = 0;
  uint32_t m_nRedMask = 0xFF, m_nGreenMask = 0xFF00, m_nBlueMask = 0xFF0000;
  uint32_t m_nRedShift = 0, m_nGreenShift = 8, m_nBlueShift = 16;
  int32_t m_nCursorShown = 0;
  CRect m_rCursor;
  CRect m_rClip;
  int32_t m_nTextureCount = 0;
  float m_fZoomX = 1.0f, m_fZoomY = 1.0f;  // the draw interface's zoom in window coordinates
  // Set by the framework for one frame once the cursor was handled.
  bool m_bCursorDone = false;
  // Framework flag: hide the system cursor when no game cursor is drawn.
  bool m_bHideSystemCursor = false;
  vortan::VideoImageState m_image;
};

// The shared table through which palette colours are converted (every
// entry 0xFFFFFFFF until the palettes fill it).
extern uint32_t g_colorConversion[256];
// Number of steps of a screen fade (30 at start; the area code sets it).
extern uint8_t g_nFadeLength;
// One step of the screen fade: the counter down by 1 (not below 0) while
// fading out, else up by 1 (not above the fade length).
void StepVideoFade(CVideo& video);

// Constructs the video object from the "Graphics" options, stores it in the
// framework and fixes the virtual screen at (width, 768). Answers it.
CVideo* CreateVideoObject();

namespace vortan {
// What the end of a frame does before the swap beyond the draw layer: the
// image layer's screenshot and cursor (render/image's FinishFrameHelpers),
// which the application installs with the video object. Null: nothing but
// the swap. Answers the work it replaces.
using FrameEndWork = void (*)(CVideo& video, bool updateCursor);
FrameEndWork SetFrameEndWork(FrameEndWork work);
}  // namespace vortan
