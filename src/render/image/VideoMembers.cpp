// The video object's operations that belong to the image layer: the end of a frame, the cursor and its forwarders.
#include <SDL.h>

#include "framework/core/AppHost.h"
#include "framework/core/ScreenMetrics.h"
#include "render/draw/Draw.h"
#include "render/draw/Video.h"
#include "render/image/CVidCell.h"
#include "render/image/Particle.h"
#include "render/image/PixelBlocks.h"
#include "render/image/PolygonFill.h"
#include "render/image/VideoHelpers.h"

// Updates the cursor once per frame and forwards the video object's other image operations to the
// free functions in vortan, passing itself along. UpdateCursor tries the system cursor first and
// draws the cursor into the frame only when that is refused or the interface is a touch one.
// m_bCursorDone makes repeated calls in a frame do nothing until FinishFrameHelpers resets it
// together with m_rCursor.
void CVideo::UpdateCursor() {
  if (m_bCursorDone) return;
  // Leaves without setting m_bCursorDone, so a cursor set or shown later in the same frame can
  // still be drawn by another call.
  if (!m_pCursorCell || !m_nCursorShown) {
    if (m_bHideSystemCursor) SDL_ShowCursor(SDL_DISABLE);
    return;
  }
  m_bCursorDone = true;
  vortan::AppHost& app = vortan::GetAppHost();
  int32_t x = 0, y = 0;
  app.LastMousePosition(x, y);
  const bool touch = app.IsTouchUI();
  const CRect bounds(0, 0, g_nVirtualWidth, g_nVirtualHeight);
  // Comes before the system cursor's early return, so the tooltip is drawn with either kind of
  // cursor, and a software cursor lies over it.
  if (m_pToolTipCell != nullptr) m_pToolTipCell->RenderFlagged(x, y, bounds, 0, -1);
  // With a system cursor the function ends here: m_rCursor is not filled in and the host gets no
  // OnCursorUpdate. On touch the test stops at its first half, so no system cursor is built.
  if (!touch && BuildHardwareCursor(m_pCursorCell, m_nCursorCount)) return;
  // On touch the ordinary "CURSORS" cell is not drawn; a cell with another name still is.
  if (touch && m_pCursorCell->GetResRef() == CResRef("CURSORS")) return;
  const CRect screen(0, 0, g_nVirtualWidth, g_nVirtualHeight);
  // Fills m_rCursor, which is handed to the host after the drawing.
  m_pCursorCell->GetFrameRect(x, y, screen, m_rCursor, m_nCursorCount > 0);
  DrawSoftwareCursor(m_pCursorCell, m_nCursorCount, x, y, screen);
  app.OnCursorUpdate(&m_rCursor);
}

// The vortan:: prefix is needed here and in the forwarders below: inside the class the bare name
// finds the member first, which for an identical argument list would call itself without end.
uint32_t CVideo::ConvertColor(uint32_t color) const { return vortan::ConvertColor(color); }
uint32_t CVideo::ConvertRGBToScreen(uint32_t color) const { return vortan::ConvertRGBToScreen(*this, color); }
void CVideo::SetViewportX(int32_t x) { vortan::SetViewportX(*this, x); }
void CVideo::SetViewportY(int32_t y) { vortan::SetViewportY(*this, y); }
CPoint CVideo::WindowToVirtual(int32_t px, int32_t py) const { return vortan::WindowToVirtual(*this, px, py); }
CPoint CVideo::VirtualToWindow(int32_t x, int32_t y) const { return vortan::VirtualToWindow(*this, x, y); }
CRect CVideo::GetWindowRect() const { return vortan::GetWindowRect(*this); }
void CVideo::ClearScreen() { vortan::ClearScreen(*this); }
int32_t CVideo::ReservedOperation(int32_t a, int32_t b, int32_t c, int32_t d, int32_t width) {
  return vortan::ReservedOperation(a, b, c, d, width);
}

void CVideo::SetCursor(CVidCell* cell, uint32_t frame) { vortan::SetCursor(*this, cell, frame); }
bool CVideo::SetCursorFromResRef(CVidCell* cell, const char* name, uint32_t frame) {
  return vortan::SetCursorFromResRef(*this, cell, name, frame);
}
// The false answer matters to UpdateCursor, which then draws the cursor itself.
bool CVideo::BuildHardwareCursor(CVidCell* cell, int32_t count) {
  return vortan::BuildHardwareCursor(*this, cell, count);
}
void CVideo::DrawSoftwareCursor(CVidCell* cell, int32_t count, int32_t x, int32_t y, const CRect& clip) {
  vortan::DrawSoftwareCursor(*this, cell, count, x, y, clip);
}

// The path that the free function returns is dropped, so a caller of this member learns of a
// failure only from the log.
void CVideo::SaveScreenshot() { vortan::SaveScreenshot(*this); }
bool CVideo::CaptureScreenForSave(std::vector<uint8_t>& out, const CRect& rect, uint32_t& size, int32_t scale) {
  return vortan::CaptureScreenForSave(*this, out, rect, size, scale);
}

// The limit does not depend on this object, so nothing of it is passed on.
CPoint CVideo::GetMaxSurfaceSize() const { return vortan::GetMaxSurfaceSize(); }
bool CVideo::BeginSurface(const CRect& rect, uint32_t flags) { return vortan::BeginSurface(*this, rect, flags); }
bool CVideo::EndSurface() { return vortan::EndSurface(*this); }
bool CVideo::BltCell(CVidCell& cell, int32_t x, int32_t y, uint32_t flags, int32_t alpha) {
  return vortan::BltCell(*this, cell, x, y, flags, alpha);
}
bool CVideo::BltCellPrepared(CVidCell& cell, int32_t x, int32_t y, uint32_t flags, int32_t alpha) {
  return vortan::BltCellPrepared(*this, cell, x, y, flags, alpha);
}
bool CVideo::BltToSurface(const CRect& source, int32_t x, int32_t y, int32_t centerX, int32_t centerY,
                          const CRect& clip, uint32_t flags) {
  return vortan::BltToSurface(*this, source, x, y, centerX, centerY, clip, flags);
}

bool CVideo::FillPolygon(CPolygonFill& filler, const CRect& clip, uint32_t color, uint32_t flags, CPoint origin,
                         bool convex) {
  return vortan::FillPolygon(*this, filler, clip, color, flags, origin, convex);
}
bool CVideo::FillRect(uint32_t flags, const CRect& rect, const CRect& clip) {
  return vortan::FillRect(*this, flags, rect, clip);
}
void CVideo::DrawEllipseOnSurface(const CPoint& centre, const CPoint& radii, uint32_t color) {
  vortan::DrawEllipseOnSurface(*this, centre, radii, color);
}
bool CVideo::DrawPolygonOutline(const CPoint* points, int32_t count, uint32_t color, const CRect& clip) {
  return vortan::DrawPolygonOutline(*this, points, count, color, clip);
}
void CVideo::DrawParticle(const CParticle& particle, const CPoint& origin, int32_t style, int32_t size) {
  vortan::DrawParticle(*this, particle, origin, style, size);
}
